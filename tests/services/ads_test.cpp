// The ad mediation: the tests before an interstitial (latency, time into the run, the gap
// after any ad, the chance), the code lists and how they share ads out, which providers the
// platform, its OS version and the ids rule out, what each provider's show and reports do,
// the seeding of the game's generator and the advertising id. Also the sandbox test ad.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/random.h"
#include "engine/scene.h"
#include "support/test_engine.h"
#include "test_world.h"

using nlohmann::json;
using quibbly::AdEvent;
using quibbly::Ads;
using quibbly::Game;
using quibbly::testing::TestWorld;
using quibbly::testing::TestWorldOptions;

namespace {

using quibbly::testing::engineOn;
using quibbly::testing::onDevice;

constexpr const char* kCheckIn = "Command=Games_GetSettings2";

// A game on the device whose check-in answers reply after delayMs, booted and run until the
// reply has been applied. The title scene is an empty one, so nothing but the test asks for
// ads. version, when given, replaces the OS version the device reports.
Game& bootWith(TestWorld& world, const json& reply, const std::string& version = "", int64_t delayMs = 0) {
    world.http().respond(kCheckIn, 200, reply.dump(), delayMs);
    Game& game = world.boot(false);
    world.engine().scenes().registerScene("scene_title", [] { return std::make_unique<engine::Scene>(); });
    // The version must change before start(), because the reply that start() leads to is where
    // providers are ruled out by version.
    if (!version.empty()) game.device_profile.platform.version = version;
    game.start();
    // The extra 20 ms give the reply a frame in which to be applied, so callers see the code lists
    // filled in and have used about that much of the session.
    world.advance(delayMs + 20);
    return game;
}

// Settings under which every interstitial test but the chance passes at once.
json eager(json extra = json::object()) {
    json j{{"ads_interstitial_chance", 100},
           {"ads_min_seconds_between_interstitials", 0},
           {"ads_min_seconds_into_session_before_interstitial", 0}};
    // extra wins over the three values above, so a test can pass its own chance: with 30 in extra,
    // ads_interstitial_chance is 30 and not 100.
    j.update(extra);
    return j;
}

// Counts what the game logged to Flurry under one name; a "showAd" event marks an attempt, which
// the network may still turn down.
size_t events(Game& game, const std::string& name) { return game.analytics_log.count("flurry", name); }

}  // namespace

// ---------------------------------------------------------------------------------------
// When no ad is attempted

TEST(AdsGate, WithTheDefaultChancesNoAdIsEverAttempted) {
    TestWorld world(onDevice("ios"));
    // Every network has shares, but the chances keep their default 0.
    json reply{{"applovin_startup_share", 1},
               {"applovin_interstitial_share", 1},
               {"applovin_exit_share", 1},
               {"ads_min_seconds_between_interstitials", 0},
               {"ads_min_seconds_into_session_before_interstitial", 0}};
    Game& game = bootWith(world, reply);
    // One entry in the list means that a provider is at hand, so the refusals that follow come
    // from the chance alone.
    ASSERT_EQ(game.ads.interstitialProviders.size(), 1);
    for (int i = 0; i < 200; ++i) EXPECT_FALSE(game.ads.possiblyShowInterstitial());
    game.ads.possiblyShowStartupAd();
    game.ads.possiblyShowExitAd();
    // Start-up ads come a second after the decision, so the clock has to move before their absence
    // means anything.
    world.advance(3000);
    EXPECT_EQ(world.applovin->shows, 0);
    EXPECT_EQ(events(game, "showAd interstitial") + events(game, "showAd startup") + events(game, "showAd exit"), 0u);
}

TEST(AdsGate, NoCheckInReplyMeansNoAdEvenWithSavedChances) {
    TestWorld world(onDevice("ios"));
    // The saved file has what an ad needs, chances and shares and no waiting time, so the one
    // thing lacking is the reply.
    world.writeSave(
        "settings.txt",
        json{{"t", eager({{"applovin_interstitial_share", 1}, {"ads_exit_chance", 100}, {"applovin_exit_share", 1}})}});
    world.http().fail(kCheckIn);
    Game& game = world.boot();
    world.advance(200);
    EXPECT_EQ(game.settings.t["ads_interstitial_chance"], 100);  // the saved values are in force
    EXPECT_FALSE(game.ads.initialised());
    EXPECT_FALSE(game.ads.possiblyShowInterstitial());
    game.ads.possiblyShowExitAd();
    EXPECT_EQ(world.applovin->shows, 0);
    EXPECT_EQ(events(game, "showAd interstitial") + events(game, "showAd exit"), 0u);
}

