#include "platform/game_network.h"

#include <fstream>

#include "engine/engine.h"
#include "engine/json_util.h"

namespace quibbly {

SandboxGameNetwork::SandboxGameNetwork(engine::Engine& engine, bool active) : m_engine(engine), m_active(active) {}

void SandboxGameNetwork::append(const nlohmann::json& line) {
    std::ofstream out(m_engine.files().pathForFile("game_network.log", engine::BaseDir::documents),
                      std::ios::app | std::ios::binary);
    if (out) out << engine::toJson(line) << '\n';
}

void SandboxGameNetwork::init(const std::string& provider, std::function<void(bool)> done) {
    if (!m_active) return;
    append({{"call", "init"}, {"provider", provider}});
    if (provider == "gamecenter") {
        // Game Center signs the local player in by itself and answers a moment later.
        m_connected = true;
        if (done) m_engine.timers().after(0, [done] { done(true); });
    }
}

void SandboxGameNetwork::login(bool userInitiated, std::function<void()> answered) {
    if (m_active) {
        m_connected = true;
        append({{"call", "login"}, {"userInitiated", userInitiated}});
    }
    // The desktop device has no game network: the sign-in ends unconnected.
    if (answered) m_engine.timers().after(0, [answered] { answered(); });
}

void SandboxGameNetwork::setHighScore(const std::string& leaderboardId, int64_t score) {
    if (!m_active || !m_connected) return;
    m_scores.push_back({leaderboardId, score});
    append({{"call", "setHighScore"}, {"leaderboard", leaderboardId}, {"score", score}});
}

void SandboxGameNetwork::unlockAchievement(const std::string& achievementId, double percentComplete, bool showBanner) {
    if (!m_active || !m_connected) return;
    m_achievements.push_back({achievementId, percentComplete, showBanner});
    append({{"call", "unlockAchievement"}, {"achievement", achievementId}, {"percent", percentComplete}});
}

void SandboxGameNetwork::show(const std::string& what) {
    if (!m_active) return;
    m_shown.push_back(what);
    append({{"call", "show"}, {"what", what}});
}

nlohmann::json SandboxGameNetwork::toJson() const {
    nlohmann::json j{{"connected", m_connected}};
    j["scores"] = nlohmann::json::array();
    for (const auto& s : m_scores) j["scores"].push_back({{"leaderboard", s.leaderboardId}, {"score", s.score}});
    j["achievements"] = nlohmann::json::array();
    for (const auto& a : m_achievements) j["achievements"].push_back({{"id", a.id}, {"percent", a.percent}});
    j["shown"] = m_shown;
    return j;
}

}  // namespace quibbly
