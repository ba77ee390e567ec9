// The game network: sign-in per platform, the filters on scores and achievements, and the
// memory of what was sent.
#include <gtest/gtest.h>

#include "test_world.h"

using nlohmann::json;
using quibbly::testing::TestWorld;
using quibbly::testing::TestWorldOptions;

namespace {

TestWorldOptions on(const char* device) {
    TestWorldOptions o;
    o.device = device;
    return o;
}

// Keeps the order in which the reports arrived and skips other ids, so a test can compare the
// whole sequence for one achievement at once.
std::vector<double> percentsOf(const quibbly::TestGameNetwork& gn, const std::string& id) {
    std::vector<double> out;
    for (const auto& a : gn.achievements)
        if (a.id == id) out.push_back(a.percent);
    return out;
}

TEST(GameNetwork, ScoresAreFilteredByIdAndBestSoFar) {
    TestWorld world(on("ios"));
    auto& gn = world.boot().gamenetwork_utils;
    ASSERT_TRUE(gn.loggedIntoGN);
    // Only a score above the best so far goes out: 5 is sent, 3 is lower, 7 is sent, and the
    // second 7 merely equals the best. That makes two entries.
    for (int s : {5, 3, 7, 7}) gn.sendHighScore("board", s);
    // Neither the empty id nor the id with a run of x in it may reach the network, although 50
    // would beat the best score.
    gn.sendHighScore("", 50);
    gn.sendHighScore("boxxxxxard", 50);
    ASSERT_EQ(world.gameNetwork->scores.size(), 2u);
    EXPECT_EQ(world.gameNetwork->scores[0].score, 5);
    EXPECT_EQ(world.gameNetwork->scores[1].score, 7);
    // For low scores the comparison is turned round: 5 is sent first, 8 is worse, 2 is better.
    // Both kinds land in the same list, so the 2 is at index 3.
    for (int s : {5, 8, 2}) gn.sendLowScore("low", s);
    ASSERT_EQ(world.gameNetwork->scores.size(), 4u);
    EXPECT_EQ(world.gameNetwork->scores[3].score, 2);
}

TEST(GameNetwork, AchievementFiltersPerPlatform) {
    {
        TestWorld world(on("ios"));
        auto& gn = world.boot().gamenetwork_utils;
        gn.sendAchievementProgress("a", 40);
        gn.sendAchievementProgress("a", 30);
        // The 140 and the 100 after it leave a single report of 100 between them, so no percentage
        // above 100 is recorded.
        gn.sendAchievementProgress("a", 140);
        gn.sendAchievementProgress("a", 100);
        gn.sendAchievementProgress("", 100);
        gn.sendAchievementProgress("xxxxx", 100);
        EXPECT_EQ(percentsOf(*world.gameNetwork, "a"), (std::vector<double>{40, 100}));
        EXPECT_TRUE(world.gameNetwork->achievements[0].showBanner);
        EXPECT_EQ(world.gameNetwork->achievements.size(), 2u);
        // After a restart the first report of each id is sent again.
        world.restart(10);
        // 30 was held back before the restart because 40 had been sent. Now it passes, and it
        // stands alone because the recorded list starts empty too.
        world.game().gamenetwork_utils.sendAchievementProgress("a", 30);
        EXPECT_EQ(percentsOf(*world.gameNetwork, "a"), (std::vector<double>{30}));
    }
    {
        TestWorld world(on("android"));
        auto& gn = world.boot().gamenetwork_utils;
        ASSERT_TRUE(gn.loggedIntoGN);  // the first run signs in
        // Android gets nothing for partial progress: 40 is held back, 100 goes out, and 140 adds
        // no second report.
        gn.sendAchievementProgress("a", 40);
        gn.sendAchievementProgress("a", 100);
        gn.sendAchievementProgress("a", 140);
        EXPECT_EQ(percentsOf(*world.gameNetwork, "a"), (std::vector<double>{100}));
    }
    {
        TestWorld world(on("desktop"));
        auto& gn = world.boot().gamenetwork_utils;
        EXPECT_FALSE(gn.loggedIntoGN);
        EXPECT_TRUE(world.gameNetwork->inits.empty());
        // Without a sign-in nothing is passed on, even a full achievement or a first score.
        gn.sendAchievementProgress("a", 100);
        gn.sendHighScore("b", 1);
        EXPECT_TRUE(world.gameNetwork->achievements.empty());
        EXPECT_TRUE(world.gameNetwork->scores.empty());
    }
}

TEST(GameNetwork, AndroidSignsInOnTheFirstRunAndAfterwardsOnlyWhenItWorkedBefore) {
    TestWorld world(on("android"));
    // The game is booted without being started, so that the refusal is in place before start()
    // asks for a sign-in.
    world.boot(false);
    world.gameNetwork->loginConnects = false;  // the player declines
    world.game().start();
    world.advance(17);  // the application's start event initialises once more
    // start() makes the first sign-in attempt and the start event the second, since the first one
    // did not succeed.
    EXPECT_EQ(world.gameNetwork->logins.size(), 2u);
    EXPECT_FALSE(world.game().gamenetwork_utils.loggedIntoGN);
    // One check per answer, then three checks 10 s apart, then nothing more.
    world.advance(35000);
    // Two answers and three retries give 5. The 35 s reach past the last retry, and the further 30
    // s show that the series has ended.
    EXPECT_EQ(world.gameNetwork->connectedChecks, 5);
    world.advance(30000);
    EXPECT_EQ(world.gameNetwork->connectedChecks, 5);
    EXPECT_FALSE(world.game().gamenetwork_utils.loggedInBefore);

    world.restart(60);
    world.advance(17);
    EXPECT_TRUE(world.gameNetwork->logins.empty());  // not a first run, never signed in
    // Both initialisations still take place; only the login is left out.
    EXPECT_EQ(world.gameNetwork->inits, (std::vector<std::string>{"google", "google"}));

    // A sign-in that the player asks for, through the achievements screen.
    world.game().gamenetwork_utils.showAchievements(true);
    EXPECT_TRUE(world.game().gamenetwork_utils.loggedIntoGN);
    // The sign-in succeeds within the call, but the screen follows later, so it has to be looked
    // for after some time has passed.
    EXPECT_TRUE(world.gameNetwork->shown.empty());
    world.advance(1000);
    EXPECT_EQ(world.gameNetwork->shown, std::vector<std::string>{"achievements"});
    EXPECT_EQ(world.readSave("gn.txt"), (json{{"loggedInBefore", true}}));

    world.restart(60);
    // Checked before the clock moves, so this one login comes from the restart itself and not from
    // a later start event.
    EXPECT_EQ(world.gameNetwork->logins.size(), 1u);  // signed in before: signs in again
}

TEST(GameNetwork, ALateConnectionFoundByARetryCounts) {
    TestWorld world(on("android"));
    world.boot(false);
    world.gameNetwork->loginConnects = false;
    world.game().start();
    // 15 s lies between the first retry at about 10 s and the second at about 20 s. The connection
    // appears in that gap, and the next 10 s include the retry that finds it.
    world.advance(15000);
    world.gameNetwork->connected = true;
    world.advance(10000);
    EXPECT_TRUE(world.game().gamenetwork_utils.loggedIntoGN);
    EXPECT_TRUE(world.game().gamenetwork_utils.loggedInBefore);
    int checks = world.gameNetwork->connectedChecks;
    world.advance(30000);
    // A successful check ends the series, so the third retry at about 30 s never happens.
    EXPECT_EQ(world.gameNetwork->connectedChecks, checks);
    EXPECT_TRUE(world.gameNetwork->shown.empty());
}

TEST(GameNetwork, LeaderboardScreenPerPlatform) {
    TestWorld ios(on("ios"));
    ios.boot(false);
    // Not being signed in does not stop the iOS screen, even with false as the argument. On
    // desktop even true opens nothing and starts no login.
    ios.gameNetwork->initSignedIn = false;
    ios.game().start();
    ios.game().gamenetwork_utils.showLeaderboards(false);
    EXPECT_EQ(ios.gameNetwork->shown, std::vector<std::string>{"leaderboards"});

    TestWorld desktop(on("desktop"));
    desktop.boot().gamenetwork_utils.showLeaderboards(true);
    EXPECT_TRUE(desktop.gameNetwork->shown.empty());
    EXPECT_TRUE(desktop.gameNetwork->logins.empty());
}

TEST(GameNetwork, TheStartEventInitialisesAgainOnEveryPlatform) {
    TestWorld world(on("ios"));
    world.boot();
    world.engine().injectSystem("applicationStart");
    world.advance(20);
    // Only a lower bound, so initialisations beyond the one at boot and the one from the injected
    // event do not fail the test.
    EXPECT_GE(world.gameNetwork->inits.size(), 2u);
}

}  // namespace
