/*
 * Fetches the leaderboards from the server, keeps the last good answer for reuse, and runs the
 * caller's continuation whether the fetch succeeds, fails or times out. A toast covers the wait
 * and is hidden or replaced when the request ends.
 */
#include "screens/leaderboard.h"

#include "engine/engine.h"
#include "kit/colors.h"
#include "kit/toast.h"
#include "server/player_identity.h"

namespace quibbly {

Leaderboard::Leaderboard(engine::Engine& engine, ServerRequests& requests, kit::Toast& toast,
                         const PlayerIdentity& identity)
    : m_engine(engine), m_requests(requests), m_toast(toast), m_identity(identity), m_request(engine) {}

void Leaderboard::loadLeaderboards(std::function<void()> continuation) {
    m_continuation.set(std::move(continuation));
    // Zero means nothing was fetched yet. A result that is recent enough skips the request, and
    // the continuation then runs before this method returns.
    if (m_lastFetchSeconds != 0 && m_engine.epochSeconds() - m_lastFetchSeconds < kReuseSeconds) {
        m_continuation.run();
        return;
    }
    m_toast.show("Loading leaderboards...");
    const std::string params = m_identity.generateFbParams() + "&" + m_requests.getParametersForServer();
    m_request.send(
        m_requests.commandGET("Games_QuibblyGetResults", params), kTimeoutMs,
        [this](const engine::HttpResponse& resp) {
            if (resp.isError) {
                m_toast.hide();
            } else {
                auto reply = ServerRequests::decodeObject(resp.body);
                if (ServerRequests::isGood(reply)) {
                    // Entries that are not objects are dropped, and a good reply without the array
                    // still counts, giving an empty list.
                    Json boards = Json::array();
                    auto it = reply->find("leaderboards");
                    if (it != reply->end() && it->is_array())
                        for (auto& b : *it)
                            if (b.is_object()) boards.push_back(std::move(b));
                    leaderboards = std::move(boards);
                    m_toast.hide();
                    // Only a good reply sets the time, so after a failure the next call asks the
                    // server again.
                    m_lastFetchSeconds = m_engine.epochSeconds();
                } else {
                    kit::ToastOptions o;
                    o.textColor = kit::Colors::red();
                    o.time = 1500;
                    m_toast.show("Error fetching leaderboards.", o);
                }
            }
            m_continuation.run();
        },
        [this] {
            m_toast.hide();
            m_continuation.run();
        });
}

}  // namespace quibbly
