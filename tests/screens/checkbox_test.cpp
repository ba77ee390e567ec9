// The check/cross toggle: its two pictures, linked opposites, and what a touch does.
#include <gtest/gtest.h>

#include "screens_world.h"

namespace quibbly::testing {
namespace {

// Builds checkboxes through the game's own factory on a group in the stage overlay, after a boot
// to the title scene, and checks their pictures, state and callbacks. Taps and raw touches go
// through the engine, so the hit order of objects matters as it does in play. Linked boxes are set
// up either by a call in each direction after creation or by an option at creation.
class CheckboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.bootToTitle();
        layer = w.engine().display().newGroup(&w.engine().stage().overlay());
    }
    // The two kinds stand 200 units apart, far more than their width of 44, so a tap on one cannot
    // land on the other. The counter must outlive the box, because the callback keeps the pointer.
    std::shared_ptr<Checkbox> make(int type, bool state, int* calls = nullptr) {
        CheckboxOptions o;
        o.type = type;
        o.state = state;
        if (calls) o.touchCallback = [calls](Checkbox&) { ++*calls; };
        auto box = w.game().checkbox.newCheckbox(layer.get(), o);
        box->x = type == Checkbox::TYPE_CHECK ? 60 : 260;
        box->y = 200;
        return box;
    }
    // Declared before the layer, so it is destroyed after it: members go in reverse order, and the
    // group is released while its engine still exists.
    ScreensWorld w;
    std::shared_ptr<engine::Group> layer;
};

TEST_F(CheckboxTest, ExactlyOneOfItsTwoPicturesShows) {
    auto check = make(Checkbox::TYPE_CHECK, false);
    auto cross = make(Checkbox::TYPE_X, true);
    EXPECT_EQ(check->onImage()->file(), "images/checkmark_selected_110.png");
    EXPECT_EQ(check->offImage()->file(), "images/checkmark_unselected_110.png");
    EXPECT_EQ(cross->onImage()->file(), "images/x_selected_110.png");
    EXPECT_EQ(cross->offImage()->file(), "images/x_unselected_110.png");
    EXPECT_DOUBLE_EQ(check->offImage()->alpha, 0.33);
    EXPECT_DOUBLE_EQ(check->onImage()->width(), 44) << "44 points square by default";
    EXPECT_FALSE(check->onImage()->isVisible);
    EXPECT_TRUE(check->offImage()->isVisible);
    EXPECT_TRUE(cross->onImage()->isVisible);
    EXPECT_FALSE(cross->offImage()->isVisible);
}

TEST_F(CheckboxTest, SwitchingOnSwitchesTheOppositeOffWithoutItsCallback) {
    int checkCalls = 0, crossCalls = 0;
    auto check = make(Checkbox::TYPE_CHECK, true, &checkCalls);
    auto cross = make(Checkbox::TYPE_X, false, &crossCalls);
    // Each link works in one direction only, so a pair needs both calls.
    check->setOppositeCheckbox(cross);
    cross->setOppositeCheckbox(check);

    w.tapObject(*cross);
    EXPECT_TRUE(cross->getState());
    EXPECT_FALSE(check->getState());
    EXPECT_EQ(crossCalls, 1);
    EXPECT_EQ(checkCalls, 0);

    // Switching off leaves the opposite alone: the row is unmarked.
    w.tapObject(*cross);
    EXPECT_FALSE(cross->getState());
    EXPECT_FALSE(check->getState());
    EXPECT_EQ(crossCalls, 2);
}

TEST_F(CheckboxTest, AnOppositeGivenAtCreationStartingOnSwitchesItOff) {
    auto check = make(Checkbox::TYPE_CHECK, true);
    CheckboxOptions o;
    o.type = Checkbox::TYPE_X;
    o.state = true;
    // Only the new box learns of its opposite here, and starting on is enough to switch that one
    // off.
    o.ocb = check;
    auto cross = w.game().checkbox.newCheckbox(layer.get(), o);
    EXPECT_TRUE(cross->getState());
    EXPECT_FALSE(check->getState());
}

TEST_F(CheckboxTest, ATouchDownClicksFlipsAndTakesTheTouch) {
    int calls = 0;
    auto check = make(Checkbox::TYPE_CHECK, false, &calls);
    int beneath = 0;
    auto under = w.engine().display().newRect(layer.get(), 60, 200, 100, 100);
    // The rectangle was added after the box and would lie on top, so it is moved to the back. Its
    // listener would take the touch, so a count of 0 shows that the box kept it.
    layer->moveToBack(under.get());
    under->addTouchListener([&](engine::TouchEvent&) {
        ++beneath;
        return true;
    });
    // Booting may already have played sounds, so the click is measured as one more entry than
    // before.
    const size_t played = w.world.testEngine().audio().playedLog().size();
    w.engine().injectTouch(engine::TouchEvent::Phase::began, 60, 200);
    EXPECT_TRUE(check->getState()) << "on touch-down";
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(w.world.testEngine().audio().playedLog().size(), played + 1);
    EXPECT_NE(w.world.testEngine().audio().playedLog().back().find("gentle_sweet_click"), std::string::npos);
    w.engine().injectTouch(engine::TouchEvent::Phase::ended, 60, 200);
    EXPECT_TRUE(check->getState()) << "the release changes nothing";
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(beneath, 0);
}

}  // namespace
}  // namespace quibbly::testing
