/*
 * Checks how buttons turn touches into actions, sounds and looks, by injecting touch phases at
 * stage positions and moving a test clock by exact milliseconds. A touch-down gives the pressed
 * look and the click sound, and starts a long-press timer in a slot shared by all buttons. The
 * release cancels that timer and schedules the action for later, unless it comes too soon after
 * the last one. Most tests share a fixture that stamps each action with its time and can put a
 * recording rectangle beneath the buttons, to show which touches they let through.
 */
#include "kit/buttons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kit_world.h"

using engine::TouchEvent;
using Phase = engine::TouchEvent::Phase;

namespace {

class ButtonsTest : public ::testing::Test {
protected:
    // Declared first, so it outlives the button, which is released before the world it was made
    // in.
    kittest::KitWorld w;
    std::vector<int64_t> clicks;  // times the action ran
    std::vector<int64_t> longPresses;
    kit::ButtonPtr button;

    // For tests that call the factory directly, because they need another label, position or
    // action than make gives.
    kit::ButtonOptions inScene() {
        kit::ButtonOptions o;
        o.group = &w.eng().stage().scenes();
        return o;
    }
    // Places the button at (160, 240), the centre of the stage and the default target of down and
    // up. It overwrites any group in the given options, and its label "Go" is the name looked for
    // in console warnings.
    kit::ButtonPtr make(kit::ButtonOptions o = {}) {
        o.group = &w.eng().stage().scenes();
        auto b = w.buttons.newPlainText(
            "Go", [this]() { clicks.push_back(w.now()); }, o);
        b->x = 160;
        b->y = 240;
        return b;
    }
    void down(double x = 160, double y = 240) { w.touch(Phase::began, x, y); }
    void move(double x, double y) { w.touch(Phase::moved, x, y); }
    void up(double x = 160, double y = 240) { w.touch(Phase::ended, x, y); }
    // Counts over the whole test so far, as the log is not cleared between taps.
    size_t clicksPlayed() {
        size_t n = 0;
        for (const auto& f : w.te.audio().playedLog())
            if (f.find("_button_click.wav") != std::string::npos) ++n;
        return n;
    }
    // An object beneath the buttons that records what reaches it (a scrolling list).
    std::vector<Phase> beneath;
    // Inserted at index 0, the rectangle lies behind the buttons whether they are made before or
    // after it. It covers the full 320 x 480 stage, so any touch that a button does not take ends
    // up here.
    void addBeneath() {
        auto r = w.eng().display().newRect(nullptr, 160, 240, 320, 480);
        w.eng().stage().scenes().insert(0, r);
        r->addTouchListener([this](TouchEvent& ev) {
            beneath.push_back(ev.phase);
            return true;
        });
    }
};

TEST_F(ButtonsTest, AShortTapActs30msAfterTheRelease) {
    button = make();
    down();
    w.advance(20);
    up();
    const int64_t released = w.now();
    // Stops one millisecond before the action is due, so that this step and the next pin the delay
    // at exactly 30 ms.
    w.advance(29);
    EXPECT_TRUE(clicks.empty());
    w.advance(1);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], released + 30);
    EXPECT_FALSE(button->isPressedLook());
}

TEST_F(ButtonsTest, ALongerPressActsOnTheNextFrame) {
    // 0 stands for not having run, which is why the check right after the release compares with
    // it.
    uint64_t actedInFrame = 0;
    button = w.buttons.newPlainText(
        "Go", [&]() { actedInFrame = w.eng().frameNumber(); }, inScene());
    button->x = 160;
    button->y = 240;
    down();
    // Longer than a short tap but below the 500 ms of a long press, so the pressed look is still
    // on at the release.
    w.advance(300);
    up();
    const uint64_t releaseFrame = w.eng().frameNumber();
    EXPECT_EQ(actedInFrame, 0u);  // never inside the release itself
    EXPECT_TRUE(button->isPressedLook());
    w.advance(17);  // one frame
    EXPECT_EQ(actedInFrame, releaseFrame + 1);
}

