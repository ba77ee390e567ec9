// The check-in and the settings table: the three ways to an outcome, late replies, the
// server dialog, precedence of saved and server values, and what the next run starts with.
#include <gtest/gtest.h>

#include "engine/scene.h"
#include "test_world.h"

using nlohmann::json;
using quibbly::testing::TestWorld;

namespace {

constexpr const char* kCheckIn = "Command=Games_GetSettings2";

// Counts how often the title scene is shown, in place of the placeholder.
struct CountingScene : engine::Scene {
    explicit CountingScene(int& shows) : m_shows(shows) {}
    void show(const nlohmann::json&) override { ++m_shows; }
    int& m_shows;
};

// The check-in tests share one order of steps: script the HTTP answer, boot(false), swap the title
// scene, start(), then move the virtual clock. The answer has to be in place before the game
// starts, because the check-in goes out as it does.
struct CheckIn : ::testing::Test {
    TestWorld world;
    int titleShows = 0;
    // Replaces whatever title scene the game registered; call between boot(false) and start().
    void registerTitle() {
        world.engine().scenes().registerScene("scene_title",
                                              [this] { return std::make_unique<CountingScene>(titleShows); });
    }
    // boot(false) builds the game without starting it, which leaves a gap to replace the title
    // scene after the game has registered its own and before anything can open it.
    quibbly::Game& bootWithCountingTitle() {
        auto& game = world.boot(false);
        registerTitle();
        game.start();
        return game;
    }
    std::string scene() { return world.engine().scenes().currentSceneName(); }
};

TEST_F(CheckIn, ReplyIn800msIsAppliedSavedAndStartsAnalytics) {
    world.http().respond(kCheckIn, 200, R"({"ads_exit_chance":50,"dialog":false,"flurry_key_ios":"fk",
                                           "notAKey":1,"lives_max_basic":null})",
                         800);
    auto& game = bootWithCountingTitle();
    EXPECT_TRUE(world.find("Initializing...") != nullptr);
    // The reply is due at 800 ms. At 780 no scene may be open; 40 ms later, at 820, the reply has
    // come and a frame has had time to act on it.
    world.advance(780);
    EXPECT_EQ(scene(), "");
    world.advance(40);
    EXPECT_EQ(scene(), "scene_title");
    EXPECT_EQ(titleShows, 1);
    EXPECT_EQ(game.settings.t["ads_exit_chance"], 50);
    EXPECT_EQ(game.settings.t["lives_max_basic"], 10);  // null keeps the current value
    EXPECT_FALSE(game.settings.t.contains("notAKey"));
    EXPECT_EQ(game.settings.savedData.numServerCalls, 1);
    EXPECT_EQ(game.settings.savedData.numServerResponses, 1);
    EXPECT_EQ(game.settings.savedData.noDialogStreak, 1);
    EXPECT_GE(game.settings.getInternetLatency(), 800);
    EXPECT_LT(game.settings.getInternetLatency(), 820);
    ASSERT_EQ(world.flurry->inits, std::vector<std::string>{"fk"});
    EXPECT_EQ(game.analytics_log.count("flurry", "Startup"), 1u);

    auto saved = world.readSave("settings.txt");
    ASSERT_TRUE(saved);
    // The file holds just the two settings the reply changed: defaults, the unknown name, the null
    // and the dialog flag stay out of it.
    EXPECT_EQ((*saved)["t"], (json{{"ads_exit_chance", 50}, {"flurry_key_ios", "fk"}}));

    // The next run has the server's value before its own check-in answers.
    world.restart(60);
    world.advance(100);
    EXPECT_EQ(world.game().settings.t["ads_exit_chance"], 50);
    // One call from the first run's file plus this run's makes 2. The latency below still reads as
    // no reply, which shows that the 50 came from the file.
    EXPECT_EQ(world.game().settings.savedData.numServerCalls, 2);
    EXPECT_EQ(world.game().settings.getInternetLatency(), quibbly::Settings::kNoLatency);
}

