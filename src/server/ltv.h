#pragma once
// `ltv`: lifetime-value counters ("ltv.txt"), uploaded with Games_ReportLTV whenever one of
// them changes and the connection is good enough (check-in latency at most 10000 ms), added
// to the check-in request, and forwarded as GameAnalytics and AppsFlyer events.
//
// The uploads read the check-in's latency through ConnectionLatency (the settings implement
// it); the check-in reads the counters from this module (generateParamsString), so the calls
// run one way, from the settings to here.
//
// The constructor counts this start (numSessions + 1, saved) and schedules the start-up
// upload 2000 ms later; it runs before the check-in is sent, so the check-in carries it.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/lifetime.h"
#include "server/service_hooks.h"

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

// The check-in's measure of the connection, read at each upload.
class ConnectionLatency {
public:
    virtual ~ConnectionLatency() = default;
    // Milliseconds from sending the check-in to its reply; very large while there is none.
    virtual int64_t getInternetLatency() const = 0;
};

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

    // Every upload refreshes the push service's tags; purchases, ads and games are also
    // reported to the attribution service.
    Ltv(engine::Engine& engine, kit::Saver& saver, ServerRequests& requests, const ConnectionLatency& latency,
        const PlayerIdentity& identity, GameAnalytics& gameAnalytics, PushTags& push, AttributionEvents& attribution);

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

private:
    void save();
    engine::Engine& m_engine;
    kit::Saver& m_saver;
    ServerRequests& m_requests;
    const ConnectionLatency& m_latency;
    const PlayerIdentity& m_identity;
    PushTags& m_push;
    AttributionEvents& m_attribution;
    GameAnalytics& m_gameAnalytics;
    engine::Lifetime m_lifetime;
};

}  // namespace quibbly
