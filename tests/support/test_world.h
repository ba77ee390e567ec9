#pragma once
// TestWorld: a whole Game on the engine's virtual clock, with a fresh documents directory,
// the HTTP test double and the service doubles. Rules for the HTTP double are set before
// boot(), which loads every module and runs start-up; restart() ends the run and starts a
// new one over the same documents directory, later on the wall clock, as a second launch.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/ad_networks.h"
#include "platform/advertising_id.h"
#include "platform/analytics.h"
#include "platform/game_network.h"
#include "platform/mail.h"
#include "platform/marketing.h"
#include "platform/share_sheet.h"
#include "platform/sms.h"
#include "platform/social_network.h"
#include "platform/store.h"
#include "platform/web_view.h"
#include "shell/game.h"
#include "support/fake_http.h"
#include "support/test_engine.h"

namespace quibbly::testing {

struct TestWorldOptions {
    std::string device = "desktop";  // "desktop", "ios" or "android"
    int64_t epoch = 1767225600;      // the wall clock at start
    uint64_t seed = 1;
    std::string resourcesDir;  // "": the packaged assets
    // The doubles boot() puts in besides analytics, game network and store; the services
    // left out run as the device's sandboxes (the screen tests see the sandbox ads).
    bool adDoubles = true;        // ad networks, advertising id and web view
    bool messageDoubles = false;  // mail, text messages and share sheet
    // Background jobs on the engine's worker thread, as in the game (see TestEngineOptions).
    bool backgroundThread = false;
    // The window in pixels: 640 x 1136 gives the 320 x 568 screen of the tall phones.
    int windowWidth = 640, windowHeight = 960;
};

// Options for a world, or a bare engine, on a simulated device (designated initialisers
// would leave the other fields to the compiler's warnings).
inline TestWorldOptions onDevice(const std::string& device, int64_t epoch = 1767225600, uint64_t seed = 1) {
    TestWorldOptions o;
    o.device = device;
    o.epoch = epoch;
    o.seed = seed;
    return o;
}
inline engine::TestEngineOptions engineOn(const std::string& device) {
    engine::TestEngineOptions o;
    o.device = device;
    return o;
}

class TestWorld {
public:
    explicit TestWorld(TestWorldOptions options = {});
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    // Loads every module (the Game) and, with start, runs start-up (check-in and the rest).
    Game& boot(bool start = true);
    // A second launch: the Game and the engine end, and a new engine starts over the same
    // documents directory with the wall clock secondsLater on; HTTP rules are cleared.
    void restart(int64_t secondsLater, bool bootAgain = true);

    engine::TestEngine& testEngine() { return *m_engine; }
    engine::Engine& engine() { return m_engine->engine(); }
    engine::FakeHttp& http() { return m_engine->http(); }
    engine::VirtualClock& clock() { return m_engine->clock(); }
    Game& game() { return *m_game; }
    bool booted() const { return m_game != nullptr; }

    void advance(int64_t ms) { m_engine->advance(ms); }
    bool tap(const std::string& text, int64_t holdMs = 0) { return m_engine->tap(text, holdMs); }
    std::vector<std::string> texts() { return m_engine->visibleTexts(); }
    engine::Text* find(const std::string& text) { return m_engine->findText(text); }

    // Requests sent so far whose URL or body contains part.
    std::vector<engine::HttpRequest> requestsMatching(const std::string& part) const;
    const std::vector<engine::HttpRequest>& requests() const { return m_engine->http().requests(); }

    // Writes a guarded save file into the documents directory (before boot).
    void writeSave(const std::string& fileName, const nlohmann::json& data);
    // A player who logged in before: writes "fb.txt" with the id, names, token and one login,
    // so the next boot starts logged in (IsLoggedIn true; the start-up login goes to the
    // social double, which answers nothing unless told). Call before boot().
    void writeLoggedInPlayer(const std::string& id = "100001", const std::string& name = "Ada Lovelace",
                             const std::string& token = "test-token");
    // Logs the player in now through the social double, as a first login: the login
    // succeeds with token, then the profile reply names the player. After it IsLoggedIn()
    // is true. Games_NewUser and Games_GetFriends go to the HTTP double.
    void logIn(const std::string& id = "100001", const std::string& name = "Ada Lovelace",
               const std::string& token = "test-token");

    // Reads a guarded save file from the documents directory.
    std::optional<nlohmann::json> readSave(const std::string& fileName);
    const std::string& documentsDir() const { return m_documentsDir; }

    // The doubles of the current run (valid from boot on; null for those the options leave
    // to the sandboxes).
    TestFlurry* flurry = nullptr;
    TestGameAnalytics* gameAnalytics = nullptr;
    TestGameNetwork* gameNetwork = nullptr;
    TestAppLovin* applovin = nullptr;
    TestAdProviderLibrary* adLibrary = nullptr;
    TestAdBuddiz* adbuddiz = nullptr;
    TestChartboost* chartboost = nullptr;
    TestAdvertisingId* advertisingId = nullptr;
    TestWebView* webView = nullptr;
    TestStore* store = nullptr;
    TestMail* mail = nullptr;
    TestSms* sms = nullptr;
    TestShareSheet* shareSheet = nullptr;
    // The social network, push, attribution and rewards doubles (always in).
    TestSocialNetwork* social = nullptr;
    TestPush* push = nullptr;
    TestAttribution* attribution = nullptr;
    TestRewards* rewards = nullptr;

    // Runs in boot() after the doubles are made and before the Game is built: a test sets
    // the values modules read when they load (the advertising id) or puts in other services.
    std::function<void(PlatformServices&)> configureServices;

private:
    void makeEngine(int64_t epoch);
    TestWorldOptions m_options;
    std::string m_documentsDir;
    std::unique_ptr<engine::TestEngine> m_engine;
    std::unique_ptr<Game> m_game;
};

}  // namespace quibbly::testing