TEST_F(ButtonsTest, ASecondReleaseWithinTheThresholdIsTooSoon) {
    button = make();
    down();
    w.advance(20);
    up();
    // With the first press at 0, its release is at 20 and its action at 50. The second release
    // comes at 170, which is 120 ms after the action and under the 200 ms threshold.
    w.advance(130);
    down();
    w.advance(20);
    up();  // 150 ms after the first release
    w.advance(500);
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_EQ(w.consoleCount("Warning: tooSoon for button Go"), 1u);
    EXPECT_EQ(clicksPlayed(), 2u);  // the click sounds on every touch-down, too soon or not
    // After the threshold a tap acts again.
    down();
    w.advance(20);
    up();
    w.advance(100);
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(ButtonsTest, TheDoubleTapThresholdCountsFromTheLastActionAndEndsAt200Ms) {
    // A release 199 ms after the button last acted is too soon; at 200 ms it acts.
    struct Case {
        int64_t gap;
        size_t clicks;
    };
    for (Case c : {Case{199, 1}, Case{200, 2}}) {
        const int64_t gap = c.gap;
        SCOPED_TRACE("release " + std::to_string(gap) + " ms after the action");
        // The button of the previous case sits at the same place and would compete for the
        // touches. In the first case there is none yet.
        if (button) button->removeSelf();
        clicks.clear();
        button = make();
        down();
        up();
        // Lets the action run at exactly this moment, so the gap that follows is counted from the
        // action and not from the release. The next press and release share one instant, which
        // puts that release exactly 199 or 200 ms after it.
        w.advance(kit::Buttons::kShortPressWaitMs);
        ASSERT_EQ(clicks.size(), 1u);
        w.advance(gap);
        down();
        up();
        w.advance(100);
        EXPECT_EQ(clicks.size(), c.clicks);
    }
}

// Builds the kit by hand on a fresh engine, so the tap falls close to the start of the run. If the
// time of the last action simply began as 0, a tap at 40 ms would look only 40 ms late and be
// refused as too soon.
TEST(Buttons, TheFirstPressOfARunIsNeverTooSoon) {
    engine::TestEngine te;
    kit::PlatformFlags flags;
    kit::Skin skin;
    // The order of these objects follows their dependencies: each takes references to ones built
    // above it, which must outlive it.
    kit::Fonts fonts(te.engine(), flags);
    kit::Screen screen(te.engine(), flags);
    kit::Saver saver(te.engine());
    kittest::TestGameSounds gameSounds;
    kittest::TestEventLog events;
    kit::Sounds sounds(te.engine(), saver, flags, gameSounds, events);
    kit::Buttons buttons(te.engine(), sounds, fonts, skin, screen);
    int clicks = 0;
    kit::ButtonOptions o;
    o.group = &te.engine().stage().scenes();
    auto b = buttons.newPlainText(
        "Start", [&] { ++clicks; }, o);
    b->x = 160;
    b->y = 240;
    te.advance(40);  // well inside the first double-tap window of the run
    te.tapAt(160, 240);
    te.advance(50);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(te.engine().console().contains("tooSoon"));
}

TEST_F(ButtonsTest, HoldingWithALongPressActionRunsItOnceAt500msAndTheReleaseNothing) {
    kit::ButtonOptions o;
    o.fnLongPress = [this]() { longPresses.push_back(w.now()); };
    button = make(o);
    down();
    const int64_t began = w.now();
    // Goes past the 500 ms mark with the finger still down, so the release comes after the long
    // press has run and must not click as well.
    w.advance(600);
    up();
    w.advance(200);
    ASSERT_EQ(longPresses.size(), 1u);
    EXPECT_EQ(longPresses[0], began + 500);
    EXPECT_TRUE(clicks.empty());
    // 0 means that no long-press timer is waiting: the slot is emptied when the timer fires.
    EXPECT_EQ(w.buttons.longPressSlot(), 0u);
}

TEST_F(ButtonsTest, HoldingWithoutALongPressActionEndsThePressedLookButStillClicks) {
    button = make();
    down();
    // 499 and then 2 more milliseconds lie on either side of the 500 ms mark, where the pressed
    // look ends even though there is no long-press action.
    w.advance(499);
    EXPECT_TRUE(button->isPressedLook());
    w.advance(2);
    EXPECT_FALSE(button->isPressedLook());
    w.advance(1500);
    up();
    w.advance(20);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(ButtonsTest, AReleaseBeforeTheLongPressPreventsIt) {
    kit::ButtonOptions o;
    o.fnLongPress = [this]() { longPresses.push_back(w.now()); };
    button = make(o);
    down();
    w.advance(100);
    up();
    // Passes well beyond 500 ms after the press, when a timer that had not been cancelled would
    // have fired.
    w.advance(1000);
    EXPECT_TRUE(longPresses.empty());
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(ButtonsTest, SlidingOffAnOrdinaryButtonStillClicks) {
    addBeneath();
    button = make();
    down();
    // Far outside the button. Without abortIfDragged, leaving it does not cancel the press.
    move(10, 10);
    w.advance(100);
    up(10, 10);
    w.advance(20);
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_TRUE(beneath.empty());  // the button kept the touch through its focus
}

TEST_F(ButtonsTest, ADraggedAbortIfDraggedButtonRunsNothingAndLetsTheListMove) {
    addBeneath();
    kit::ButtonOptions o;
    o.abortIfDragged = true;
    button = make(o);
    // The threshold is asked of the kit, so the movements below scale with it. The assertion keeps
    // it above 5, which also makes the small movement in the next test fall under it.
    const double t = w.buttons.dragThreshold();
    ASSERT_GT(t, 5);
    down();
    move(160, 240 + t * 0.5);  // under the threshold: still pressed
    EXPECT_TRUE(button->isPressedLook());
    EXPECT_TRUE(beneath.empty());
    move(160, 240 + t);  // at the threshold: aborted, the list takes the movement
    EXPECT_FALSE(button->isPressedLook());
    // The list gets the movement without a began phase, since the button had taken the touch-down;
    // whatever lies beneath such a button must cope with that.
    EXPECT_EQ(beneath, std::vector<Phase>{Phase::moved});
    w.advance(50);
    up(160, 240 + t);
    w.advance(100);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(beneath.back(), Phase::ended);
}

TEST_F(ButtonsTest, AnAbortIfDraggedButtonMovedLessThanTheThresholdClicks) {
    kit::ButtonOptions o;
    o.abortIfDragged = true;
    button = make(o);
    down();
    // 2 units each way is a distance of about 2.8, below the threshold.
    move(162, 242);
    w.advance(80);
    up(162, 242);
    w.advance(20);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(ButtonsTest, DisableButtonsLetsTouchesThroughSilently) {
    addBeneath();
    button = make();
    w.buttons.disableButtons();
    down();
    w.advance(50);
    up();
    w.advance(100);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(clicksPlayed(), 0u);
    // The disabled button takes neither phase, so both reach the rectangle, and the touch-down
    // makes no click sound.
    EXPECT_EQ(beneath, (std::vector<Phase>{Phase::began, Phase::ended}));
    EXPECT_EQ(button->alpha, 1);  // the look does not change
    w.buttons.enableButtons();
    down();
    w.advance(50);
    up();
    w.advance(20);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(ButtonsTest, SetParamDisabledDimsAndRestoresInPlace) {
    addBeneath();
    button = make();
    // Moved off the default position before the change, so a button that was put back elsewhere on
    // being disabled or enabled would be noticed.
    button->x = 100;
    button->y = 300;
    button->setParam("disabled", true);
    EXPECT_DOUBLE_EQ(button->alpha, 0.2);
    down(100, 300);
    up(100, 300);
    w.advance(100);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(beneath.size(), 2u);
    button->setParam("disabled", false);
    EXPECT_DOUBLE_EQ(button->alpha, 1);
    EXPECT_EQ(button->x, 100);
    EXPECT_EQ(button->y, 300);
    down(100, 300);
    w.advance(60);
    up(100, 300);
    w.advance(20);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(ButtonsTest, QuietButtonsMakeNoSoundAndTheSoundSwitchSilencesAll) {
    kit::ButtonOptions o;
    o.quiet = true;
    button = make(o);
    down();
    up();
    // Leaves time for the action 30 ms after the release and then for the 200 ms threshold, so the
    // next tap cannot be refused as too soon.
    w.advance(300);
    EXPECT_EQ(clicksPlayed(), 0u);
    EXPECT_EQ(clicks.size(), 1u);

    button->removeSelf();
    button = make();
    w.sounds.toggleSoundSetting();  // off
    down();
    up();
    w.advance(300);
    EXPECT_EQ(clicksPlayed(), 0u);
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(ButtonsTest, AButtonWithoutAnActionIsAPicture) {
    addBeneath();
    auto pic = w.buttons.newPlainText("Label", nullptr, inScene());
    pic->x = 160;
    pic->y = 240;
    // With no action there is no listener at all, so both phases pass to the rectangle beneath.
    EXPECT_FALSE(pic->hasTouchListeners());
    down();
    up();
    EXPECT_EQ(beneath.size(), 2u);
    EXPECT_EQ(clicksPlayed(), 0u);
    EXPECT_FALSE(pic->isPressedLook());
}

TEST_F(ButtonsTest, AnActionMayRemoveItsOwnButton) {
    kit::ButtonPtr self;
    self = w.buttons.newPlainText(
        "Close",
        [&self, this]() {
            clicks.push_back(w.now());
            self->removeSelf();
            // Drops the test's reference while the action is still running. The kit must therefore
            // not count on its caller keeping the button alive until the action returns.
            self.reset();
        },
        inScene());
    self->x = 160;
    self->y = 100;
    down(160, 100);
    up(160, 100);
    w.advance(100);
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_FALSE(self);
}

TEST_F(ButtonsTest, TextButtonLayout) {
    button = make();
    auto label = button->labelObject();
    auto frame = button->frameObject();
    ASSERT_TRUE(label && frame);
    EXPECT_EQ(label->font(), "Gill Sans MT Condensed");  // the skin's default font
    EXPECT_EQ(label->size(), 24);
    // The frame leaves 24 units on each side of the label, and 8 above and below it.
    EXPECT_NEAR(frame->width(), label->width() + 48, 1e-9);
    EXPECT_NEAR(frame->height(), label->height() + 16, 1e-9);
    EXPECT_EQ(frame->strokeWidth, 2);
    EXPECT_EQ(frame->cornerRadius, 12);
    EXPECT_EQ(frame->fill, kit::Colors::button_orange.value);
    EXPECT_EQ(button->indexOf(frame.get()), 0);  // behind the label
    // The button's position is its centre.
    engine::Bounds b = frame->contentBounds();
    EXPECT_NEAR((b.xMin + b.xMax) / 2, 160, 1e-9);
    EXPECT_NEAR((b.yMin + b.yMax) / 2, 240, 1e-9);

    down();
    // The pressed colours are set by the touch-down itself, before any time passes, and the normal
    // ones are back once the action has run.
    EXPECT_EQ(label->color, kit::Colors::darkgray.value);
    EXPECT_EQ(frame->fill, kit::Colors::gray.value);
    EXPECT_EQ(frame->stroke, kit::Colors::darkgray.value);
    up();
    w.advance(100);
    EXPECT_EQ(label->color, kit::Colors::white.value);
    EXPECT_EQ(frame->fill, kit::Colors::button_orange.value);

    kit::ButtonOptions o;
    o.fontSize = 30;
    o.fixedWidth = 200;
    o.frameless = true;
    auto f = make(o);
    EXPECT_EQ(f->frameObject()->width(), 200);
    // The border follows the font size: the 24 of the first button gives 24 / 12 = 2, while 30 /
    // 12 = 2.5 becomes 3.
    EXPECT_EQ(f->frameObject()->strokeWidth, 3);  // 30 / 12 rounded up
    // Practically invisible, but the frame is still there at its full width and goes on catching
    // touches.
    EXPECT_DOUBLE_EQ(f->frameObject()->alpha, 0.005);
}

TEST_F(ButtonsTest, AFramelessButtonStillCatchesTouchesOnItsFrame) {
    kit::ButtonOptions o;
    o.frameless = true;
    // Centred on 160, the frame reaches from 60 to 260, so the touch at 250 lies 10 units inside
    // its right edge.
    o.fixedWidth = 200;
    button = make(o);
    // Well outside the label, inside the invisible frame.
    down(160 + 90, 240);
    up(160 + 90, 240);
    w.advance(100);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(ButtonsTest, ImageButtons) {
    kit::ButtonOptions o;
    o.fixedWidth = 60;
    o.fixedHeight = 40;
    o.text = "Label";
    o.group = &w.eng().stage().scenes();
    auto b = w.buttons.newGraphical(
        "images/sound_on_pimsel_120.png", [this]() { clicks.push_back(w.now()); }, o);
    b->x = 160;
    b->y = 240;
    auto img = b->imageObject();
    ASSERT_TRUE(img);
    EXPECT_TRUE(img->loaded());
    EXPECT_EQ(img->width(), 60);
    EXPECT_EQ(img->height(), 40);
    EXPECT_FALSE(b->frameObject());
    EXPECT_LT(b->indexOf(img.get()), b->indexOf(b->labelObject().get()));  // the label stays visible on the picture
    down();
    // An image button has no frame to recolour, so the pressed look is a gray tint on the picture,
    // and white restores its own colours.
    EXPECT_EQ(img->tint, kit::Colors::gray.value);
    up();
    w.advance(100);
    EXPECT_EQ(img->tint, kit::Colors::white.value);
    EXPECT_EQ(clicks.size(), 1u);

    b->setParam("file", "images/sound_off_pimsel_120.png");
    // Asks the button for its picture again, because img was fetched before the change and need
    // not be the current one.
    EXPECT_EQ(b->imageObject()->file(), "images/sound_off_pimsel_120.png");
    EXPECT_EQ(b->imageObject()->width(), 60);
    EXPECT_EQ(b->x, 160);

    // An image button without a label names none when too soon.
    kit::ButtonOptions po = inScene();
    po.fixedWidth = 60;
    po.fixedHeight = 40;
    auto plain = w.buttons.newGraphical(
        "images/sound_on_pimsel_120.png", [this]() { clicks.push_back(w.now()); }, po);
    plain->x = 60;
    plain->y = 60;
    EXPECT_FALSE(plain->labelObject());
    down(60, 60);
    up(60, 60);
    w.advance(50);
    // The first action ran 30 ms after its release, so this second tap, 50 ms after that release,
    // comes 20 ms after the action and is refused.
    down(60, 60);
    up(60, 60);
    w.advance(50);
    EXPECT_TRUE(w.consoleHas("Warning: tooSoon for button "));
}

TEST_F(ButtonsTest, TheLongPressSlotIsSharedAndAReleaseCancelsWhateverIsInIt) {
    kit::ButtonOptions o;
    o.fnLongPress = [this]() { longPresses.push_back(w.now()); };
    button = make(o);
    kit::ButtonOptions oo = inScene();
    oo.fnLongPress = [this]() { longPresses.push_back(-1); };
    auto other = w.buttons.newPlainText(
        "Other", [this]() { clicks.push_back(-1); }, oo);
    // Away from the first button, so each finger lands on one button only.
    other->x = 160;
    other->y = 100;
    // Second finger on the other button: its timer replaces the first in the slot.
    w.eng().injectTouch(Phase::began, 160, 240, 1);
    w.advance(100);
    w.eng().injectTouch(Phase::began, 160, 100, 2);
    // Taken while the second finger is down, so this is the other button's timer; the first
    // button's was replaced at 100 ms.
    const engine::TimerId second = w.buttons.longPressSlot();
    EXPECT_NE(second, 0u);
    // Releasing the first button cancels the timer in the slot: the other's long press.
    w.eng().injectTouch(Phase::ended, 160, 240, 1);
    // Passes the marks of both presses, 500 ms for the first and 600 ms for the second, yet
    // neither long press runs. The one click comes from the first button; the second finger is not
    // lifted, so the other button adds none.
    w.advance(1000);
    EXPECT_FALSE(w.eng().timers().isPending(second));
    EXPECT_TRUE(longPresses.empty());
    EXPECT_EQ(clicks.size(), 1u);
}

}  // namespace
