#pragma once
// `ltv`: lifetime-value counters ("ltv.txt"), uploaded with Games_ReportLTV whenever one of
// them changes and the connection is good enough (check-in latency at most 10000 ms), added
// to the check-in request, and forwarded as GameAnalytics and AppsFlyer events.
//
// The constructor counts this start (numSessions + 1, saved) and schedules the start-up
// upload 2000 ms later; it runs before the check-in is sent, so the check-in carries it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/lifetime.h"

namespace engine {
class Engine;
}
namespace kit {
class Saver;
}

namespace quibbly {

using Json = nlohmann::json;

class PlayerIdentity;
class GameAnalytics;
class ServerRequests;
class Settings;

struct LtvData {
    int64_t numSessions = 0;
    int64_t numPurchases = 0;
    int64_t purchaseAmount = 0;
    int64_t numAdsViewed = 0;
    int64_t numAdsClicked = 0;
    int64_t gamesPlayed = 0;
};
void to_json(Json& j, const LtvData& d);
LtvData ltvDataFrom(const Json& j);

class Ltv {
public:
    static constexpr const char* kFileName = "ltv.txt";
    static constexpr int64_t kMaxLatencyMs = 10000;
    static constexpr int64_t kStartupUploadDelayMs = 2000;

    Ltv(engine::Engine& engine, kit::Saver& saver, ServerRequests& requests, Settings& settings, const PlayerIdentity& identity,
        GameAnalytics& gameAnalytics);

    LtvData data;

    void startup();
    void recordPurchase(int64_t amountCents, const std::string& productId);
    void recordAdView();
    void recordAdClick();
    void recordGamePlayed(bool upload);
    // "&numSessions=...&numPurchases=...&purchaseAmount=...&numAdsViewed=...&numAdsClicked=...&gamesPlayed=..."
    std::string generateParamsString() const;
    // Sends Games_ReportLTV; false when skipped for latency.
    bool uploadLastestDataToServer();

    // Hooks of modules that come later: the push service's common tags and its purchase
    // total (gamethrive_utils), and attribution events (appsflyer_utils: event name, value).
    std::function<void()> doCommonTags;
    std::function<void(int64_t purchaseAmount)> pushPurchaseTotal;
    std::function<void(const std::string& event, const std::string& value)> sendTrackingWithEvent;

private:
    void save();
    engine::Engine& m_engine;
    kit::Saver& m_saver;
    ServerRequests& m_requests;
    Settings& m_settings;
    const PlayerIdentity& m_identity;
    GameAnalytics& m_gameAnalytics;
    engine::Lifetime m_lifetime;
};

}  // namespace quibbly
