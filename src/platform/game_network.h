#pragma once
// The platform's game network (Game Center on iOS, Google Play Games on Android) as the game
// reaches it. Answers arrive later, on the game thread, as callbacks.
//
// Backends: a desktop sandbox that plays the network on the simulated iOS and Android devices
// (the player is signed in; scores and achievements are kept and appended as JSON lines to
// "game_network.log" in the documents directory, and read back from it at the next start, as
// the real service keeps them; past kLogCompactBytes the log is rewritten as what it keeps:
// each leaderboard's best score and each achievement's highest progress), and on the desktop device only once the
// player asks for it (a user-initiated sign-in); its achievements and leaderboard views are engine-drawn sheets in the
// system layer, closed with "Done" or the back key. And a test double through which a test picks every answer.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {
class Engine;
class Group;
}  // namespace engine

namespace quibbly {

class GameNetwork {
public:
    virtual ~GameNetwork() = default;
    // provider: "gamecenter" or "google". Game Center answers whether a local player is
    // signed in; Google Play Games does not answer (done may be empty).
    virtual void init(const std::string& provider, std::function<void(bool signedIn)> done) = 0;
    // A sign-in; answered gets called once when the network has answered.
    virtual void login(bool userInitiated, std::function<void()> answered) = 0;
    virtual bool isConnected() = 0;
    virtual void setHighScore(const std::string& leaderboardId, int64_t score) = 0;
    virtual void unlockAchievement(const std::string& achievementId, double percentComplete, bool showBanner) = 0;
    // what: "leaderboards" or "achievements".
    virtual void show(const std::string& what) = 0;
};

struct GameNetworkScore {
    std::string leaderboardId;
    int64_t score = 0;
};
struct GameNetworkAchievement {
    std::string id;
    double percent = 0;
    bool showBanner = false;
};

class SandboxGameNetwork : public GameNetwork {
public:
    // active: the simulated device is an iOS or Android device.
    SandboxGameNetwork(engine::Engine& engine, bool active);
    ~SandboxGameNetwork() override;
    void init(const std::string& provider, std::function<void(bool)> done) override;
    void login(bool userInitiated, std::function<void()> answered) override;
    bool isConnected() override { return m_connected; }
    void setHighScore(const std::string& leaderboardId, int64_t score) override;
    void unlockAchievement(const std::string& achievementId, double percentComplete, bool showBanner) override;
    void show(const std::string& what) override;

    // The log is rewritten compacted when an entry would take it past this size.
    static constexpr size_t kLogCompactBytes = 256 * 1024;

    const std::vector<GameNetworkScore>& scores() const { return m_scores; }
    // What the network keeps (also from earlier runs): the best score per leaderboard and the
    // highest progress per achievement.
    const std::vector<std::pair<std::string, int64_t>>& bestScores() const { return m_best; }
    const std::vector<std::pair<std::string, double>>& achievementProgress() const { return m_progress; }
    const std::vector<GameNetworkAchievement>& achievements() const { return m_achievements; }
    nlohmann::json toJson() const;
    // The view up ("achievements" or "leaderboards"), "" when none.
    const std::string& sheetShowing() const { return m_sheetWhat; }

private:
    void append(const nlohmann::json& line);
    void readLog();
    void openSheet(const std::string& what);
    void closeSheet();
    engine::Engine& m_engine;
    bool m_active;
    bool m_connected = false;
    std::string m_provider;  // "gamecenter", "google", or "" (the desktop)
    // What the network keeps: the best score per leaderboard and the highest progress per
    // achievement, in the order first reported.
    std::vector<std::pair<std::string, int64_t>> m_best;
    std::vector<std::pair<std::string, double>> m_progress;
    std::shared_ptr<engine::Group> m_sheet;
    std::string m_sheetWhat;
    std::vector<GameNetworkScore> m_scores;
    std::vector<GameNetworkAchievement> m_achievements;
    std::vector<std::string> m_shown;
};

// Test double: answers at once with the values the test set, and keeps every call.
class TestGameNetwork : public GameNetwork {
public:
    void init(const std::string& provider, std::function<void(bool)> done) override {
        inits.push_back(provider);
        if (done) done(initSignedIn);
    }
    void login(bool userInitiated, std::function<void()> answered) override {
        logins.push_back(userInitiated);
        if (loginConnects) connected = true;
        if (answered) answered();
    }
    bool isConnected() override {
        ++connectedChecks;
        return connected;
    }
    void setHighScore(const std::string& id, int64_t score) override { scores.push_back({id, score}); }
    void unlockAchievement(const std::string& id, double p, bool banner) override {
        achievements.push_back({id, p, banner});
    }
    void show(const std::string& what) override { shown.push_back(what); }

    bool initSignedIn = true;   // Game Center's answer to init
    bool loginConnects = true;  // a sign-in connects the player
    bool connected = false;
    int connectedChecks = 0;
    std::vector<std::string> inits;
    std::vector<bool> logins;
    std::vector<GameNetworkScore> scores;
    std::vector<GameNetworkAchievement> achievements;
    std::vector<std::string> shown;
};

}  // namespace quibbly