TEST(AdsGate, AReplySlowerThan5000msAllowsNoAd) {
    TestWorld world(onDevice("ios"));
    // 5050 ms is just over the 5000 ms limit. The late reply still initialises the ads, so the
    // refusal is due to the latency and not to an empty setup.
    Game& game = bootWith(world, eager({{"applovin_interstitial_share", 1}}), "", 5050);
    ASSERT_TRUE(game.ads.initialised());
    EXPECT_GT(game.settings.getInternetLatency(), 5000);
    EXPECT_FALSE(game.ads.possiblyShowInterstitial());
    EXPECT_EQ(world.applovin->shows, 0);
}

TEST(AdsGate, The89SecondInterstitialIsRefusedAndThe90SecondOneShown) {
    TestWorld world(onDevice("ios"));
    json reply = eager({{"applovin_interstitial_share", 1}});
    reply.erase("ads_min_seconds_into_session_before_interstitial");  // the default, 90
    Game& game = bootWith(world, reply);
    // bootWith has already used some milliseconds, so the advance is worked out from nowMs() to
    // land on 89000 exactly. At 89 s the ad is refused; a second later 90 is enough, so the limit
    // itself passes.
    world.advance(89000 - world.engine().nowMs());
    ASSERT_EQ(world.engine().epochSeconds() - game.bsi.getTimeOfThisSessionStartup(), 89);
    EXPECT_FALSE(game.ads.possiblyShowInterstitial());
    EXPECT_EQ(world.applovin->shows, 0);
    world.advance(1000);
    EXPECT_TRUE(game.ads.possiblyShowInterstitial());
    EXPECT_EQ(world.applovin->shows, 1);
    EXPECT_EQ(events(game, "showAd interstitial"), 1u);
}

TEST(AdsGate, AnInterstitialBlocksTheNextOneFor180Seconds) {
    TestWorld world(onDevice("ios"));
    json reply = eager({{"applovin_interstitial_share", 1}});
    reply.erase("ads_min_seconds_between_interstitials");  // the default, 180
    Game& game = bootWith(world, reply);
    ASSERT_TRUE(game.ads.possiblyShowInterstitial());
    const int64_t shownAt = world.engine().epochSeconds();
    EXPECT_EQ(game.ads.lastAdTime, shownAt);
    // 179 s after the ad the gap is one second short. The next step makes it 180, equal to the
    // limit, and that is allowed.
    world.advance(179000);
    EXPECT_FALSE(game.ads.possiblyShowInterstitial());
    world.advance(1000);
    EXPECT_EQ(world.engine().epochSeconds(), shownAt + 180);
    EXPECT_TRUE(game.ads.possiblyShowInterstitial());
    EXPECT_EQ(world.applovin->shows, 2);
}

TEST(AdsGate, AStartupAdShownByItsNetworksReportBlocksInterstitialsToo) {
    // Chartboost sets no time when asked to show; its "displayed" report does.
    TestWorld world(onDevice("ios"));
    // Chartboost gets a start-up share and AppLovin the interstitial one, so each network's show
    // count belongs to one kind of ad. The gap setting is taken out again below to bring back its
    // default of 180.
    json reply = eager({{"ads_startup_chance", 100},
                        {"chartboost_appid_ios", "cb-app"},
                        {"chartboost_startup_share", 1},
                        {"applovin_interstitial_share", 1}});
    reply.erase("ads_min_seconds_between_interstitials");
    Game& game = bootWith(world, reply);
    EXPECT_EQ(world.chartboost->shows, 0);
    world.advance(1000);  // the start-up ad comes 1000 ms after the decision
    ASSERT_EQ(world.chartboost->shows, 1);
    EXPECT_EQ(events(game, "showAd startup"), 1u);
    // The ad has been asked for but not yet reported as on screen, so the time is still unset.
    EXPECT_EQ(game.ads.lastAdTime, 0);
    world.advance(500);
    const int64_t views = game.ltv.data.numAdsViewed;
    world.chartboost->report(AdEvent::Kind::displayed);
    const int64_t displayedAt = world.engine().epochSeconds();
    EXPECT_EQ(game.ads.lastAdTime, displayedAt);
    EXPECT_EQ(game.ltv.data.numAdsViewed, views + 1);

    // The 180 s run from the report: 179 s after it an interstitial is refused, and one second
    // more lets it through.
    world.advance(179000);
    EXPECT_FALSE(game.ads.possiblyShowInterstitial());
    world.advance(1000);
    EXPECT_TRUE(game.ads.possiblyShowInterstitial());
    EXPECT_EQ(world.applovin->shows, 1);
}

TEST(AdsGate, TheExitAdIgnoresBothTimeLimitsAndShowsAtOnce) {
    TestWorld world(onDevice("android"));
    // The reply leaves both time limits at their defaults, 90 s into the run and 180 s between
    // ads, so the ad shown below would fail either one if it were tested.
    Game& game = bootWith(world, {{"ads_exit_chance", 100}, {"applovin_exit_share", 1}});
    game.ads.lastAdTime = world.engine().epochSeconds();  // an ad a moment ago, 0 s into the run
    game.ads.possiblyShowExitAd();
    EXPECT_EQ(world.applovin->shows, 1);
    EXPECT_EQ(events(game, "showAd exit"), 1u);
}