TEST_F(CheckIn, RefusedConnectionShowsTheTitleAtOnceAndStartsNothing) {
    // With a Flurry key already saved, the empty inits below show that it is the missing reply
    // that holds analytics back, not a missing key.
    world.writeSave("settings.txt", json{{"numServerCalls", 4}, {"t", {{"flurry_key_ios", "fk"}}}});
    world.http().fail(kCheckIn);
    auto& game = bootWithCountingTitle();
    world.advance(17);
    EXPECT_EQ(scene(), "scene_title");
    // Runs well past the 3.5 s wait after which the title opens without a reply, to show that the
    // wait's end does not open it a second time.
    world.advance(5000);
    EXPECT_FALSE(world.find("Initializing..."));
    EXPECT_EQ(titleShows, 1);
    EXPECT_EQ(game.settings.getInternetLatency(), 9999999);
    EXPECT_TRUE(world.flurry->inits.empty());
    EXPECT_EQ(game.analytics_log.count("flurry", "Startup"), 0u);
    // The call was counted in memory only: the file keeps the old count.
    EXPECT_EQ(game.settings.savedData.numServerCalls, 5);
    EXPECT_EQ((*world.readSave("settings.txt"))["numServerCalls"], 4);
    // No lifetime-value upload in a run without a reply.
    EXPECT_TRUE(world.requestsMatching("Games_ReportLTV").empty());
}

TEST_F(CheckIn, ReplyAfter5000msIsStillAppliedButOpensNothingAgain) {
    world.http().respond(kCheckIn, 200, R"({"lives_max_basic":12,"ads_exit_chance":7})", 5000);
    auto& game = world.boot(false);
    registerTitle();
    game.start();
    // 3490 ms and then 3510 ms bracket the moment the game stops waiting and opens the title on
    // its own. The ads stay uninitialised, since they depend on a reply and not on the title.
    world.advance(3490);
    EXPECT_EQ(scene(), "");
    world.advance(20);
    EXPECT_EQ(scene(), "scene_title");
    EXPECT_EQ(game.settings.getInternetLatency(), 9999999);
    EXPECT_FALSE(game.ads.initialised());
    // Another module's toast is not taken away by the late reply.
    game.toast.show("Loading celebs...");
    world.advance(1600);
    EXPECT_EQ(titleShows, 1);
    EXPECT_TRUE(game.ads.initialised());
    EXPECT_EQ(game.settings.t["lives_max_basic"], 12);
    EXPECT_GE(game.settings.getInternetLatency(), 5000);
    EXPECT_LT(game.settings.getInternetLatency(), 5020);
    EXPECT_EQ((*world.readSave("settings.txt"))["t"]["ads_exit_chance"], 7);
    EXPECT_TRUE(world.find("Loading celebs..."));
}

// Settings under which a reply without a dialog shows the start-up ad a second later (on a
// phone, where the AppLovin double is in).
constexpr const char* kStartupAdKeys = R"("ads_startup_chance":100,"applovin_startup_share":1)";

TEST(CheckInAds, ReplyWithoutADialogShowsTheStartupAd) {
    TestWorld world(quibbly::testing::onDevice("ios"));
    world.http().respond(kCheckIn, 200, std::string("{") + kStartupAdKeys + "}", 100);
    auto& game = world.boot();
    world.advance(1200);
    EXPECT_TRUE(game.ads.initialised());
    EXPECT_EQ(world.applovin->shows, 1);
    EXPECT_EQ(game.analytics_log.count("flurry", "showAd startup"), 1u);
}

