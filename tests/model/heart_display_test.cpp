// Lives: the start value, regeneration from the stored anchor (also across restarts and a
// clock set back), the earning rules, and the heart widget.
#include <gtest/gtest.h>

#include "test_world.h"

using nlohmann::json;
using quibbly::HeartWidgetOptions;
using quibbly::testing::TestWorld;

namespace {

constexpr int64_t E = 1767225600;  // the wall clock at the start of a TestWorld

// The tests call boot() first: hd is null until then, and afterwards it points into the game that
// world booted.
struct Lives : ::testing::Test {
    TestWorld world;
    quibbly::HeartDisplay* hd = nullptr;
    // A null argument, the default, writes no save and so stands for a first run. A given save has
    // to be on disk before world.boot(), because starting up takes the lives and the anchor from
    // it.
    void boot(const json& saved = json()) {
        if (!saved.is_null()) world.writeSave("heart_display.txt", saved);
        hd = &world.boot().heart_display;
        world.advance(17);  // the deferred step
    }
    // Advances to just after the timer firing at the given engine time (ms).
    void advanceTo(int64_t ms) { world.advance(ms - world.engine().nowMs()); }
};

TEST_F(Lives, AFirstRunStartsWithTheBasicMaximum) {
    boot();
    EXPECT_EQ(hd->getLives(), 10);
    EXPECT_EQ(world.readSave("heart_display.txt"), (json{{"lives", 10}, {"livesTimerAnchor", 0}}));
}

// The period is 1200 s. The 1000 ms firing sets the anchor to E + 1. At 1201000 ms exactly 1200 s
// have passed and the count is still 8; at 1202000 ms it is 1201 s and a life returns. As 9 is
// still below the maximum, the next period starts from E + 1202.
TEST_F(Lives, ALostLifeComesBackOneSecondAfterAFullPeriod) {
    boot();
    hd->subtractLife();
    EXPECT_EQ(hd->getLives(), 9);
    advanceTo(1000);
    EXPECT_EQ(hd->getLivesTimerAnchor(), E + 1);
    hd->subtractLife();  // a second loss does not move the anchor
    advanceTo(1201000);
    EXPECT_EQ(hd->getLives(), 8);
    EXPECT_EQ(hd->getLivesTimerAnchor(), E + 1);
    advanceTo(1202000);
    EXPECT_EQ(hd->getLives(), 9);
    EXPECT_EQ(hd->getLivesTimerAnchor(), E + 1202);
    EXPECT_EQ((*world.readSave("heart_display.txt"))["lives"], 9);
}

// 3000 s hold two whole periods and 600 s more. The two give the lives; the 600 s are lost, as the
// anchor moves to the current time and not to E - 599. If the rest were kept, the third life would
// already be there at 1201000 ms.
TEST_F(Lives, ARestartFiftyMinutesLaterCatchesUpAndDropsTheRest) {
    boot(json{{"lives", 0}, {"livesTimerAnchor", E - 2999}});
    advanceTo(1000);  // 3000 s after the anchor
    EXPECT_EQ(hd->getLives(), 2);
    EXPECT_EQ(hd->getLivesTimerAnchor(), E + 1);
    advanceTo(1201000);
    EXPECT_EQ(hd->getLives(), 2);
    advanceTo(1202000);
    EXPECT_EQ(hd->getLives(), 3);
}

// The same 3000 s would be worth two lives, but from 9 only one fits below the maximum. The anchor
// is checked one firing later, when it has gone back to 0, the value for no running period.
TEST_F(Lives, CatchingUpStopsAtTheMaximumAndTheCountdownShowsFull) {
    boot(json{{"lives", 9}, {"livesTimerAnchor", E - 2999}});
    auto widget = hd->newWidget(world.engine().stage().scenes(), HeartWidgetOptions{nullptr, true, false});
    advanceTo(1000);
    EXPECT_EQ(hd->getLives(), 10);
    advanceTo(2000);
    EXPECT_EQ(hd->getLivesTimerAnchor(), 0);
    advanceTo(3000);  // the widget's own second
    EXPECT_EQ(widget->countdownText()->text(), "Full");
    EXPECT_EQ(widget->getLivesAmountDisplayed(), 10);
}

TEST_F(Lives, EarnedLivesMayExceedTheMaximumUnlessTheServerSaysNo) {
    boot();
    hd->addLives(1);
    EXPECT_EQ(hd->getLives(), 11);
    advanceTo(5000);
    // Above the maximum no period runs either. The anchor stays 0 at 11 and at 10 lives, and is
    // set only at the first firing that finds 9.
    EXPECT_EQ(hd->getLivesTimerAnchor(), 0);
    hd->subtractLife();
    advanceTo(6000);
    EXPECT_EQ(hd->getLives(), 10);
    EXPECT_EQ(hd->getLivesTimerAnchor(), 0);  // no period at the maximum
    hd->subtractLife();
    advanceTo(7000);
    EXPECT_EQ(hd->getLivesTimerAnchor(), E + 7);

    world.game().settings.t["lives_allow_earn_above_max"] = false;
    // The count was 9, so it is put back to 10 first; otherwise addLives would reach 10 without
    // meeting the limit.
    hd->setLives(10);
    hd->addLives(1);
    EXPECT_EQ(hd->getLives(), 10);
    hd->setLives(25);  // setLives has no limit
    EXPECT_EQ(hd->getLives(), 25);
}

TEST_F(Lives, AClockSetBackAddsNothingUntilAPeriodHasPassedSinceTheAnchor) {
    boot();
    hd->subtractLife();
    advanceTo(1000);
    ASSERT_EQ(hd->getLivesTimerAnchor(), E + 1);
    world.clock().shiftEpoch(-3600);
    // After the shift the clock is behind the anchor, and the anchor must stay where it is. Had it
    // been moved to the earlier time, a life would have come back about 1200 s later, well before
    // this point.
    advanceTo(4000 * 1000);  // the wall clock now reads E + 400
    EXPECT_EQ(hd->getLives(), 9);
    // The wall clock reads E + 1202, which is 1201 s after the untouched anchor.
    advanceTo((3600 + 1202) * 1000);
    EXPECT_EQ(hd->getLives(), 10);
}

TEST_F(Lives, ABadPeriodFromTheServerFallsBackToTheDefault) {
    boot();
    for (const json& v : {json(0), json(-5), json("soon"), json(nullptr)}) {
        world.game().settings.t["lives_rengeration_timer"] = v;
        EXPECT_EQ(hd->periodSeconds(), 1200) << v.dump();
    }
    // The setting counts minutes and may be a fraction, so 0.5 gives 30 seconds.
    world.game().settings.t["lives_rengeration_timer"] = 0.5;
    EXPECT_EQ(hd->periodSeconds(), 30);
}

TEST_F(Lives, CountdownTexts) {
    boot();
    auto widget = hd->newWidget(world.engine().stage().scenes(), HeartWidgetOptions{nullptr, true, true});
    EXPECT_EQ(widget->countdownText()->text(), "Full");
    struct Case {
        int64_t remaining;
        const char* text;
    };
    for (const Case c : {Case{65, "01:05"}, Case{600, "10:00"}, Case{1200, "20:00"}, Case{0, "00:00"}}) {
        // The anchor is placed so that c.remaining seconds of the 1200 are left: for 65 it lies
        // 1135 s back and the text is 01:05. Lives stay at 10 here, so the anchor decides between
        // digits and "Full". No engine time may pass in the loop, since a firing at full lives
        // would clear the anchor.
        hd->savedData.livesTimerAnchor = world.engine().epochSeconds() - (1200 - c.remaining);
        widget->updateTimerDisplay();
        EXPECT_EQ(widget->countdownText()->text(), c.text);
    }
    hd->savedData.livesTimerAnchor = world.engine().epochSeconds() - 1300;  // overdue: unchanged
    widget->updateTimerDisplay();
    EXPECT_EQ(widget->countdownText()->text(), "00:00");
}

TEST_F(Lives, LosingTheLastLifeLeavesZeroAndStillShakesAndFlies) {
    boot(json{{"lives", 0}, {"livesTimerAnchor", E}});
    auto& parent = world.engine().stage().scenes();
    auto widget = hd->newWidget(parent, {});
    widget->x = 100;
    widget->y = 50;
    // Counted after newWidget, so the one extra child expected below is the flying one, found at
    // the end of the child list.
    size_t children = parent.numChildren();
    hd->subtractLife(widget.get(), true);
    EXPECT_EQ(hd->getLives(), 0);
    EXPECT_EQ(widget->getLivesAmountDisplayed(), 0);
    ASSERT_EQ(parent.numChildren(), children + 1);
    auto flying = parent.child(parent.numChildren() - 1);
    world.advance(60);
    EXPECT_GT(widget->x, 100);  // shaking
    world.advance(1000);
    EXPECT_TRUE(flying->isRemoved());
    EXPECT_EQ(parent.numChildren(), children);
    // The shake has to end exactly where it began, or repeated losses would make the widget drift.
    EXPECT_DOUBLE_EQ(widget->x, 100);
}

TEST_F(Lives, PulseGrowsAndShrinksThroughTheStash) {
    boot();
    auto widget = hd->newWidget(world.engine().stage().scenes(), {});
    hd->addLives(1, widget.get(), true);
    EXPECT_EQ(widget->countText()->text(), "11");
    // Both transitions are in the stash before any time has passed, so the shrink is set up
    // together with the growth and not at its end. The scale is near 1.5 after 200 ms and back
    // near 1.0 after 620 ms.
    ASSERT_TRUE(world.game().utils.transitionStash.count("hd grow"));
    ASSERT_TRUE(world.game().utils.transitionStash.count("hd shrink"));
    world.advance(200);
    EXPECT_NEAR(widget->xScale, 1.5, 0.01);
    world.advance(420);
    EXPECT_NEAR(widget->xScale, 1.0, 0.01);
}

TEST_F(Lives, TheWidgetTakesTouchesOnlyWithACallback) {
    boot();
    int taps = 0;
    auto& scene = world.engine().stage().scenes();
    auto touchy = hd->newWidget(scene, HeartWidgetOptions{[&] { ++taps; }, false, false});
    touchy->x = 100;
    touchy->y = 100;
    world.testEngine().tapAt(100, 100);
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(world.testEngine().audio().playedLog().empty());

    auto passive = hd->newWidget(scene, {});
    EXPECT_FALSE(passive->hasTouchListeners());
    // A second tap at the same spot shows that the callback goes away with the widget.
    touchy->destroy();
    EXPECT_TRUE(touchy->isRemoved());
    world.testEngine().tapAt(100, 100);
    EXPECT_EQ(taps, 1);
}

}  // namespace
