#pragma once
// `leaderboard`: the friends' leaderboards from the command server, kept in memory for the
// run. A load within 120 seconds of the last good fetch reuses the boards held; an answer
// that the server accepted (the question store's report) marks them stale, so the next load
// fetches. The fetch is the game's timed request (10 000 ms); whatever happens (a good or bad
// reply, a transport failure, the time-out), the caller's continuation runs exactly once.
//
// The boards are kept as the server sent them, except that only records are kept as boards
// (a list that is not a list counts as empty); the screens read each field defensively.
// Game thread only.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>

#include "model/content_cache.h"
#include "model/progress.h"
#include "server/requests.h"

namespace engine {
class Engine;
}
namespace kit {
class Toast;
}

namespace quibbly {

class PlayerIdentity;

class Leaderboard : public ResultsListener {
public:
    static constexpr int64_t kReuseSeconds = 120;
    static constexpr int64_t kTimeoutMs = 10000;

    Leaderboard(engine::Engine& engine, ServerRequests& requests, kit::Toast& toast, const PlayerIdentity& identity);

    // Makes `leaderboards` current, then runs the continuation (always, once).
    void loadLeaderboards(std::function<void()> continuation);
    // The next load fetches.
    void markAsStale() { m_lastFetchSeconds = 0; }
    // The question store's notice: the server accepted an answer, the boards changed.
    void resultsReported() override { markAsStale(); }

    // The boards of the last good reply, in the server's order (empty at start).
    Json leaderboards = Json::array();
    // Wall-clock seconds of the last good fetch (0: none, or stale).
    int64_t lastFetchSeconds() const { return m_lastFetchSeconds; }
    const TimedRequest& request() const { return m_request; }

private:
    engine::Engine& m_engine;
    ServerRequests& m_requests;
    kit::Toast& m_toast;
    const PlayerIdentity& m_identity;
    TimedRequest m_request;
    PendingContinuation m_continuation;
    int64_t m_lastFetchSeconds = 0;
};

}  // namespace quibbly
