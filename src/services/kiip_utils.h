#pragma once
// `kiip_utils`: the Kiip rewards service, which may show a reward at a "moment" the game
// reports. It stays off until the check-in reply calls init, and then only when the setting
// `kiip_turned_on` is true and Kiip answers its initialisation with "valid". Its counters
// are kept in the guarded save file "kiip.txt". No screen of this game reports a moment.
// Game thread only.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/lifetime.h"
#include "platform/marketing.h"
#include "server/service_hooks.h"

namespace engine {
class Engine;
}
namespace kit {
class Saver;
}

namespace quibbly {

class Analytics;
class DeviceProfile;
class Settings;

class KiipUtils : public StartedAfterCheckIn {
public:
    static constexpr const char* kFileName = "kiip.txt";

    KiipUtils(engine::Engine& engine, kit::Saver& saver, const DeviceProfile& device, const Settings& settings,
              Analytics& analytics, RewardsService& service);

    // `numMomentsSaved`, `numRewardsShown`.
    nlohmann::json savedData;

    void init() override;
    void saveMoment(const std::string& name, double value);

    bool ready() const { return m_ready; }

private:
    void save();
    engine::Engine& m_engine;
    kit::Saver& m_saver;
    const DeviceProfile& m_device;
    const Settings& m_settings;
    Analytics& m_analytics;
    RewardsService& m_service;
    bool m_ready = false;
    bool m_initStarted = false;
    std::string m_lastMoment;
    engine::Lifetime m_lifetime;
};

}  // namespace quibbly
