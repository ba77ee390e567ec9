// Touch dispatch on the stage: top-down until handled, groups after their children,
// per-touch focus, layers that take every touch.
#include "engine/stage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using Phase = TouchEvent::Phase;

// Sends touches through Stage::dispatchTouch into small trees of rectangles and groups, and tells
// from the lines the listeners append, and from the returned flag, who heard each touch. A
// listener's result steers the path: true ends the dispatch, false lets it go on to what lies
// below. Objects in overlay() are asked before those in scenes(), and within a group the later
// child comes first. The tests about focus add a second path, in which a touch id is tied to one
// object and its events skip the hit test.
class StageTest : public ::testing::Test {
protected:
    Stage stage;
    std::vector<std::string> log;

    // A rectangle whose listener logs "name:phase" and reports `handles`.
    std::shared_ptr<Rect> button(Group& parent, const std::string& name, double x, double y, double w, double h,
                                 bool handles = true) {
        auto r = std::make_shared<Rect>(w, h);
        // x and y give the centre: a 40 by 40 rectangle at 60,60 covers 40 to 80, which is why a
        // touch at 55,55 hits it.
        r->x = x;
        r->y = y;
        r->name = name;
        // The parent group shares ownership, so a test may ignore the returned pointer and the
        // button stays on the stage.
        parent.insert(r);
        r->addTouchListener([this, name, handles](TouchEvent& ev) {
            log.push_back(name + ":" + phaseName(ev.phase));
            return handles;
        });
        return r;
    }

    // Returns whether the touch was taken. Calls that leave out id all belong to finger 1, so they
    // share its focus.
    bool touch(Phase p, double x, double y, int64_t id = 1) {
        TouchEvent ev;
        ev.phase = p;
        ev.x = x;
        ev.y = y;
        ev.id = id;
        return stage.dispatchTouch(ev);
    }
};

TEST_F(StageTest, TopmostFirstAndStopsWhenHandled) {
    button(stage.scenes(), "bottom", 100, 100, 50, 50);
    auto top = button(stage.overlay(), "top", 100, 100, 50, 50);
    EXPECT_TRUE(touch(Phase::began, 100, 100));
    EXPECT_EQ(log, (std::vector<std::string>{"top:began"}));

    log.clear();
    // The first listener reports the touch as handled, so it has to go before one that passes the
    // touch on can be tested.
    top->removeAllTouchListeners();
    top->addTouchListener([this](TouchEvent&) {
        log.push_back("top:passes");
        return false;
    });
    EXPECT_TRUE(touch(Phase::began, 100, 100));
    EXPECT_EQ(log, (std::vector<std::string>{"top:passes", "bottom:began"}));

    log.clear();
    EXPECT_FALSE(touch(Phase::began, 300, 300));  // nothing there
    EXPECT_TRUE(log.empty());
}

// Both buttons cover 55,55 and both decline, so the touch reaches the group last. "b" was inserted
// later and hears first until toFront() puts "a" above it.
TEST_F(StageTest, GroupHearsAfterItsChildrenAndStackingDecides) {
    auto g = std::make_shared<Group>();
    stage.scenes().insert(g);
    g->addTouchListener([this](TouchEvent&) {
        log.push_back("group");
        return true;
    });
    auto a = button(*g, "a", 50, 50, 40, 40, false);
    button(*g, "b", 60, 60, 40, 40, false);
    touch(Phase::began, 55, 55);
    EXPECT_EQ(log, (std::vector<std::string>{"b:began", "a:began", "group"}));
    log.clear();
    a->toFront();
    touch(Phase::began, 55, 55);
    EXPECT_EQ(log, (std::vector<std::string>{"a:began", "b:began", "group"}));
}

// Both buttons would log and handle the touch if they were asked, so an empty log means that
// neither was. isHitTestable lifts the bar for zero alpha, while the invisible button at the same
// spot still hears nothing.
TEST_F(StageTest, HiddenAndTransparentObjectsGetNoTouchUnlessHitTestable) {
    auto hidden = button(stage.scenes(), "hidden", 10, 10, 20, 20);
    hidden->isVisible = false;
    auto clear = button(stage.scenes(), "clear", 10, 10, 20, 20);
    clear->alpha = 0;
    touch(Phase::began, 10, 10);
    EXPECT_TRUE(log.empty());
    clear->isHitTestable = true;
    touch(Phase::began, 10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"clear:began"}));
    log.clear();
    // Hiding a group hides its children from touches too.
    auto g = std::make_shared<Group>();
    stage.overlay().insert(g);
    button(*g, "inGroup", 200, 200, 20, 20);
    g->isVisible = false;
    touch(Phase::began, 200, 200);
    EXPECT_TRUE(log.empty());
}

