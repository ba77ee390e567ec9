// Timers on the virtual clock: due order, ties, boundaries, cancelling, repeats.
#include "engine/timers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/test_engine.h"

namespace engine {
namespace {

class TimersTest : public ::testing::Test {
protected:
    TestEngine te;
    Timers& timers() { return te.engine().timers(); }
    int64_t now() { return te.engine().nowMs(); }
};

TEST_F(TimersTest, FiresAtItsDueTimeNotAMillisecondBefore) {
    int64_t firedAt = -1;
    timers().after(1000, [&] { firedAt = now(); });
    te.advance(999);
    EXPECT_EQ(firedAt, -1);
    EXPECT_EQ(now(), 999);
    te.advance(1);
    EXPECT_EQ(firedAt, 1000);
}

TEST_F(TimersTest, CallbackReadsTheDueTimeEvenBetweenFrames) {
    // 10 ms and 25 ms fall between frames (16.7 ms apart); each callback sees its own time,
    // and after the frame the clock reads the frame's time again.
    std::vector<int64_t> seen;
    timers().after(10, [&] { seen.push_back(now()); });
    timers().after(25, [&] { seen.push_back(now()); });
    te.advance(40);
    EXPECT_EQ(seen, (std::vector<int64_t>{10, 25}));
    EXPECT_EQ(now(), 40);
}

TEST_F(TimersTest, DueOrderThenRegistrationOrderForTies) {
    std::string order;
    timers().after(300, [&] { order += "late "; });
    timers().after(100, [&] { order += "a "; });
    timers().after(100, [&] { order += "b "; });
    timers().after(50, [&] { order += "early "; });
    timers().after(100, [&] { order += "c "; });
    te.advance(1000);
    EXPECT_EQ(order, "early a b c late ");
}

TEST_F(TimersTest, ChainedDelaysAddUpExactly) {
    int64_t secondAt = -1;
    timers().after(100, [&] { timers().after(1000, [&] { secondAt = now(); }); });
    te.advance(1099);
    EXPECT_EQ(secondAt, -1);
    te.advance(1);
    EXPECT_EQ(secondAt, 1100);
}

TEST_F(TimersTest, TimerCancelledFromAnotherTimersCallbackNeverFires) {
    std::string order;
    TimerId tied = 0, later = 0;
    timers().after(100, [&] {
        order += "first ";
        timers().cancel(tied);
        timers().cancel(later);
    });
    tied = timers().after(100, [&] { order += "tied "; });
    later = timers().after(200, [&] { order += "later "; });
    timers().after(200, [&] { order += "kept "; });
    te.advance(500);
    EXPECT_EQ(order, "first kept ");
    EXPECT_FALSE(timers().isPending(tied));
    EXPECT_EQ(timers().pendingCount(), 0u);
}

TEST_F(TimersTest, ZeroDelayTimerFiresOnTheNextFrame) {
    Engine& e = te.engine();
    uint64_t registeredIn = 0, firedIn = 0;
    int64_t firedAt = -1;
    // Registered from inside a frame (a timer callback): not in that frame, in the next.
    int64_t askingFrameAt = -1;
    timers().after(20, [&] {
        registeredIn = e.frameNumber();
        askingFrameAt = int64_t(std::llround(double(e.frameNumber()) * 1000.0 / 60.0));
        timers().after(0, [&] {
            firedIn = e.frameNumber();
            firedAt = now();
        });
    });
    te.advance(100);
    EXPECT_EQ(firedIn, registeredIn + 1);
    // It had to wait a frame: it reads the time of the frame that asked for it (33), not its
    // nominal due time (20), so the clock never runs backwards across frames.
    EXPECT_EQ(askingFrameAt, 33);
    EXPECT_EQ(firedAt, askingFrameAt);

    // Registered between frames (a driver command): the next frame, even one of no time.
    bool fired = false;
    uint64_t before = e.frameNumber();
    timers().after(0, [&] { fired = true; });
    te.advance(0);
    EXPECT_TRUE(fired);
    EXPECT_EQ(e.frameNumber(), before + 1);
}

TEST_F(TimersTest, RepeatingTimersFireTheirCountAtEvenSpacing) {
    std::vector<std::pair<int, int64_t>> fired;
    timers().performWithDelay(
        100,
        [&](const TimerEvent& ev) {
            fired.push_back({ev.count, now()});
        },
        3);
    te.advance(1000);
    EXPECT_EQ(fired, (std::vector<std::pair<int, int64_t>>{{1, 100}, {2, 200}, {3, 300}}));
    EXPECT_EQ(timers().pendingCount(), 0u);
}

TEST_F(TimersTest, EndlessRepeatStopsWhenItCancelsItself) {
    int count = 0;
    timers().performWithDelay(
        250,
        [&](const TimerEvent& ev) {
            count = ev.count;
            if (ev.count == 4) timers().cancel(ev.id);
        },
        0);
    te.advance(5000);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(timers().pendingCount(), 0u);
}

TEST_F(TimersTest, RepeatFasterThanTheFrameRateStillFiresAtEveryDueTime) {
    std::vector<int64_t> at;
    timers().performWithDelay(
        5, [&](const TimerEvent&) { at.push_back(now()); }, 4);
    te.advance(17);
    EXPECT_EQ(at, (std::vector<int64_t>{5, 10, 15}));
    te.advance(17);
    EXPECT_EQ(at.back(), 20);
}

TEST_F(TimersTest, CancellingTwiceOrAfterFiringIsHarmless) {
    int fired = 0;
    TimerId done = timers().after(10, [&] { ++fired; });
    TimerId pending = timers().after(10000, [&] { ++fired; });
    te.advance(20);
    EXPECT_EQ(fired, 1);
    timers().cancel(done);  // already finished
    timers().cancel(pending);
    timers().cancel(pending);  // already cancelled
    timers().cancel(0);
    timers().cancel(123456);  // never existed
    EXPECT_EQ(timers().pendingCount(), 0u);
    te.advance(20000);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimersTest, NextDueIsTheEarliestPendingTimer) {
    EXPECT_EQ(timers().nextDueMs(), -1);
    timers().after(300, [] {});
    TimerId early = timers().after(120, [] {});
    EXPECT_EQ(timers().nextDueMs(), 120);
    timers().cancel(early);
    EXPECT_EQ(timers().nextDueMs(), 300);
}

}  // namespace
}  // namespace engine
