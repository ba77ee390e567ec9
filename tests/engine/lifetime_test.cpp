// The lifetime rule: what an object owns never runs after it has gone, and runs as usual
// while it lives, whichever way the callback comes back (timer, transition, HTTP, alert).
#include "engine/lifetime.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "support/test_engine.h"

namespace engine {
namespace {

// Stands for a module or a popup: it asks for callbacks and may go before they come back.
struct Asker {
    std::string heard;
    Lifetime lifetime;
};

class LifetimeTest : public ::testing::Test {
protected:
    TestEngine te;
    Engine& engine() { return te.engine(); }
};

TEST_F(LifetimeTest, TimersOfAGoneOwnerAreCancelledThoseOfALiveOneFire) {
    auto gone = std::make_unique<Asker>();
    Asker live;
    int goneTicks = 0;
    const TimerId once = engine().timers().after(
        100, [&] { gone->heard += "once"; }, gone->lifetime.owner());
    const TimerId repeating = engine().timers().performWithDelay(
        50, [&](const TimerEvent&) { ++goneTicks; }, 0, gone->lifetime.owner());
    engine().timers().after(
        100, [&] { live.heard += "once"; }, live.lifetime.owner());
    te.advance(60);
    EXPECT_EQ(goneTicks, 1);
    gone.reset();
    // Gone at once: not pending, nothing left on the clock, and the repeat stops.
    EXPECT_FALSE(engine().timers().isPending(once));
    EXPECT_FALSE(engine().timers().isPending(repeating));
    EXPECT_EQ(engine().timers().pendingCount(), 1u);
    te.advance(1000);
    EXPECT_EQ(goneTicks, 1);
    EXPECT_EQ(live.heard, "once");
    EXPECT_EQ(engine().timers().pendingCount(), 0u);
}

TEST_F(LifetimeTest, RenewDropsWhatWasOwnedBeforeAndOwnsWhatComesAfter) {
    // A screen shown again: steps asked for by the earlier visit must not act on this one.
    Asker screen;
    engine().timers().after(
        100, [&] { screen.heard += "first "; }, screen.lifetime.owner());
    auto reply = screen.lifetime.bind([&](int n) { screen.heard += "reply" + std::to_string(n) + " "; });
    screen.lifetime.renew();
    engine().timers().after(
        100, [&] { screen.heard += "second "; }, screen.lifetime.owner());
    reply(1);
    te.advance(200);
    screen.lifetime.bind([&](int n) { screen.heard += "reply" + std::to_string(n) + " "; })(2);
    EXPECT_EQ(screen.heard, "second reply2 ");
    EXPECT_FALSE(screen.lifetime.ended());
    screen.lifetime.end();
    EXPECT_TRUE(screen.lifetime.ended());
    EXPECT_FALSE(screen.lifetime.owner().alive());
    // A bound callback with a result gives the default once its owner has gone.
    auto handled = screen.lifetime.bind([] { return true; });
    EXPECT_FALSE(handled());
    EXPECT_TRUE(Owner().alive());
}

TEST_F(LifetimeTest, AnOwnedTransitionEndsWhereItIsWithoutItsCallbacks) {
    auto popup = std::make_unique<Asker>();
    Asker live;
    auto a = engine().display().newRect(&engine().stage().scenes(), 0, 0, 10, 10);
    auto b = engine().display().newRect(&engine().stage().scenes(), 0, 0, 10, 10);
    TweenParams pa;
    pa.x = 100;
    pa.time = 200;
    pa.onComplete = [&] { popup->heard += "done"; };
    pa.owner = popup->lifetime.owner();
    const TransitionId ta = engine().transitions().to(a, pa);
    TweenParams pb;
    pb.x = 100;
    pb.time = 200;
    pb.delay = 150;
    pb.onStart = [&] { live.heard += "start "; };
    pb.onComplete = [&] { live.heard += "done"; };
    pb.owner = live.lifetime.owner();
    engine().transitions().to(b, pb);
    te.advance(100);
    const double stoppedAt = a->x;
    EXPECT_GT(stoppedAt, 0);
    popup.reset();
    EXPECT_FALSE(engine().transitions().isRunning(ta));
    te.advance(400);
    EXPECT_EQ(a->x, stoppedAt);
    EXPECT_EQ(b->x, 100);
    EXPECT_EQ(live.heard, "start done");
}

TEST_F(LifetimeTest, HttpCompletionsAndAlertAnswersOfAGoneOwnerAreDropped) {
    te.http().respond("127.0.0.1/a", 200, "a", 100);
    auto gone = std::make_unique<Asker>();
    Asker live;
    std::string goneHeard;
    HttpRequest req;
    req.url = "http://127.0.0.1/a";
    engine().http().request(req, gone->lifetime.bind([&](HttpResponse& r) { goneHeard += "http:" + r.body + " "; }));
    engine().http().request(req, live.lifetime.bind([&](HttpResponse& r) { live.heard += "http:" + r.body + " "; }));
    const AlertId first = engine().native().showAlert(
        "Gone", "", {"OK"}, gone->lifetime.bind([&](int i) { goneHeard += "alert" + std::to_string(i); }));
    gone.reset();
    te.advance(200);
    engine().native().cancelAlert(first);
    engine().native().showAlert("Live", "", {"OK"},
                                live.lifetime.bind([&](int i) { live.heard += "alert" + std::to_string(i); }));
    ASSERT_TRUE(te.tap("OK"));
    EXPECT_EQ(goneHeard, "");
    EXPECT_EQ(live.heard, "http:a alert1");
}

}  // namespace
}  // namespace engine