TEST_F(StageTest, FocusFollowsAFingerDraggedOffItsObject) {
    auto a = std::make_shared<Rect>(40, 40);
    a->x = 50;
    a->y = 50;
    stage.scenes().insert(a);
    std::vector<std::string> seen;
    a->addTouchListener([&](TouchEvent& ev) {
        seen.push_back(std::string(phaseName(ev.phase)) + "@" + std::to_string(int(ev.x)) + "," +
                       std::to_string(int(ev.xStart)));
        // Focus is taken for this touch id while began is being delivered, so it covers the events
        // that follow.
        if (ev.phase == Phase::began) stage.setFocus(ev.target, ev.id);
        return true;
    });
    button(stage.scenes(), "other", 200, 50, 40, 40);

    touch(Phase::began, 50, 50);
    // The rectangle ends at x 70, so only the focus can bring this event to it. xStart stays at
    // 50, where the touch began.
    touch(Phase::moved, 200, 50);  // over "other" now
    touch(Phase::ended, 200, 50);
    EXPECT_EQ(seen, (std::vector<std::string>{"began@50,50", "moved@200,50", "ended@200,50"}));
    EXPECT_TRUE(log.empty());
    // The listener never gives the focus up; the stage drops it after delivering ended.
    EXPECT_EQ(stage.focusOf(1), nullptr);  // released when the touch ended

    // The next touch is hit-tested again.
    touch(Phase::began, 200, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"other:began"}));
}

TEST_F(StageTest, FocusIsPerTouchId) {
    auto a = std::make_shared<Rect>(40, 40);
    a->x = 50;
    a->y = 50;
    stage.scenes().insert(a);
    int aEvents = 0;
    a->addTouchListener([&](TouchEvent& ev) {
        ++aEvents;
        if (ev.phase == Phase::began) stage.setFocus(ev.target, ev.id);
        return true;
    });
    button(stage.scenes(), "other", 200, 50, 40, 40);
    touch(Phase::began, 50, 50, 1);
    touch(Phase::began, 200, 50, 2);  // a second finger is not captured
    touch(Phase::moved, 200, 50, 1);
    // The two events are began and moved of finger 1. The second finger is hit-tested as usual and
    // goes to "other".
    EXPECT_EQ(aEvents, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"other:began"}));
}

TEST_F(StageTest, FocusOnARemovedObjectFallsBackToHitTesting) {
    auto a = button(stage.scenes(), "a", 50, 50, 40, 40);
    button(stage.scenes(), "under", 200, 50, 40, 40);
    stage.setFocus(a.get(), 1);
    // The local pointer keeps the object alive, so the stage has to notice that it has left the
    // tree, not merely that it was destroyed. The move then goes to "under", which never had a
    // began.
    a->removeSelf();
    touch(Phase::moved, 200, 50);
    EXPECT_EQ(log, (std::vector<std::string>{"under:moved"}));
}

TEST_F(StageTest, DimmingLayerTakesEveryTouchBelowThePanel) {
    button(stage.scenes(), "sceneButton", 40, 40, 30, 30);
    auto dim = std::make_shared<Rect>(1, 1);  // tiny, but takes touches anywhere
    dim->takesAllTouches = true;
    stage.overlay().insert(dim);
    // Inserted after the layer, the panel button lies above it and is asked first.
    button(stage.overlay(), "panelButton", 160, 240, 60, 30);

    EXPECT_TRUE(touch(Phase::began, 40, 40));
    EXPECT_TRUE(log.empty());  // blocked, though the layer has no listener
    EXPECT_TRUE(touch(Phase::began, 160, 240));
    EXPECT_EQ(log, (std::vector<std::string>{"panelButton:began"}));

    log.clear();
    dim->removeSelf();
    touch(Phase::began, 40, 40);
    EXPECT_EQ(log, (std::vector<std::string>{"sceneButton:began"}));
}

// The removed rectangle would have logged and handled the touch, so a false result and an empty
// log show that its turn was dropped. The test still holds a pointer to it, so being alive is not
// enough to be called: a dispatch that gathers its targets beforehand must check each again before
// its turn.
TEST_F(StageTest, ListenerThatRemovesTheObjectBelowStopsItsTurn) {
    std::shared_ptr<Rect> below = button(stage.scenes(), "below", 50, 50, 40, 40);
    auto top = std::make_shared<Rect>(40, 40);
    top->x = 50;
    top->y = 50;
    stage.overlay().insert(top);
    top->addTouchListener([&](TouchEvent&) {
        below->removeSelf();
        return false;
    });
    EXPECT_FALSE(touch(Phase::began, 50, 50));
    EXPECT_TRUE(log.empty());
}

TEST_F(StageTest, FindTopmostSearchesFromTheTopAndSkipsWhatIsNotShown) {
    auto a = button(stage.scenes(), "same", 0, 0, 1, 1);
    auto b = button(stage.overlay(), "same", 0, 0, 1, 1);
    // The search goes by this predicate and not by position, so the size and place of the buttons
    // don't matter.
    auto byName = [](const DisplayObject& o) { return o.name == "same"; };
    EXPECT_EQ(stage.findTopmost(byName), b.get());
    b->alpha = 0;
    EXPECT_EQ(stage.findTopmost(byName), a.get());
    // Hiding the group is enough to rule out "a", whose own flag stays visible.
    stage.scenes().isVisible = false;
    EXPECT_EQ(stage.findTopmost(byName), nullptr);
}

}  // namespace
}  // namespace engine