TEST(AdsGate, TheBackKeyOnTheTitleScreenMayShowTheExitAdBeforeAskingToExit) {
    TestWorld world(onDevice("android"));
    Game& game = bootWith(world, {{"ads_exit_chance", 100}, {"applovin_exit_share", 1}});
    ASSERT_EQ(world.engine().scenes().currentSceneName(), "scene_title");
    // The test does not advance the clock between the key and the checks: the ad and the exit
    // question both come from handling the key, and the ad does not replace the question.
    world.engine().injectKey("back", "down");
    world.engine().injectKey("back", "up");
    EXPECT_EQ(world.applovin->shows, 1);
    EXPECT_EQ(events(game, "showAd exit"), 1u);
    EXPECT_TRUE(world.find("Exit Game"));
}

// ---------------------------------------------------------------------------------------
// Code lists and the share-out

TEST(AdsLists, SharesMakeTheCodeListsInCodeOrder) {
    TestWorld world(onDevice("ios"));
    Game& game = bootWith(world, {{"applovin_interstitial_share", 1},
                                  {"chartboost_appid_ios", "cb"},
                                  {"chartboost_interstitial_share", 3},
                                  {"chartboost_startup_share", 2},
                                  {"vungle_appid_ios", "vg"},
                                  {"vungle_exit_share", 2},
                                  {"applovin_exit_share", 1}});
    // A code stands in a list as many times as its share, and codes run in rising order whatever
    // the order of the settings: interstitial shares 1 and 3 give one 1 (AppLovin) and three 6s
    // (Chartboost).
    EXPECT_EQ(game.ads.interstitialProviders.toVector(), (std::vector<int>{1, 6, 6, 6}));
    EXPECT_EQ(game.ads.startupProviders.toVector(), (std::vector<int>{6, 6}));
    EXPECT_EQ(game.ads.exitProviders.toVector(), (std::vector<int>{1, 2, 2}));
    // Each provider with any share is initialised once.
    EXPECT_EQ(world.applovin->inits.size(), 1u);
    ASSERT_EQ(world.chartboost->inits.size(), 1u);
    EXPECT_EQ(world.chartboost->inits[0].appId, "cb");
    EXPECT_EQ(world.chartboost->cacheCalls, 1);
    ASSERT_EQ(world.adLibrary->inits.size(), 1u);
    EXPECT_EQ(world.adLibrary->inits[0].provider, "vungle");
    EXPECT_EQ(world.adLibrary->inits[0].appId, "vg");
    EXPECT_EQ(world.adbuddiz->cacheCalls, 0);
}

TEST(AdsLists, AppLovinOneToChartboostThreeIsDrawnOneInFour) {
    TestWorld world(onDevice("ios"));
    Game& game = bootWith(world, eager({{"applovin_interstitial_share", 1},
                                        {"chartboost_appid_ios", "cb"},
                                        {"chartboost_interstitial_share", 3}}));
    // With shares 1 and 3 the expected part is 1/4. Over 4000 draws the standard deviation is
    // about 0.007, so the margin of 0.025 is wider than three of them.
    constexpr int kDraws = 4000;
    for (int i = 0; i < kDraws; ++i) ASSERT_TRUE(game.ads.possiblyShowInterstitial());
    EXPECT_EQ(world.applovin->shows + world.chartboost->shows, kDraws);
    const double share = static_cast<double>(world.applovin->shows) / kDraws;
    EXPECT_NEAR(share, 0.25, 0.025);
}

TEST(AdsLists, TheChanceIsAPercentage) {
    TestWorld world(onDevice("ios"));
    Game& game = bootWith(world, eager({{"ads_interstitial_chance", 30}, {"applovin_interstitial_share", 1}}));
    constexpr int kTries = 4000;
    int shown = 0;
    for (int i = 0; i < kTries; ++i) shown += game.ads.possiblyShowInterstitial() ? 1 : 0;
    // About 30 calls in 100 should give true. AppLovin has the sole share and no time limit
    // applies, so the chance is what decides.
    EXPECT_NEAR(static_cast<double>(shown) / kTries, 0.30, 0.03);
}

