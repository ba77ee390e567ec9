// The display tree: transforms, hit testing, bounds, stacking, removal, text layout.
#include "engine/display.h"

#include <gtest/gtest.h>

#include "support/test_engine.h"

namespace engine {
namespace {

// Builds small trees of groups and rectangles and compares positions, hits, bounds and ownership
// with values worked out by hand; the text tests measure with a test engine's fonts instead. An
// object's x and y place its anchor, the centre by default, in its parent's space, and transforms
// compose from the object up through its ancestors. Rotation is in degrees, clockwise on a screen
// whose y grows downwards. Parents share ownership of their children, so a test that checks
// lifetime must first let go of its own pointers.
std::shared_ptr<Rect> rectAt(Group& parent, double x, double y, double w, double h) {
    auto r = std::make_shared<Rect>(w, h);
    r->x = x;
    r->y = y;
    parent.insert(r);
    return r;
}

// Uneven scale on the group combined with a rotated child makes the total transform shear, so it
// can't be undone by just negating an angle and inverting two scales; the full matrix inverse is
// exercised.
TEST(Affine, InverseUndoesACombinedTransform) {
    auto g = std::make_shared<Group>();
    g->x = 30;
    g->y = -12;
    g->rotation = 37;
    g->xScale = 2;
    g->yScale = 0.5;
    auto r = rectAt(*g, 5, 7, 40, 20);
    r->rotation = -80;
    r->xScale = 1.5;
    Affine m = r->localToContentTransform();
    Point p = m.apply(13, 4);
    Point back = m.inverse().apply(p.x, p.y);
    EXPECT_NEAR(back.x, 13, 1e-9);
    EXPECT_NEAR(back.y, 4, 1e-9);
}

// One row of the hit table: anchor as a fraction of the size, scale, rotation in degrees, and the
// probed point in content coordinates. With the centre anchor the unscaled box covers x 50 to 150
// and y 90 to 110, so 51 hits and 49 misses; with anchor (1, 1) it covers 0 to 100 and 80 to 100.
struct HitCase {
    const char* what;
    double anchorX, anchorY, xScale, yScale, rotation;
    double px, py;
    bool hit;
};

// A 100 x 20 rectangle placed at (100, 100).
const HitCase kHits[] = {
    {"centre anchor, inside left edge", 0.5, 0.5, 1, 1, 0, 51, 100, true},
    {"centre anchor, past left edge", 0.5, 0.5, 1, 1, 0, 49, 100, false},
    {"top-left anchor, box to the lower right", 0, 0, 1, 1, 0, 195, 118, true},
    {"top-left anchor, nothing above-left", 0, 0, 1, 1, 0, 95, 95, false},
    {"bottom-right anchor", 1, 1, 1, 1, 0, 5, 85, true},
    {"scaled 2x wide reaches further", 0.5, 0.5, 2, 1, 0, 1, 100, true},
    {"scaled 0.5 tall is thinner", 0.5, 0.5, 1, 0.5, 0, 100, 107, false},
    {"rotated 90: now tall", 0.5, 0.5, 1, 1, 90, 100, 145, true},
    {"rotated 90: no longer wide", 0.5, 0.5, 1, 1, 90, 140, 100, false},
    {"rotated 90 about top-left anchor: hangs down-left", 0, 0, 1, 1, 90, 90, 150, true},
    {"rotated 90 about top-left anchor: not to the right", 0, 0, 1, 1, 90, 150, 105, false},
    {"rotated 45: corner region misses", 0.5, 0.5, 1, 1, 45, 140, 100, false},
    {"rotated 45: along the diagonal hits", 0.5, 0.5, 1, 1, 45, 130, 130, true},
};

// For the 45 degree rows, the offset (40, 0) becomes about 28 along and 28 across the bar, beyond
// its half height of 10, and misses. The offset (30, 30) becomes about 42 along and 0 across,
// within the half width of 50, and hits.
TEST(HitTest, ThroughAnchorScaleAndRotation) {
    for (const auto& c : kHits) {
        Group root;
        auto r = std::make_shared<Rect>(100, 20);
        root.insert(r);
        r->x = 100;
        r->y = 100;
        r->anchorX = c.anchorX;
        r->anchorY = c.anchorY;
        r->xScale = c.xScale;
        r->yScale = c.yScale;
        r->rotation = c.rotation;
        EXPECT_EQ(r->hitTest(c.px, c.py), c.hit) << c.what;
    }
}

TEST(HitTest, NestedGroupsComposeParentFirst) {
    auto outer = std::make_shared<Group>();
    outer->x = 10;
    outer->y = 20;
    outer->rotation = 90;  // clockwise: the group's +x points down the screen
    auto inner = std::make_shared<Group>();
    inner->xScale = 2;
    inner->yScale = 2;
    outer->insert(inner);
    auto r = rectAt(*inner, 25, 0, 10, 10);
    // Centre: (25, 0) scaled to (50, 0), rotated to (0, 50), moved to (10, 70).
    Point c = r->localToContent(5, 5);
    EXPECT_NEAR(c.x, 10, 1e-9);
    EXPECT_NEAR(c.y, 70, 1e-9);
    EXPECT_TRUE(r->hitTest(10, 70));
    EXPECT_TRUE(r->hitTest(19, 79));  // a 20 x 20 box on screen
    EXPECT_FALSE(r->hitTest(21, 70));
    EXPECT_TRUE(outer->hitTest(10, 70));
    EXPECT_FALSE(outer->hitTest(60, 20));  // where the child would be without the rotation
}

// A zero scale has no inverse, so a point cannot be mapped back into the box; the answer must be a
// miss, not the result of a division by zero.
TEST(HitTest, ZeroScaleHitsNothing) {
    Group root;
    auto r = rectAt(root, 0, 0, 10, 10);
    r->xScale = 0;
    EXPECT_FALSE(r->hitTest(0, 0));
    EXPECT_FALSE(r->hitTest(1e6, 1e6));
}

TEST(Bounds, RotatedBoxAndGroupUnion) {
    Group root;
    auto sq = rectAt(root, 50, 50, 10, 10);
    // Half the diagonal of a 10 x 10 square is 5 times the root of 2, about 7.07, so the box grows
    // to roughly 42.93 to 57.07.
    sq->rotation = 45;
    Bounds b = sq->contentBounds();
    EXPECT_NEAR(b.xMin, 50 - 5 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(b.yMax, 50 + 5 * std::sqrt(2.0), 1e-9);

    auto g = std::make_shared<Group>();
    g->x = 100;
    root.insert(g);
    rectAt(*g, 0, 0, 10, 10);
    rectAt(*g, 40, 20, 20, 10);
    auto hidden = rectAt(*g, 500, 500, 10, 10);
    hidden->isVisible = false;
    // The visible children cover x 95 to 105 and 130 to 150, and y -5 to 5 and 15 to 25, which
    // joins to 95..150 by -5..25. Counting the hidden one would push xMax to 605.
    Bounds gb = g->contentBounds();
    EXPECT_DOUBLE_EQ(gb.xMin, 95);
    EXPECT_DOUBLE_EQ(gb.xMax, 150);
    EXPECT_DOUBLE_EQ(gb.yMin, -5);
    EXPECT_DOUBLE_EQ(gb.yMax, 25);
    EXPECT_DOUBLE_EQ(g->width(), 55);
}

TEST(Tree, EffectiveAlphaAndVisibilityFollowAncestors) {
    auto outer = std::make_shared<Group>();
    auto inner = std::make_shared<Group>();
    outer->insert(inner);
    auto r = rectAt(*inner, 0, 0, 1, 1);
    outer->alpha = 0.5;
    inner->alpha = 0.4;
    r->alpha = 0.5;
    // Alphas multiply down the tree: 0.5 * 0.4 * 0.5 = 0.1.
    EXPECT_DOUBLE_EQ(r->effectiveAlpha(), 0.1);
    EXPECT_TRUE(r->effectivelyVisible());
    outer->isVisible = false;
    EXPECT_FALSE(r->effectivelyVisible());
}

TEST(Tree, StackingOrderInsertFrontBack) {
    Group g;
    auto a = rectAt(g, 0, 0, 1, 1), b = rectAt(g, 0, 0, 1, 1), c = rectAt(g, 0, 0, 1, 1);
    auto d = std::make_shared<Rect>(1, 1);
    // Indexes start at 0 and the last child is in front. The order goes from a b c to a d b c,
    // then d b c a after toFront, then c d b a after toBack.
    g.insert(1, d);
    EXPECT_EQ(g.indexOf(d.get()), 1);
    a->toFront();
    EXPECT_EQ(g.indexOf(a.get()), 3);
    c->toBack();
    EXPECT_EQ(g.indexOf(c.get()), 0);
    EXPECT_EQ(g.indexOf(b.get()), 2);
    // Inserting an object that has a parent moves it.
    Group other;
    other.insert(b);
    EXPECT_EQ(g.numChildren(), 3u);
    EXPECT_EQ(b->parent(), &other);
    // A group cannot be put inside itself or its descendants.
    auto top = std::make_shared<Group>();
    auto sub = std::make_shared<Group>();
    top->insert(sub);
    // The insert is refused quietly and leaves both groups unchanged; a cycle would make a walk up
    // the parents endless.
    sub->insert(top);
    EXPECT_EQ(top->parent(), nullptr);
    EXPECT_EQ(sub->numChildren(), 0u);
}

TEST(Tree, RemoveSelfTakesChildrenAndIsSafeTwice) {
    Group root;
    auto g = std::make_shared<Group>();
    root.insert(g);
    auto child = rectAt(*g, 0, 0, 5, 5);
    child->addTouchListener([](TouchEvent&) { return true; });
    std::weak_ptr<Group> weak = g;
    g->removeSelf();
    g->removeSelf();
    EXPECT_EQ(root.numChildren(), 0u);
    EXPECT_TRUE(child->isRemoved());
    EXPECT_FALSE(child->hasTouchListeners());
    EXPECT_FALSE(child->effectivelyVisible());
    // Drops the test's own reference. The child is still held, so the group expiring also shows
    // that a child does not keep its former parent alive.
    g.reset();
    EXPECT_TRUE(weak.expired());  // the tree no longer holds it
}

TEST(Tree, ObjectRemovingItselfFromItsOwnListenerStaysValid) {
    Group root;
    std::weak_ptr<Rect> weak;
    {
        auto r = rectAt(root, 0, 0, 10, 10);
        weak = r;
        // The listener reads ev.target, which the test does not set, so dispatchTouch has to fill
        // it in before calling.
        r->addTouchListener([](TouchEvent& ev) {
            ev.target->removeSelf();
            return true;
        });
    }
    TouchEvent ev;
    auto r = weak.lock();
    ASSERT_TRUE(r);
    // The raw pointer adds no ownership, so dispatchTouch itself must keep the object alive until
    // it returns, and release it then for the weak pointer to expire.
    Rect* raw = r.get();
    r.reset();
    // Only the tree holds it now; the listener removes it mid-dispatch.
    EXPECT_TRUE(raw->dispatchTouch(ev));
    EXPECT_TRUE(weak.expired());
}

// Checks properties instead of exact breaks, which depend on font metrics: lines fit the width,
// and joining them with spaces gives back the words in order.
TEST(Text, WrapsOnTheRealFontsSoEveryLineFits) {
    TestEngine te;
    auto& m = te.engine().backend().textMeasurer();
    const std::string words = "Which of these three statements about this person is the lie";
    auto lines = m.wrap("", 16, words, 120);
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    for (const auto& l : lines) {
        EXPECT_LE(m.lineWidth("", 16, l), 120) << l;
        joined += (joined.empty() ? "" : " ") + l;
    }
    EXPECT_EQ(joined, words);
    // A word wider than the line stands alone; newlines always break.
    auto narrow = m.wrap("", 16, "a Supercalifragilistic b\nc", 40);
    EXPECT_EQ(narrow, (std::vector<std::string>{"a", "Supercalifragilistic", "b", "c"}));
    // Width 0 turns wrapping off, leaving newlines as the only breaks.
    EXPECT_EQ(m.wrap("", 16, "one\ntwo", 0), (std::vector<std::string>{"one", "two"}));
}

TEST(Text, SizeFollowsTheLayout) {
    TestEngine te;
    auto t = te.engine().display().newText(nullptr, "short", 0, 0, "", 20);
    double oneLine = t->height();
    EXPECT_GT(t->width(), 0);
    EXPECT_DOUBLE_EQ(oneLine, t->lineHeight());
    t->setText("two\nlines");
    EXPECT_DOUBLE_EQ(t->height(), 2 * t->lineHeight());
    // The last argument is the wrap width. A wrapped text reports that width, 50, even where its
    // longest line is shorter, while its height follows the line count.
    auto wrapped = te.engine().display().newText(nullptr, "a b c d e f g h i j k l m n o p", 0, 0, "", 20, 50);
    EXPECT_DOUBLE_EQ(wrapped->width(), 50);
    EXPECT_DOUBLE_EQ(wrapped->height(), double(wrapped->lines().size()) * wrapped->lineHeight());
}

}  // namespace
}  // namespace engine
