// Start-up: the device profile, the order of the deferred steps, the life-cycle handler, the
// back-button routes, the achievement ids per platform, and the driver's state and events.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/device.h"
#include "engine/draw/render_stats.h"
#include "engine/scene.h"
#include "test_world.h"

using nlohmann::json;
using quibbly::DeviceProfile;
using quibbly::testing::TestWorld;
using quibbly::testing::TestWorldOptions;

namespace {

TEST(DeviceProfile, SpeedClassesFromTheArchitecture) {
    struct Case {
        const char* arch;
        bool android;
        int version;
        bool slow, fast;
    };
    // The same number means different things by family: version 3 is fast on an iPad, neither on
    // an iPhone and slow on an iPod. The two flags are independent, so iPad1,1 has neither and
    // iPhone7,2 with the Android flag has both.
    const Case cases[] = {
        {"iPad3,1", false, 3, false, true},    {"iPad1,1", false, 1, false, false},
        {"iPhone3,1", false, 3, false, false}, {"iPhone1,2", false, 1, true, false},
        {"iPhone5,2", false, 5, false, true},  {"iPhone10,3", false, 1, true, false},
        {"iPod4,1", false, 4, false, false},   {"iPod5,1", false, 5, false, true},
        {"iPod3,1", false, 3, true, false},    {"i386", false, 0, false, true},
        {"iPhoneX", false, 0, true, false},    {"iPhone7,2", true, 7, true, true},
        {"armeabi-v7a", true, 0, true, false}, {"x86_64", false, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arch);
        // The function is static and takes the Android flag apart from the name, so any pairing
        // can be tried without a device.
        auto sc = DeviceProfile::speedClassFor(c.arch, c.android);
        EXPECT_EQ(sc.iVersion, c.version);
        EXPECT_EQ(sc.isSlow, c.slow);
        EXPECT_EQ(sc.isFast, c.fast);
    }
}

TEST(DeviceProfile, PlatformFlagsLocaleAndIds) {
    engine::DeviceInfo info;
    info.platformName = "Android";
    info.model = "SM-V700";
    DeviceProfile p(info);
    // The name is lowered, so code elsewhere must compare with "android", not with the system's
    // spelling.
    EXPECT_EQ(p.platform.name, "android");
    EXPECT_TRUE(p.platform.android);
    EXPECT_FALSE(p.platform.ios);
    EXPECT_TRUE(p.isGear);
    EXPECT_TRUE(p.isSlow);
    // A locale the device does not give becomes the word "none", while the ids below stay empty
    // strings. Callers must test the two differently.
    EXPECT_EQ(p.COUNTRY, "none");
    EXPECT_EQ(p.LANGUAGE, "none");
    EXPECT_EQ(p.UUID, "");
    EXPECT_EQ(p.IFATE, "");
    EXPECT_EQ(p.FPS, 60);
    info.platformName = "iPhone OS";
    info.model = "iPad";
    DeviceProfile ios(info);
    EXPECT_TRUE(ios.platform.ios);
    EXPECT_TRUE(ios.isIpad);
    info.platformName = "Mac OS X";
    EXPECT_TRUE(DeviceProfile(info).platform.mac);
}

TEST(StartUp, OnlyAndroidsReportedDisplaySizeReachesTheScreenMetrics) {
    // The simulated Android phone reports a 4.95-inch display; the others are estimated.
    struct Case {
        const char* device;
        double diagonal;
    };
    // The iOS and desktop rows share the estimate of 4.0, so only the Android row can show that a
    // reported size was used.
    for (const Case& c : {Case{"android", 4.95}, Case{"ios", 4.0}, Case{"desktop", 4.0}}) {
        TestWorldOptions o;
        o.device = c.device;
        TestWorld w(o);
        w.boot(false);
        EXPECT_NEAR(w.game().screen._diagonalInches, c.diagonal, 0.01) << c.device;
    }
}

TEST(StartUp, DeferredStepsRunInLoadOrderOnTheFirstTick) {
    TestWorld world;
    // The saved limit differs from the usual 10 lives, so the value can be traced through both
    // deferred steps.
    world.writeSave("settings.txt", json{{"t", {{"lives_max_basic", 6}}}});
    auto& game = world.boot();
    // boot() only queues the steps. Until the first tick the settings are not complete and the
    // lives are not set.
    EXPECT_FALSE(game.settings.deferredStepDone());
    EXPECT_FALSE(game.heart_display.savedData.lives);
    // Just over one frame at 60 frames a second, which is about 16.7 ms.
    world.advance(17);
    EXPECT_TRUE(game.settings.deferredStepDone());
    // The lives are filled from lives_max_basic, so 6 shows that the settings step ran before the
    // one for the hearts. The other way round they could not have used the saved limit.
    EXPECT_EQ(game.heart_display.getLives(), 6);
    // These keys were not in the saved file: the defaults are added around the saved values
    // without replacing them.
    EXPECT_EQ(game.settings.t["iap_pid_extra_lives"], "com.orvanta.quibbly.extra_lives");
    EXPECT_EQ(game.settings.t["iap_cost_for_extra_lives"], 99);
    EXPECT_EQ(game.settings.t["lives_max_upgraded"], 25);
    EXPECT_EQ(game.settings.t["lives_rengeration_timer"], 20);
    EXPECT_EQ(game.settings.t["lives_allow_earn_above_max"], true);
}

TEST(StartUp, TheCheckInWaitsForItsOutcomeBeforeTheTitle) {
    TestWorld world;  // a server that never answers
    world.boot();
    world.advance(100);
    // Meanwhile the title's background and logo, not a black screen.
    EXPECT_TRUE(world.testEngine().findImage("images/background_720x1280.jpg"));
    EXPECT_TRUE(world.testEngine().findImage("images/logo_545x548.png"));
    // 100 + 3380 = 3480 ms without a scene, and 40 ms later, at 3520, the title is there. The wait
    // for an answer therefore ends at about 3500 ms.
    world.advance(3380);
    EXPECT_EQ(world.engine().scenes().currentSceneName(), "");
    world.advance(40);
    EXPECT_EQ(world.engine().scenes().currentSceneName(), "scene_title");
    // The splash outlives the change of scene for a while, so it is looked for only after this
    // time.
    world.advance(1100);
    for (const auto& c : world.engine().stage().scenes().children()) EXPECT_NE(c->name, "splash") << "gone";
}

TEST(StartUp, TheSplashAndTheTitleAreFirstDrawnWithoutADecodeOrAScalingOnTheGameThread) {
    TestWorld world;
    // Set before the boot, because the check-in is sent during it. The reply arrives after 100 ms,
    // so the title is up by the 200 ms used below.
    world.http().respond("Games_GetSettings2", 200, "{}", 100);
    // As the program starts: the splash's pictures are asked for before the game is built.
    quibbly::Game::fetchSplashAhead(world.engine());
    world.boot();
    auto& e = world.engine();
    // The cast is to a reference, so a backend without these statistics throws instead of letting
    // the test pass unnoticed.
    auto stats = [&] { return dynamic_cast<engine::RenderStatsSource&>(e.backend()).renderStats(); };
    const std::string shot = world.testEngine().documentsDir() + "/shot.png";
    std::string error;
    // The screenshot makes the engine draw the picture, and the counters then tell whether that
    // draw had to decode or scale anything.
    ASSERT_TRUE(e.screenshot(shot, error)) << error;
    EXPECT_EQ(stats().picturesDecodedInDraws, 0u) << "the splash";
    EXPECT_EQ(stats().copiesScaledInDraws, 0u) << "the splash";
    world.advance(200);
    ASSERT_EQ(e.scenes().currentSceneName(), "scene_title");
    ASSERT_TRUE(e.screenshot(shot, error)) << error;
    EXPECT_EQ(stats().picturesDecodedInDraws, 0u) << "the title";
    EXPECT_EQ(stats().copiesScaledInDraws, 0u) << "the title: every picture came with its copy at its size";
}

TEST(StartUp, ThisStartIsCountedBeforeTheCheckInAndUploadedTwoSecondsAfterAFastReply) {
    TestWorld world;
    world.http().respond("Games_GetSettings2", 200, "{}", 100);
    auto& game = world.boot();
    // Read before any time passes: the session is counted and saved within boot() itself.
    EXPECT_EQ(world.readSave("ltv.txt"), (json{{"numSessions", 1},
                                               {"numPurchases", 0},
                                               {"purchaseAmount", 0},
                                               {"numAdsViewed", 0},
                                               {"numAdsClicked", 0},
                                               {"gamesPlayed", 0}}));
    // The closing "&" keeps a count such as 10 from matching.
    EXPECT_NE(world.requestsMatching("Games_GetSettings2")[0].url.find("&numSessions=1&"), std::string::npos);
    // No upload by 1990 ms and one by 2010, so it falls about 2000 ms after boot() returns. The
    // reply has been in since 100 ms, so its latency is known by then.
    world.advance(1990);
    EXPECT_TRUE(world.requestsMatching("Games_ReportLTV").empty());
    world.advance(20);
    EXPECT_EQ(world.requestsMatching("Games_ReportLTV").size(), 1u);
    game.ltv.recordGamePlayed(true);
    game.ltv.recordGamePlayed(false);
    // The two games add only one upload, 1 + 1 = 2, although both are counted in gamesPlayed and
    // in the analytics.
    EXPECT_EQ(world.requestsMatching("Games_ReportLTV").size(), 2u);
    EXPECT_EQ(game.ltv.data.gamesPlayed, 2);
    EXPECT_EQ(game.analytics_log.count("gameanalytics", "GamePlayed"), 2u);
}

TEST(StartUp, UploadsWaitForALatencyOfAtMostTenSeconds) {
    TestWorld world;
    // The delay of 10500 ms lies just past the limit of 10000, and the reply is also what turns
    // attribution on.
    world.http().respond("Games_GetSettings2", 200, R"({"appsflyer_turned_on":true})", 10500);
    auto& game = world.boot();
    // Before the reply the latency is unknown; attribution starts only with the reply.
    game.ltv.recordPurchase(99, "com.orvanta.quibbly.extra_lives");
    // Long enough for the reply to arrive, so from here the latency is known and too high.
    world.advance(11000);
    EXPECT_GT(game.settings.getInternetLatency(), 10000);
    ASSERT_TRUE(game.appsflyer_utils.initialised());
    game.ltv.recordPurchase(99, "com.orvanta.quibbly.extra_lives");
    game.ltv.recordAdView();
    game.ltv.recordAdClick();
    // The values are still counted and saved on the device; only the upload is held back.
    EXPECT_TRUE(world.requestsMatching("Games_ReportLTV").empty());
    // Both purchases count, 99 + 99 = 198, including the one made before the reply.
    EXPECT_EQ(game.ltv.data.purchaseAmount, 198);
    EXPECT_EQ((*world.readSave("ltv.txt"))["numAdsClicked"], 1);
    using Event = std::pair<std::string, std::string>;
    // Three events for four calls: the first purchase came before attribution was started and is
    // not sent later. The price goes out in dollars, so 99 cents becomes "0.99".
    EXPECT_EQ(world.attribution->events,
              (std::vector<Event>{{"purchase", "0.99"}, {"AdView", ""}, {"AdClick", "0.021"}}));
    ASSERT_FALSE(world.gameAnalytics->events.empty());
    // Unlike attribution, this service gets the amount in cents, with the currency beside it.
    EXPECT_EQ(world.gameAnalytics->events[0].first, "business");
    EXPECT_EQ(world.gameAnalytics->events[0].second,
              (json{{"event_id", "com.orvanta.quibbly.extra_lives"}, {"currency", "USD"}, {"amount", 99}}));
}

TEST(StartUp, SuspendAndResumeAreTimedOnTheWallClock) {
    TestWorld world;
    auto& game = world.boot();
    world.advance(5000);
    world.engine().injectSystem("applicationSuspend");
    world.advance(20);
    EXPECT_EQ(game.whenAppWasLastSuspendedInSec, world.clock().epochSeconds());
    // Moves only the wall clock. The engine itself advances just 20 ms, so a length of 300 cannot
    // come from the engine's own time.
    world.clock().shiftEpoch(300);
    world.engine().injectSystem("applicationResume");
    world.advance(20);
    EXPECT_EQ(game.lengthOfLastSuspensionInSec, 300);
}

TEST(StartUp, BackButtonRoutesOfTheGame) {
    TestWorld world;
    auto& game = world.boot(false);
    auto& scenes = world.engine().scenes();
    // Only names without a scene get an empty one, so scenes already registered are kept.
    for (const char* name : {"scene_leaderboard", "scene_leaderboard_menu", "scene_template", "scene_game"})
        if (!scenes.hasScene(name)) scenes.registerScene(name, [] { return std::make_unique<engine::Scene>(); });
    // "handled" is what the route must return, and "to" is the scene that must be showing
    // afterwards.
    struct Case {
        const char* from;
        bool handled;
        const char* to;
    };
    for (const Case c :
         {Case{"scene_leaderboard", true, "scene_leaderboard_menu"},
          Case{"scene_leaderboard_menu", true, "scene_title"}, Case{"scene_template", true, "scene_title"},
          Case{"scene_game", false, "scene_game"}, Case{"scene_title", false, "scene_title"}}) {
        SCOPED_TRACE(c.from);
        scenes.gotoScene(c.from);
        world.advance(20);
        // False means that the route did nothing: on the title and in a game the scene stays as it
        // was, and the caller has to deal with the key.
        EXPECT_EQ(game.globals.onBackButtonPressed(c.from, ""), c.handled);
        world.advance(20);
        EXPECT_EQ(scenes.currentSceneName(), c.to);
    }
}

TEST(StartUp, AchievementIdsPerPlatform) {
    struct Case {
        const char* device;
        const char* correct10;
        const char* gift;
    };
    for (const Case c :
         {Case{"desktop", "CORRECT_10", "FB_SEND_GIFT"}, Case{"ios", "quibbly_correct_10", "quibbly_send_lives"},
          Case{"android", "CgkIq9bB4YQbEAIQBQ", "CgkIq9bB4YQbEAIQAw"}}) {
        SCOPED_TRACE(c.device);
        TestWorldOptions o;
        o.device = c.device;
        TestWorld world(o);
        // The ids are there without start(), since they depend only on the device.
        auto& g = world.boot(false).globals;
        EXPECT_EQ(g.ACH_ID_CORRECT_10, c.correct10);
        EXPECT_EQ(g.ACH_ID_FB_SEND_GIFT, c.gift);
    }
}

TEST(StartUp, TheSkinGivesTheKitThisGamesLook) {
    // What the kit draws once the game has started wears the game's look, not the kit's
    // neutral defaults: a toast and a kit dialog as the player sees them.
    TestWorld world;
    auto& game = world.boot(false);
    game.toast.show("A toast");
    kit::MessageDialogOptions o;
    o.text = "A dialog";
    auto dialog = game.popups.newDialog(o);
    // Asks the driver for the texts on the screen and returns the entry for this one, or a null
    // value if it is not shown.
    auto shown = [&](const std::string& text) {
        const json reply = world.testEngine().command({{"cmd", "texts"}});
        for (const json& t : reply["texts"])
            if (t["text"] == text) return t;
        return json();
    };
    const json toast = shown("A toast"), message = shown("A dialog");
    // The lookups by key below need real objects, so a text that was not found stops the test
    // here.
    ASSERT_TRUE(toast.is_object() && message.is_object());
    EXPECT_EQ(toast["size"], 23);
    ASSERT_TRUE(game.toast.currentBox());
    EXPECT_EQ(game.toast.currentBox()->fill, kit::Colors::verydarkblue());
    EXPECT_EQ(game.toast.currentBox()->stroke, kit::Colors::verylightblue());
    // If both fonts were the same, the next check could not tell the game's font from the
    // fallback.
    EXPECT_NE(game.fonts.font(7), game.fonts.font(0));
    EXPECT_EQ(message["font"], game.fonts.font(7)) << "the game's default font, not the system font";
    ASSERT_TRUE(dialog->bg);
    EXPECT_EQ(dialog->bg->strokeWidth, 3);
    EXPECT_EQ(dialog->bg->stroke, kit::Colors::quibbly_purplishblue());
    auto& sounds = world.game().sounds;
    for (const char* name : {"error", "gentle_sweet_click", "click2", "clang", "funnysound3", "streak_bonus",
                             "gentle_sweet_click_fast", "click2_fast"})
        EXPECT_TRUE(sounds.get(name)) << name;
    // No background music is set by the skin; the sounds above are effects only.
    EXPECT_TRUE(sounds.bg_music.empty());
}

TEST(Driver, StateAndEventsShowTheModules) {
    TestWorld world;
    world.http().respond("Games_GetSettings2", 200, R"({"flurry_key_ios":"k"})", 100);
    world.boot();
    // Past the 100 ms of the reply, so the state already holds the server's key and its one
    // response.
    world.advance(200);
    json state = world.testEngine().command({{"cmd", "state"}});
    ASSERT_EQ(state["ok"], true);
    // A reference into the reply, which must therefore stay alive as long as the checks use it.
    const json& s = state["state"];
    EXPECT_EQ(s["lives"], 10);
    EXPECT_EQ(s["scene"], "scene_title");
    EXPECT_EQ(s["t"]["flurry_key_ios"], "k");
    EXPECT_EQ(s["settings"]["numServerResponses"], 1);
    EXPECT_EQ(s["ltv"]["numSessions"], 1);
    EXPECT_EQ(s["bsi"]["sessionNumber"], 1);
    // The key is present but null while no game is being played.
    EXPECT_TRUE(s["currentQuestion"].is_null());
    json events = world.testEngine().command({{"cmd", "events"}});
    ASSERT_EQ(events["ok"], true);
    ASSERT_FALSE(events["events"].empty());
    // "Startup" must be the first event of a run, ahead of anything the modules log later.
    EXPECT_EQ(events["events"][0], (json{{"service", "flurry"}, {"name", "Startup"}, {"delivered", true}}));
}

}  // namespace

