#pragma once
// `gamethrive_utils`: the GameThrive push-notification service. It registers the device when
// it is loaded (with the app key and the Android project number), shows an alert for the
// special notifications, and tags the player with usage figures so that pushes can be
// targeted. Without an app key it does nothing. Game thread only.
#include <cstdint>
#include <nlohmann/json.hpp>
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

class Bsi;
class Globals;
class Ltv;

class GamethriveUtils : public PushTags {
public:
    // Ltv may be declared after this module: doCommonTags reads it only when called.
    GamethriveUtils(engine::Engine& engine, kit::Log& log, const Globals& globals, const Bsi& bsi, const Ltv& ltv,
                    PushService& push);

    void tagPlayer(const std::string& key, const nlohmann::json& value);
    void tagPlayerMultiple(const nlohmann::json& tags);
    // The total purchase amount in cents, reported in dollars.
    void playerPurchase(int64_t amountCents) override;
    // av, avwi, ftu, adsv, adsc, gp, ns in one call.
    void doCommonTags() override;

    // The handler used when the game defines none: "Discount!" or "Bonus Credits!" alerts.
    void defaultNotificationHandler(const PushNotification& n);

    bool enabled() const { return m_enabled; }

private:
    engine::Engine& m_engine;
    const Globals& m_globals;
    const Bsi& m_bsi;
    const Ltv& m_ltv;
    PushService& m_push;
    bool m_enabled = false;
};

}  // namespace quibbly