TEST(AdsLists, SharesFromTheServerThatAreNotWholeNumbersCountSafely) {
    // share is raw JSON as a server might send it; entries is how many places AppLovin must then
    // have in the list.
    struct Case {
        json share;
        int64_t entries;
    };
    // Negative numbers, words, booleans and arrays count as 0. Fractions are cut off, 2.7 to 2 and
    // 0.5 to 0, digits in quotes are read as a number, and the two huge values are held at
    // kMaxShare.
    const Case cases[] = {
        {json(-3), 0},
        {json("two"), 0},
        {json(true), 0},
        {json::array({1}), 0},
        {json(2.7), 2},
        {json(0.5), 0},
        {json(4), 4},
        {json("3"), 3},
        {json(1e300), Ads::kMaxShare},
        {json(int64_t{9000000000000000000}), Ads::kMaxShare},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.share.dump());
        TestWorld world(onDevice("ios"));
        Game& game = bootWith(world, {{"applovin_interstitial_share", c.share}, {"applovin_startup_share", 1}});
        EXPECT_EQ(game.ads.interstitialProviders.size(), c.entries);
    }
}

TEST(AdsLists, AHugeShareIsDrawnWithoutWritingOutTheList) {
    TestWorld world(onDevice("ios"));
    Game& game = bootWith(world, eager({{"applovin_interstitial_share", 1000000000},
                                        {"chartboost_appid_ios", "cb"},
                                        {"chartboost_interstitial_share", 1000000000}}));
    // Positions count from 0 across the shares: 0 to 999999999 belong to AppLovin and 1000000000
    // is Chartboost's first. Written out as 4-byte ints the list would take some 8 GB, so size()
    // and at() have to work from the shares.
    EXPECT_EQ(game.ads.interstitialProviders.size(), 2000000000);
    EXPECT_EQ(game.ads.interstitialProviders.at(999999999), Ads::APPLOVIN);
    EXPECT_EQ(game.ads.interstitialProviders.at(1000000000), Ads::CHARTBOOST);
    for (int i = 0; i < 400; ++i) game.ads.possiblyShowInterstitial();
    EXPECT_NEAR(world.applovin->shows / 400.0, 0.5, 0.1);
}

// ---------------------------------------------------------------------------------------
// Usable providers

