// Exceptions thrown by game code never leave an event handler: the handler ends, the frame
// and the other handlers go on.
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/test_engine.h"

namespace {

TEST(GuardedHandlers, ThrowingHandlersEndAloneAndTheFrameGoesOn) {
    engine::TestEngine te;
    auto& e = te.engine();
    int after = 0;
    e.timers().after(10, [] { throw std::runtime_error("timer"); });
    e.timers().after(10, [&] { ++after; });
    auto rect = e.display().newRect(&e.stage().scenes(), 160, 240, 100, 100);
    rect->addTouchListener([](engine::TouchEvent&) -> bool { throw std::logic_error("touch"); });
    engine::TweenParams tp;
    tp.x = 50;
    tp.time = 100;
    tp.onComplete = [] { throw 42; };
    e.transitions().to(rect, tp);
    e.input().addKeyListener([](const engine::KeyEvent&) -> bool { throw std::runtime_error("key"); });
    te.http().respond("example", 200, "{}");
    engine::HttpRequest req;
    req.url = "http://example.test/x";
    e.http().request(req, [](const engine::HttpResponse&) { throw std::runtime_error("reply"); });

    EXPECT_NO_THROW(te.advance(200));
    EXPECT_EQ(after, 1);
    EXPECT_DOUBLE_EQ(rect->x, 50);
    EXPECT_EQ(e.transitions().activeCount(), 0u);
    EXPECT_NO_THROW(te.tapAt(160, 240));
    EXPECT_TRUE(e.input().dispatchKey({"back", "down"}));  // a throwing listener took the key
    EXPECT_EQ(te.http().pendingCount(), 0u);
}

}  // namespace