TEST(CheckInAds, DialogReplyShowsTheServerAlertAndNoStartupAd) {
    TestWorld world(quibbly::testing::onDevice("ios"));
    world.http().respond(
        kCheckIn, 200,
        std::string(R"({"dialog":true,"title":"News","description":"A new version","positiveButton":"Update",
                             "negativeButton":"Later","positiveURL":"http://example.test/update",)") +
            kStartupAdKeys + "}",
        100);
    auto& game = world.boot();
    world.advance(200);
    EXPECT_TRUE(world.find("News"));
    EXPECT_TRUE(world.find("A new version"));
    ASSERT_TRUE(world.find("Later"));
    EXPECT_EQ(game.settings.savedData.lastTimeShowedDialog, world.clock().epochSeconds());
    EXPECT_EQ(game.settings.savedData.noDialogStreak, 0);
    EXPECT_TRUE(game.ads.initialised());
    // The clock is now at 1200 ms, the point by which the same two ad keys gave an ad in the test
    // above; the dialog is the difference between the replies.
    world.advance(1000);
    EXPECT_EQ(world.applovin->shows, 0);
    EXPECT_EQ(game.analytics_log.count("flurry", "showAd startup"), 0u);
    ASSERT_TRUE(world.tap("Update"));
    world.advance(50);
    EXPECT_EQ(world.engine().native().openedURLs(), std::vector<std::string>{"http://example.test/update"});
    EXPECT_FALSE(world.find("News"));
}

TEST_F(CheckIn, BadRepliesCountAsRepliesWithoutChangingSettings) {
    // Plain text, an array, a string, an object cut short and bytes that are not UTF-8: none is a
    // usable JSON object. Each gets its own world, so the counts start afresh.
    for (const char* body : {"not json", "[1,2,3]", "\"text\"", "{\"useSSL\":\"yes\"", "\xff\xfe{}"}) {
        SCOPED_TRACE(body);
        TestWorld w;
        w.http().respond(kCheckIn, 500, body, 50);
        auto& game = w.boot();
        w.advance(100);
        EXPECT_EQ(w.engine().scenes().currentSceneName(), "scene_title");
        // A low latency means the answer was timed even though its body was useless, and the
        // streak below moves too; numServerResponses is the one that stays where it was.
        EXPECT_LT(game.settings.getInternetLatency(), 100);
        EXPECT_EQ(game.settings.savedData.numServerResponses, 0);
        EXPECT_EQ(game.settings.savedData.noDialogStreak, 1);
        EXPECT_EQ(game.settings.t["useSSL"], false);
    }
}

TEST_F(CheckIn, ValuesOfAnotherTypeAreTakenAsSentAndReadersFallBack) {
    world.http().respond(kCheckIn, 200, R"({"lives_max_basic":"12","useSSL":"true","ads_exit_chance":[1]})", 50);
    auto& game = world.boot();
    world.advance(100);
    EXPECT_EQ(game.settings.t["lives_max_basic"], "12");
    // getInt reads the text "12" as 12, but getBool does not read "true" and getInt does not read
    // an array, so those give the fallback passed in.
    EXPECT_EQ(game.settings.getInt("lives_max_basic", 10), 12);
    EXPECT_FALSE(game.settings.getBool("useSSL", false));
    EXPECT_EQ(game.settings.getInt("ads_exit_chance", 0), 0);
}

TEST(SettingsTable, SavedValuesApplyAtTheDeferredStepBeforeTheLivesStoreReadsThem) {
    TestWorld world;
    world.writeSave("settings.txt", json{{"t", {{"lives_max_basic", 4}, {"useSSL", true}, {"misspelt", 1}}}});
    auto& game = world.boot();
    // The check-in went out before the deferred step: over plain HTTP.
    auto checkIns = world.requestsMatching(kCheckIn);
    ASSERT_EQ(checkIns.size(), 1u);
    // useSSL is true in the file but not yet in force, so this first request uses the default,
    // false.
    EXPECT_EQ(checkIns[0].url.rfind("http://", 0), 0u);
    EXPECT_FALSE(game.settings.t.contains("lives_max_basic"));  // not yet a key of the table
    // One frame is enough for the deferred step. The lives then come from the saved 4 and not the
    // default 10, and new URLs switch to https.
    world.advance(17);
    EXPECT_EQ(game.settings.t["lives_max_basic"], 4);
    EXPECT_EQ(game.heart_display.getLives(), 4);
    EXPECT_FALSE(game.settings.t.contains("misspelt"));
    EXPECT_EQ(game.requests.getURL("POST"), "https://127.0.0.1:9/es/s/CP");
}

}  // namespace
