#pragma once
// `appsflyer_utils`: the AppsFlyer install-attribution service. It stays off until the
// check-in reply calls init, and then only when the setting `appsflyer_turned_on` is true;
// once on, it reports the launch and the game's events ("fblogin", "purchase", "AdView",
// "AdClick", "GamePlayed"). Events before that are dropped. Game thread only.
#include <string>

#include "platform/marketing.h"
#include "server/service_hooks.h"

namespace engine {
class Engine;
}
namespace kit {
class Log;
}

namespace quibbly {

class DeviceProfile;
class Globals;
class Settings;

class AppsflyerUtils : public StartedAfterCheckIn, public AttributionEvents {
public:
    AppsflyerUtils(engine::Engine& engine, kit::Log& log, const Globals& globals, const DeviceProfile& device,
                   const Settings& settings, AttributionService& service);

    void init() override;
    // Sends the event with value once AppsFlyer was initialised.
    void sendTrackingWithEvent(const std::string& event, const std::string& value) override;
    void sendTrackingWithEvent(const std::string& event) { sendTrackingWithEvent(event, ""); }

    bool initialised() const { return m_initialised; }

private:
    engine::Engine& m_engine;
    kit::Log& m_log;
    const Globals& m_globals;
    const Settings& m_settings;
    AttributionService& m_service;
    bool m_initialised = false;
};

}  // namespace quibbly
