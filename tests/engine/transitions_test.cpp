// Transitions on the virtual clock: values at chosen times, delay, easing, completion,
// cancelling, and objects that go away mid-way.
#include "engine/transitions.h"

#include <gtest/gtest.h>

#include "support/test_engine.h"

namespace engine {
namespace {

// Checks how transitions move an object's properties while the virtual clock is stepped by hand.
// The tests start tweens on rectangles with to() or from(), advance the clock by chosen amounts
// and compare the values reached. Time moves only through those advance calls, so mid-way values
// can be worked out exactly. Completion callbacks count or flag the ends, and activeCount() shows
// whether anything is still running.
class TransitionsTest : public ::testing::Test {
protected:
    TestEngine te;
    Transitions& tr() { return te.engine().transitions(); }
    std::shared_ptr<Rect> box() { return te.engine().display().newRect(&te.engine().stage().scenes(), 0, 0, 10, 10); }
};

TEST_F(TransitionsTest, LinearValuesAtChosenTimesAndOneCompletion) {
    auto r = box();
    int completions = 0;
    TweenParams p;
    p.x = 100;
    p.alpha = 0;
    p.time = 1000;
    p.onComplete = [&] { ++completions; };
    TransitionId id = tr().to(r, p);
    te.advance(250);
    EXPECT_NEAR(r->x, 25, 1e-9);
    EXPECT_NEAR(r->alpha, 0.75, 1e-9);
    // 250 + 749 = 999 ms, one short of the end: x is 100 * 0.999 = 99.9, and the completion must
    // not have run yet.
    te.advance(749);
    EXPECT_NEAR(r->x, 99.9, 1e-9);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(tr().isRunning(id));
    te.advance(1);
    EXPECT_EQ(r->x, 100);
    EXPECT_EQ(r->alpha, 0);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tr().isRunning(id));
    te.advance(1000);
    EXPECT_EQ(completions, 1);
}

TEST_F(TransitionsTest, DelayWaitsAndStartValueIsReadWhenTheDelayEnds) {
    auto r = box();
    bool started = false;
    TweenParams p;
    p.x = 100;
    p.time = 500;
    p.delay = 500;
    p.onStart = [&] { started = true; };
    tr().to(r, p);
    te.advance(250);
    r->x = 20;  // moved by someone else during the delay
    te.advance(249);
    EXPECT_FALSE(started);
    EXPECT_EQ(r->x, 20);
    // The tween runs from 500 to 1000 ms, so half of it is done: 20 + 0.5 * 80 = 60. With the
    // start read in to(), x would be 50.
    te.advance(251);  // 750: half way from 20 to 100
    EXPECT_TRUE(started);
    EXPECT_NEAR(r->x, 60, 1e-9);
}

TEST_F(TransitionsTest, EasingShapesTheValueButTheEndIsExact) {
    auto r = box();
    TweenParams p;
    p.y = 200;
    p.xScale = 3;
    p.time = 400;
    p.easing = easing::outBack;
    tr().to(r, p);
    te.advance(200);
    // y starts at 0, so the eased fraction times 200 is the whole value.
    EXPECT_NEAR(r->y, 200 * easing::outBack(0.5), 1e-9);
    EXPECT_GT(r->y, 200);  // overshoot
    te.advance(200);
    EXPECT_EQ(r->y, 200);
    EXPECT_EQ(r->xScale, 3);
}

TEST_F(TransitionsTest, FromJumpsToTheGivenValuesAndReturns) {
    auto r = box();
    r->rotation = 90;
    TweenParams p;
    p.rotation = 0;
    p.time = 100;
    tr().from(r, p);
    // No time has passed: from() itself sets the given value, and the 90 held before becomes the
    // target.
    EXPECT_EQ(r->rotation, 0);
    te.advance(50);
    EXPECT_NEAR(r->rotation, 45, 1e-9);
    te.advance(50);
    EXPECT_EQ(r->rotation, 90);
}

TEST_F(TransitionsTest, CancelFromItsOwnCompletionIsHarmless) {
    auto r = box();
    TransitionId id = 0;
    int completions = 0;
    TweenParams p;
    p.x = 50;
    p.time = 100;
    // id is captured by reference because to() returns it only after taking this callback; when
    // the completion runs, it holds the real id.
    p.onComplete = [&] {
        ++completions;
        tr().cancel(id);
        tr().cancel(id);
        // and a new one started from the completion runs normally
        TweenParams back;
        back.x = 0;
        back.time = 100;
        tr().to(r, back);
    };
    id = tr().to(r, p);
    te.advance(100);
    EXPECT_EQ(completions, 1);
    // The one left is the tween started at 100 ms, running from 50 back to 0.
    EXPECT_EQ(tr().activeCount(), 1u);
    te.advance(100);
    EXPECT_EQ(r->x, 0);
    EXPECT_EQ(tr().activeCount(), 0u);
}

TEST_F(TransitionsTest, CancelledTransitionStopsWhereItIs) {
    auto r = box();
    TweenParams p;
    p.x = 100;
    p.time = 1000;
    bool completed = false;
    p.onComplete = [&] { completed = true; };
    TransitionId id = tr().to(r, p);
    te.advance(500);
    tr().cancel(id);
    te.advance(1000);
    EXPECT_NEAR(r->x, 50, 1e-9);
    EXPECT_FALSE(completed);
}

TEST_F(TransitionsTest, RemovedOrDestroyedObjectEndsItsTransitionsSilently) {
    auto removed = box();
    auto dropped = std::make_shared<Rect>(10, 10);  // held by this test alone
    bool completed = false;
    TweenParams p;
    p.x = 100;
    p.time = 500;
    p.onComplete = [&] { completed = true; };
    tr().to(removed, p);
    tr().to(dropped, p);
    te.advance(100);
    removed->removeSelf();
    dropped.reset();
    te.advance(1000);
    EXPECT_FALSE(completed);
    EXPECT_EQ(tr().activeCount(), 0u);
    // The local pointer keeps the removed object readable; x stayed at 100 * 100 / 500 = 20.
    EXPECT_NEAR(removed->x, 20, 1e-9);
}

TEST_F(TransitionsTest, CancelAllOfOneObjectLeavesOthersRunning) {
    auto a = box(), b = box();
    TweenParams p;
    p.x = 100;
    p.time = 100;
    tr().to(a, p);
    p.y = 100;
    tr().to(a, p);
    tr().to(b, p);
    // Both tweens on a drive x, so either one left running would carry it to 100.
    tr().cancelAllOf(a.get());
    te.advance(100);
    EXPECT_EQ(a->x, 0);
    EXPECT_EQ(b->x, 100);
}

}  // namespace
}  // namespace engine