namespace {

TEST(StartUp, TheTwoKitModulesThatActWhenLoaded) {
    TestWorld world;
    // Both files are written before the boot because the modules read them as they load.
    world.writeSave("fr.txt", json{{"fps", 58}, {"time", 1700000000}});
    world.writeSave("language.txt", json{{"languageAtInstall", "de"}, {"lastLanguage", "de"}});
    auto& game = world.boot();
    EXPECT_EQ(game.frame_rate.savedData, (json{{"fps", 58}, {"time", 1700000000}}));
    // The language at install is kept for good, while the last language follows the current one,
    // here from "de" to "en".
    EXPECT_EQ(world.readSave("language.txt"), (json{{"languageAtInstall", "de"}, {"lastLanguage", "en"}}));
    auto table = world.requestsMatching("/quibbly/language.jsp");
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].timeoutMs, 8000);
    EXPECT_EQ(table[0].url.rfind("http://", 0), 0u);
    // Well past the timeout of 8000 ms, so a request that got no answer is not sent again either.
    world.advance(20000);
    EXPECT_EQ(world.requestsMatching("/quibbly/language.jsp").size(), 1u);  // once per run
}

TEST(StartUp, TheDesktopSandboxWritesAnalyticsLinesWithoutKeys) {
    // With no services passed in, the game falls back on its own sandbox ones, which write to a
    // log file.
    engine::TestEngine te;
    // The key comes with the settings reply, so it has passed through the game by the time the
    // file is read.
    te.http().respond("Games_GetSettings2", 200, R"({"flurry_key_ios":"secret-key"})", 10);
    quibbly::Game game(te.engine(), quibbly::PlatformServices{});
    game.start();
    te.advance(100);
    game.analytics.logEvent("Something happened");
    // The game is still alive here, so each line must have been written out when it was logged,
    // not on closing.
    std::ifstream in(te.documentsDir() + "/analytics.log");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<json> lines;
    std::istringstream ls(text);
    std::vector<json> others;
    // Every line must be a JSON value of its own; a broken one makes parse() throw and fails the
    // test.
    for (std::string line; std::getline(ls, line);) {
        json j = json::parse(line);
        (j["service"] == "flurry" ? lines : others).push_back(j);
    }
    // The push sandbox registers at load, and says only that a key was given.
    ASSERT_FALSE(others.empty());
    EXPECT_EQ(others[0],
              (json{{"service", "gamethrive"}, {"call", "init"}, {"keyGiven", true}, {"projectNumberGiven", true}}));
    // Exactly three: the start of the service, the game's own "Startup" and the event logged
    // above. The file must show them in that order.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["call"], "init");
    EXPECT_EQ(lines[1]["event"], "Startup");
    EXPECT_EQ(lines[2]["event"], "Something happened");
    // Searches the raw text rather than the parsed fields, so the key is looked for in the lines
    // of every service.
    EXPECT_EQ(text.find("secret-key"), std::string::npos);
}

}  // namespace
