#pragma once
// The platform's game network (Game Center on iOS, Google Play Games on Android) as the game
// reaches it. Answers arrive later, on the game thread, as callbacks.
//
// Backends: a desktop sandbox that plays the network on the simulated iOS and Android devices
// (the player is signed in; scores and achievements are kept and appended as JSON lines to
// "game_network.log" in the documents directory) and does nothing on the desktop device; and a
// test double through which a test picks every answer.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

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
    void init(const std::string& provider, std::function<void(bool)> done) override;
    void login(bool userInitiated, std::function<void()> answered) override;
    bool isConnected() override { return m_connected; }
    void setHighScore(const std::string& leaderboardId, int64_t score) override;
    void unlockAchievement(const std::string& achievementId, double percentComplete, bool showBanner) override;
    void show(const std::string& what) override;

    const std::vector<GameNetworkScore>& scores() const { return m_scores; }
    const std::vector<GameNetworkAchievement>& achievements() const { return m_achievements; }
    nlohmann::json toJson() const;

private:
    void append(const nlohmann::json& line);
    engine::Engine& m_engine;
    bool m_active;
    bool m_connected = false;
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

    bool initSignedIn = true;  // Game Center's answer to init
    bool loginConnects = true; // a sign-in connects the player
    bool connected = false;
    int connectedChecks = 0;
    std::vector<std::string> inits;
    std::vector<bool> logins;
    std::vector<GameNetworkScore> scores;
    std::vector<GameNetworkAchievement> achievements;
    std::vector<std::string> shown;
};

}  // namespace quibbly
