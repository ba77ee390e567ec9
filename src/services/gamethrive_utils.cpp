/*
 * Forwards tags and purchases to the push service and turns certain notifications into alerts. The
 * constructor decides once, by the app key, whether the service is used, and the sending methods
 * test that flag, so callers need no check of their own. doCommonTags gathers the usage figures
 * and goes through tagPlayerMultiple to get the same test.
 */
#include "services/gamethrive_utils.h"

#include "app/globals.h"
#include "engine/engine.h"
#include "kit/log.h"
#include "server/bsi.h"
#include "server/ltv.h"

namespace quibbly {

GamethriveUtils::GamethriveUtils(engine::Engine& engine, kit::Log& log, const Globals& globals, const Bsi& bsi,
                                 const Ltv& ltv, PushService& push)
    : m_engine(engine), m_globals(globals), m_bsi(bsi), m_ltv(ltv), m_push(push) {
    // Returning here leaves m_enabled false and the service uninitialised, which turns the tag and
    // purchase calls into no-ops.
    if (m_globals.GAMETHRIVE_APP_KEY.empty()) {
        log.show("ERROR: GAMETHRIVE_APP_KEY is nil");
        return;
    }
    m_enabled = true;
    // This game defines no notification listener of its own.
    m_push.init(m_globals.GAMETHRIVE_APP_KEY, m_globals.GOOGLE_PROJECT_NUMBER,
                [this](const PushNotification& n) { defaultNotificationHandler(n); });
}

void GamethriveUtils::tagPlayer(const std::string& key, const nlohmann::json& value) {
    if (m_enabled) m_push.sendTag(key, value);
}

void GamethriveUtils::tagPlayerMultiple(const nlohmann::json& tags) {
    if (m_enabled) m_push.sendTags(tags);
}

void GamethriveUtils::playerPurchase(int64_t amountCents) {
    // The cast comes before the division: 199 cents give 1.99, where whole-number division would
    // give 1.
    if (m_enabled) m_push.sendPurchase(static_cast<double>(amountCents) / 100.0);
}

void GamethriveUtils::doCommonTags() {
    const auto& d = m_ltv.data;
    tagPlayerMultiple(nlohmann::json{{"av", APP_VERSION},
                                     {"avwi", m_bsi.getVersionWhenInstalled()},
                                     {"ftu", m_bsi.getFirstTimeUse()},
                                     {"adsv", d.numAdsViewed},
                                     {"adsc", d.numAdsClicked},
                                     {"gp", d.gamesPlayed},
                                     {"ns", d.numSessions}});
}

void GamethriveUtils::defaultNotificationHandler(const PushNotification& n) {
    const auto& data = n.additionalData;
    if (!data.is_object()) return;
    // "discount" is tested first, so a notification with both keys shows one alert. Only the key's
    // presence counts, not its value.
    if (data.contains("discount")) {
        m_engine.native().showAlert("Discount!", n.message, {"OK"}, {});
    } else if (data.contains("bonusCredits")) {
        m_engine.native().showAlert("Bonus Credits!", n.message, {"OK"}, {});
    }
}

}  // namespace quibbly