TEST(AdsUsable, PlaceholderOrMissingIdsZeroAProviderAndItIsNotInitialised) {
    // id is sent as the Vungle id, except that null means the setting is left out; usable says
    // whether the provider may keep its shares.
    struct Case {
        json id;
        bool usable;
    };
    const Case cases[] = {
        {json(nullptr), false},       // absent (the default, empty)
        {json(""), false},            // empty
        {json("xxxxxx"), false},      // the placeholder
        {json("xxxxxxA1B2"), false},  // begins with it
        {json(12345), false},         // not a text: no id
        {json("xxxxx1"), true},       // five x's are an id
        {json("5f3a9e"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.dump());
        TestWorld world(onDevice("ios"));
        // Three different shares, none of them 0, so a 0 found afterwards was written by the id
        // check and a 2 shows a share left alone.
        json reply{{"vungle_startup_share", 1}, {"vungle_interstitial_share", 2}, {"vungle_exit_share", 3}};
        if (!c.id.is_null()) reply["vungle_appid_ios"] = c.id;
        Game& game = bootWith(world, reply);
        const auto& t = game.settings.t;
        if (c.usable) {
            EXPECT_EQ(t["vungle_interstitial_share"], 2);
            ASSERT_EQ(world.adLibrary->inits.size(), 1u);
            EXPECT_EQ(world.adLibrary->inits[0].appId, c.id);
        } else {
            // An unusable provider loses its shares in the settings table itself, so later readers
            // of those settings see 0 as well.
            EXPECT_EQ(t["vungle_startup_share"], 0);
            EXPECT_EQ(t["vungle_interstitial_share"], 0);
            EXPECT_EQ(t["vungle_exit_share"], 0);
            EXPECT_TRUE(world.adLibrary->inits.empty());
            EXPECT_TRUE(game.ads.interstitialProviders.empty());
        }
    }
}

TEST(AdsUsable, TheIdOfTheRunningPlatformCounts) {
    // An Android id does not make Vungle usable on iOS, nor the other way round.
    for (const std::string device : {"ios", "android"}) {
        SCOPED_TRACE(device);
        TestWorld world(onDevice(device));
        const std::string other = device == "ios" ? "android" : "ios";
        // The id is filled in but goes under the other platform's name, so the running platform
        // has none of its own and the share of 1 comes to nothing.
        Game& game = bootWith(world, {{"vungle_appid_" + other, "vg"}, {"vungle_interstitial_share", 1}});
        EXPECT_TRUE(game.ads.interstitialProviders.empty());
    }
}

TEST(AdsUsable, OsVersionsRuleOutProvidersByTextPrefix) {
    struct Case {
        const char* device;
        const char* version;
        bool vungle, adbuddiz, chartboost, appnext;
    };
    // The rules differ by provider and platform. On Android, 2.1 leaves just AdBuddiz, 2.2 drops
    // just Chartboost and 2.3 keeps the four. On iOS, 4.3 and 5.1.1 drop just AppNext, while 10.3
    // keeps the four although its text also begins with "1".
    const Case cases[] = {
        {"android", "2.1", false, true, false, false}, {"android", "2.3", true, true, true, true},
        {"android", "10", false, false, false, false},  // begins with "1"
        {"android", "2.2", true, true, false, true},   {"android", "2.0.1", false, false, false, false},
        {"android", "4.4.2", true, true, true, true},  {"ios", "5.1.1", true, true, true, false},
        {"ios", "10.3", true, true, true, true},       {"ios", "4.3", true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.version);
        TestWorld world(onDevice(c.device));
        const std::string p = c.device == std::string("ios") ? "_ios" : "_android";
        // Each provider gets an id and a share, so one that is missing from the list is missing
        // because of the version.
        json reply{{"vungle_appid" + p, "vg"},           {"adbuddiz_apppublisherkey" + p, "ab"},
                   {"chartboost_appid" + p, "cb"},       {"appnext_placementid" + p, "an"},
                   {"vungle_interstitial_share", 1},     {"adbuddiz_interstitial_share", 1},
                   {"chartboost_interstitial_share", 1}, {"appnext_interstitial_share", 1}};
        Game& game = bootWith(world, reply, c.version);
        const auto& list = game.ads.interstitialProviders;
        EXPECT_EQ(list.count(Ads::VUNGLE) > 0, c.vungle);
        EXPECT_EQ(list.count(Ads::ADBUDDIZ) > 0, c.adbuddiz);
        EXPECT_EQ(list.count(Ads::CHARTBOOST) > 0, c.chartboost);
        EXPECT_EQ(list.count(Ads::APPNEXT) > 0, c.appnext);
        EXPECT_EQ(world.adbuddiz->publisherKey == "ab", c.adbuddiz);
        EXPECT_EQ(world.chartboost->inits.size(), c.chartboost ? 1u : 0u);
    }
}

TEST(AdsUsable, AppLovinOnlyOnPhonesPlayHavenNeverOffersOnlyWithOffers) {
    {
        TestWorld world(onDevice("desktop"));
        // The desktop has no AppLovin, PlayHaven's 4 is set to 0, and the offers share falls with
        // an empty offers list, so three shares leave no code at all.
        Game& game = bootWith(world, {{"applovin_interstitial_share", 1},
                                      {"playhaven_interstitial_share", 4},
                                      {"offers_interstitial_share", 1}});
        EXPECT_TRUE(game.ads.interstitialProviders.empty());
        EXPECT_TRUE(world.applovin->inits.empty());
        EXPECT_EQ(game.settings.t["playhaven_interstitial_share"], 0);
        EXPECT_EQ(game.settings.t["offers_interstitial_share"], 0);  // the offers list is empty
    }
    {
        TestWorld world(onDevice("android"));
        Game& game = bootWith(world, {{"applovin_interstitial_share", 1},
                                      {"offers_interstitial_share", 1},
                                      {"offers", json::array({{{"name", "a"}, {"url", "http://a.example/"}}})}});
        EXPECT_EQ(game.ads.interstitialProviders.toVector(), (std::vector<int>{1, 5}));
        EXPECT_EQ(world.applovin->inits.size(), 1u);
        EXPECT_EQ(game.offers.offers.size(), 1u);  // offers are initialised with the providers
    }
    {
        // On the desktop none of the id tests apply.
        TestWorld world(onDevice("desktop"));
        Game& game = bootWith(world, {{"chartboost_interstitial_share", 1}});
        EXPECT_EQ(game.ads.interstitialProviders.toVector(), (std::vector<int>{6}));
    }
}

TEST(AdsUsable, VersionRulesTable) {
    // The two flags are Android and then iOS. The rule takes them as arguments, so it can be
    // tested without building a game.
    EXPECT_TRUE(Ads::versionRulesOut(Ads::VUNGLE, true, false, "1.6"));
    EXPECT_FALSE(Ads::versionRulesOut(Ads::VUNGLE, false, true, "1.6"));  // iOS: not Vungle's rule
    EXPECT_FALSE(Ads::versionRulesOut(Ads::APPLOVIN, true, false, "1.0"));
    EXPECT_TRUE(Ads::versionRulesOut(Ads::APPNEXT, false, true, "3"));
    EXPECT_FALSE(Ads::versionRulesOut(Ads::APPNEXT, false, false, "3"));  // neither platform
}

// ---------------------------------------------------------------------------------------
// What each provider's show does

TEST(AdsShow, VungleGivesTheLibrarysResultAndCountsOnlyAStartWithoutError) {
    TestWorld world(onDevice("ios"));
    Game& game = bootWith(
        world, eager({{"vungle_appid_ios", "vg"}, {"vungle_interstitial_share", 1}, {"vungle_enable_sound", true}}));
    // For Vungle the library's answer is passed on as the result. Both calls reach the library, as
    // the two recorded shows confirm, and the sound setting goes with the show.
    world.adLibrary->showResult = false;
    EXPECT_FALSE(game.ads.possiblyShowInterstitial());
    world.adLibrary->showResult = true;
    EXPECT_TRUE(game.ads.possiblyShowInterstitial());
    ASSERT_EQ(world.adLibrary->shows.size(), 2u);
    EXPECT_EQ(world.adLibrary->shows[1].provider, "vungle");
    EXPECT_EQ(world.adLibrary->shows[1].adType, "interstitial");
    EXPECT_TRUE(world.adLibrary->shows[1].soundOn);
    // A successful show does not set the time; the displayed report further down does.
    EXPECT_EQ(game.ads.lastAdTime, 0);

    const int64_t views = game.ltv.data.numAdsViewed;
    world.adLibrary->report("vungle", AdEvent::Kind::displayed, true);  // started with an error
    EXPECT_EQ(game.ltv.data.numAdsViewed, views);
    // A click from Vungle leaves numAdsClicked at 0, whereas AppLovin and AdBuddiz clicks are
    // counted in the tests below.
    world.adLibrary->report("vungle", AdEvent::Kind::clicked);
    EXPECT_EQ(game.ltv.data.numAdsClicked, 0);
    // Two seconds pass so that the time set by the report differs from the time of the show.
    world.advance(2000);
    world.adLibrary->report("vungle", AdEvent::Kind::displayed);
    EXPECT_EQ(game.ltv.data.numAdsViewed, views + 1);
    EXPECT_EQ(game.ads.lastAdTime, world.engine().epochSeconds());
}

TEST(AdsShow, AdBuddizShowsOnlyWhenReady) {
    TestWorld world(onDevice("android"));
    Game& game =
        bootWith(world, eager({{"adbuddiz_apppublisherkey_android", "pk"}, {"adbuddiz_interstitial_share", 1}}));
    EXPECT_EQ(world.adbuddiz->publisherKey, "pk");
    EXPECT_EQ(world.adbuddiz->cacheCalls, 1);
    world.adbuddiz->ready = false;
    EXPECT_FALSE(game.ads.possiblyShowInterstitial());
    EXPECT_EQ(world.adbuddiz->shows, 0);
    EXPECT_EQ(events(game, "showAd interstitial"), 1u);  // the event comes before the network is asked
    world.adbuddiz->ready = true;
    EXPECT_TRUE(game.ads.possiblyShowInterstitial());
    EXPECT_EQ(world.adbuddiz->shows, 1);
    world.adbuddiz->report(AdEvent::Kind::displayed);
    world.adbuddiz->report(AdEvent::Kind::clicked);
    EXPECT_EQ(game.ltv.data.numAdsViewed, 1);
    EXPECT_EQ(game.ltv.data.numAdsClicked, 1);
}

TEST(AdsShow, AppNextCountsItsViewWhenAsked) {
    TestWorld world(onDevice("android"));
    Game& game = bootWith(world, eager({{"appnext_placementid_android", "pl"}, {"appnext_interstitial_share", 1}}));
    ASSERT_EQ(world.adLibrary->inits.size(), 1u);
    EXPECT_EQ(world.adLibrary->inits[0].provider, "appnext");
    EXPECT_EQ(world.adLibrary->inits[0].appId, "pl");
    world.adLibrary->showResult = false;  // its result is not asked for
    EXPECT_TRUE(game.ads.possiblyShowInterstitial());
    // The library shows whichever provider is current, so the game has to name AppNext before the
    // show. The view and the time are booked right there, as no report is awaited.
    EXPECT_EQ(world.adLibrary->current, "appnext");
    EXPECT_EQ(game.ltv.data.numAdsViewed, 1);
    EXPECT_EQ(game.ads.lastAdTime, world.engine().epochSeconds());
}

TEST(AdsShow, AppLovinAndChartboostReportViewsAndClicks) {
    TestWorld world(onDevice("ios"));
    Game& game = bootWith(world, eager({{"applovin_interstitial_share", 1}}));
    ASSERT_TRUE(game.ads.possiblyShowInterstitial());
    EXPECT_EQ(game.ltv.data.numAdsViewed, 0);  // counted when the network says it is on screen
    world.applovin->report(AdEvent::Kind::displayed);
    world.applovin->report(AdEvent::Kind::clicked);
    world.applovin->report(AdEvent::Kind::closed);
    EXPECT_EQ(game.ltv.data.numAdsViewed, 1);
    EXPECT_EQ(game.ltv.data.numAdsClicked, 1);
    // Calling showAd directly goes round the code lists, and PlayHaven still gives false.
    EXPECT_EQ(game.ads.showAd(Ads::PLAYHAVEN, "interstitial"), false);
}

TEST(AdsShow, OffersCountAViewOnlyWhenAnOfferIsShown) {
    TestWorld world(onDevice("desktop"));
    Game& game = bootWith(world, eager({{"offers_interstitial_share", 1},
                                        {"offers", json::array({{{"name", "a"}, {"url", "http://a.example/"}}})}}));
    // The offer has no priority: it is kept but never drawn.
    EXPECT_FALSE(game.ads.possiblyShowInterstitial());
    EXPECT_EQ(game.ltv.data.numAdsViewed, 0);
    EXPECT_EQ(game.ads.lastAdTime, 0);

    // The table is changed by hand after the check-in, so init() is called again to rebuild the
    // offers. Priority 1 makes the offer one that can be drawn, and the view and the time follow
    // from that.
    game.settings.t["offers"] = json::array({{{"name", "a"}, {"url", "http://a.example/"}, {"priority", 1}}});
    game.offers.init();
    EXPECT_TRUE(game.ads.possiblyShowInterstitial());
    EXPECT_EQ(game.ltv.data.numAdsViewed, 1);
    EXPECT_EQ(game.ads.lastAdTime, world.engine().epochSeconds());
}

// ---------------------------------------------------------------------------------------
// Loading: the generator's seed and the advertising id

TEST(AdsLoad, TheGeneratorIsSeededWithTheWallClockSeconds) {
    // Gives the first eight draws of a game that is loaded but not started, for a given wall clock
    // and engine seed. boot(false) is enough because the seeding happens at load.
    auto firstDraws = [](int64_t epoch, uint64_t engineSeed) {
        TestWorld world(onDevice("desktop", epoch, engineSeed));
        world.boot(false);
        std::vector<int64_t> draws;
        for (int i = 0; i < 8; ++i) draws.push_back(world.engine().random().range(1, 1000000));
        return draws;
    };
    const auto a = firstDraws(1767225600, 1);
    EXPECT_EQ(a, firstDraws(1767225600, 777));  // the engine's own seed is replaced
    EXPECT_NE(a, firstDraws(1767225601, 1));
    // A generator seeded by hand with the same second gives the same eight numbers. This also
    // means that loading takes no draws after seeding; one extra draw there would shift the
    // sequence and fail the test.
    engine::Random expected(1767225600);
    std::vector<int64_t> same;
    for (int i = 0; i < 8; ++i) same.push_back(expected.range(1, 1000000));
    EXPECT_EQ(a, same);
}

TEST(AdsLoad, TheAdvertisingIdReadAtLoadGoesWithEveryServerCall) {
    {
        TestWorld world;
        // Set before boot, because the game reads the id while loading.
        world.configureServices = [&](quibbly::PlatformServices&) {
            world.advertisingId->id = "38400000-8cf0-11bd";
            world.advertisingId->trackingEnabled = true;
        };
        Game& game = world.boot(false);
        EXPECT_EQ(game.ads.Ad_Id, "38400000-8cf0-11bd");
        const std::string params = game.requests.getParametersForServer();
        EXPECT_NE(params.find("&Ad_Id=38400000%2D8cf0%2D11bd&Ad_Tracking_Enabled=true&"), std::string::npos) << params;
    }
    {
        TestWorld world;
        Game& game = world.boot(false);
        // Without an id Ad_Id stays empty and its parameter is left out altogether, not sent with
        // an empty value.
        EXPECT_FALSE(game.ads.Ad_Id);
        EXPECT_EQ(game.requests.getParametersForServer().find("Ad_Id"), std::string::npos);
    }
}

// ---------------------------------------------------------------------------------------
// The sandbox test ad

namespace {

// A bare engine and one ad screen, with no game around them. te comes before screen because screen
// is built from its engine. Providers made in a test report to the same list, which therefore
// shows the order of events across them.
struct SandboxAd : ::testing::Test {
    engine::TestEngine te{engineOn("ios")};
    quibbly::SandboxAdScreen screen{te.engine()};
    std::vector<std::string> reports;
    quibbly::AdListener listener() {
        return [this](const AdEvent& ev) { reports.push_back(ev.provider + " " + quibbly::adEventKindName(ev.kind)); };
    }
};

}  // namespace

TEST_F(SandboxAd, AppLovinShowsALabelledFullScreenAdAndReportsAsThePluginDoes) {
    quibbly::SandboxAppLovin applovin(screen);
    applovin.show();  // before init: nothing
    EXPECT_FALSE(screen.isShowing());
    applovin.init("key", listener());
    applovin.show();
    ASSERT_TRUE(screen.isShowing());
    EXPECT_TRUE(te.hasText("Test ad"));
    EXPECT_TRUE(te.hasText("AppLovin"));
    EXPECT_TRUE(reports.empty());  // reported on a later frame, not from inside show
    // The report waits for a frame after show(), so callers finish their own work before they hear
    // of it. The tests advance 20 ms to let it through.
    te.advance(20);
    EXPECT_EQ(reports, std::vector<std::string>{"applovin displayed"});
    // The ad takes the whole screen, so nothing beneath gets the touch.
    const auto bounds = screen.view()->contentBounds();
    EXPECT_LE(bounds.xMin, 0);
    EXPECT_GE(bounds.xMax, 320);

    // One tap gives two reports, clicked and then closed, and takes the ad down.
    ASSERT_TRUE(te.tap("Tap to visit the advertiser"));
    te.advance(20);
    EXPECT_FALSE(screen.isShowing());
    EXPECT_EQ(reports, (std::vector<std::string>{"applovin displayed", "applovin clicked", "applovin closed"}));
    EXPECT_FALSE(te.hasText("Test ad"));
}

TEST_F(SandboxAd, TheCloseButtonClosesWithoutAClickAndOneAdIsUpAtATime) {
    quibbly::SandboxChartboost chartboost(te.engine(), screen);
    chartboost.init("app", "sig", listener());
    // Asked with nothing cached, the provider reports failedToShow and puts up no ad; the show
    // after cacheInterstitial() and its waiting time goes through.
    chartboost.showInterstitial();  // nothing cached yet
    te.advance(20);
    EXPECT_EQ(reports, std::vector<std::string>{"chartboost failedToShow"});
    chartboost.cacheInterstitial();
    te.advance(quibbly::SandboxChartboost::kCacheMs);
    chartboost.showInterstitial();
    te.advance(20);
    ASSERT_TRUE(te.hasText("Chartboost"));
    quibbly::SandboxAppLovin applovin(screen);
    applovin.init("key", listener());
    // This listener writes to the same list, so the absence of any applovin entry below shows that
    // the refused show reported nothing.
    applovin.show();  // refused: an ad is up
    ASSERT_TRUE(te.tap("Close"));
    te.advance(20);
    EXPECT_EQ(reports, (std::vector<std::string>{"chartboost failedToShow", "chartboost cached", "chartboost displayed",
                                                 "chartboost closed"}));
    // The next interstitial is cached again by itself.
    te.advance(quibbly::SandboxChartboost::kCacheMs);
    EXPECT_EQ(reports.back(), "chartboost cached");
}

TEST_F(SandboxAd, AdBuddizIsReadyOnlyAfterCachingAndNotWhileItsAdIsUp) {
    quibbly::SandboxAdBuddiz adbuddiz(screen);
    adbuddiz.setListener(listener());
    adbuddiz.cacheAds();  // no key yet
    // Twice the caching time rules out a mere delay: without a key the earlier cacheAds() started
    // nothing.
    te.advance(2 * quibbly::SandboxAdBuddiz::kCacheMs);
    EXPECT_FALSE(adbuddiz.isReadyToShowAd());
    adbuddiz.setPublisherKey("pk");
    adbuddiz.cacheAds();
    // 20 ms before the caching time is up it is not ready, and the next 20 ms bring the clock to
    // exactly that time.
    te.advance(quibbly::SandboxAdBuddiz::kCacheMs - 20);
    EXPECT_FALSE(adbuddiz.isReadyToShowAd());
    te.advance(20);
    EXPECT_TRUE(adbuddiz.isReadyToShowAd());
    adbuddiz.showAd();
    EXPECT_FALSE(adbuddiz.isReadyToShowAd());
    EXPECT_TRUE(te.hasText("AdBuddiz"));
    screen.close();
    // 20 ms to let the close through and then a full caching time: the next ad is cached without
    // another cacheAds().
    te.advance(20 + quibbly::SandboxAdBuddiz::kCacheMs);
    EXPECT_TRUE(adbuddiz.isReadyToShowAd());
}

TEST_F(SandboxAd, TheLibraryShowsOnlyAnInitialisedCurrentProvider) {
    quibbly::SandboxAdProviderLibrary library(te.engine(), screen);
    // Being current is not enough: the first show is refused because init has not yet been called
    // for vungle.
    library.setCurrentProvider("vungle");
    EXPECT_FALSE(library.show("interstitial", {}));
    library.init("vungle", "vg", listener());
    EXPECT_TRUE(library.show("interstitial", {.soundOn = true}));
    EXPECT_TRUE(te.hasText("Vungle"));
    EXPECT_TRUE(te.hasText("Video ad, sound on"));
    EXPECT_FALSE(library.show("interstitial", {}));  // one ad at a time
    te.advance(20);
    screen.close();
    te.advance(20);
    EXPECT_EQ(reports, (std::vector<std::string>{"vungle displayed", "vungle closed"}));
}
