/*
 * Exercises the popup stack with small popups that record their own removal, and with the message
 * dialogs that newDialog builds. A popup is pushed with its view already on the overlay; pop()
 * takes off the newest, removes its view, calls onPopped and leaves a fading echo behind for a
 * moment. The fixture gives each test a fresh KitWorld. Its clock is virtual, so fades end and a
 * button's delayed action runs only when a test advances it.
 */
#include "kit/popups.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kit_world.h"

namespace {

// What one onPopped call saw. The values are copied during the call, since the stack and the
// display may have changed by the time a test looks.
struct Popped {
    std::string type;
    // The argument given to pop(), empty when there was none.
    std::optional<bool> flag;
    std::optional<std::string> topWhilePopped;
    bool viewRemovedWhilePopped = false;  // onPopped runs after the view left the display
};

// A minimal popup that writes a Popped record when it leaves the stack. The log belongs to the
// fixture, so the records can be read after the popup is gone.
class TestPopup : public kit::Popup {
public:
    TestPopup(kittest::KitWorld& w, std::string type, std::vector<Popped>& log)
        : m_w(w), m_type(std::move(type)), m_log(log) {
        // The popup puts its own view on the overlay; push() is called afterwards with the
        // finished object.
        group = w.eng().display().newGroup(&w.eng().stage().overlay());
        auto r = w.eng().display().newRect(group.get(), 160, 240, 100, 100);
        r->takesAllTouches = true;
    }
    std::optional<std::string> type() const override { return m_type; }
    // Pops whatever is on top, which need not be this popup, so call it only while this one is the
    // newest.
    void close() override { m_w.popups.pop(); }
    void onPopped(std::optional<bool> flag) override {
        m_log.push_back({m_type, flag, m_w.popups.getTypeOfTopPopup(), group->isRemoved()});
    }
    std::shared_ptr<engine::DisplayObject> view() const override { return group; }
    std::shared_ptr<engine::Group> group;

private:
    kittest::KitWorld& m_w;
    std::string m_type;
    std::vector<Popped>& m_log;
};

// Holds the world and the log of removals that the popups made by add() share.
class PopupsTest : public ::testing::Test {
protected:
    // After a pop only the fading echoes are left on the overlay, and they go within 150 ms.
    void expectOnlyClosingEchoes() {
        for (const auto& c : w.eng().stage().overlay().children()) EXPECT_EQ(c->name, "popup closing");
        // The extra 20 ms carries the clock past the end of the fade.
        w.advance(kit::Popups::kCloseMs + 20);
        EXPECT_EQ(w.eng().stage().overlay().numChildren(), 0u);
    }
    kittest::KitWorld w;
    std::vector<Popped> popped;
    // The returned pointer keeps the popup alive after its pop, so a test can still ask whether
    // its group was removed.
    std::shared_ptr<TestPopup> add(const std::string& type) {
        auto p = std::make_shared<TestPopup>(w, type, popped);
        w.popups.push(p);
        return p;
    }
    // Taps a text and lets the button's delayed action run.
    bool tap(const std::string& text) {
        // The result is taken before the clock moves, because the delayed action may remove the
        // text. It is false when no such text was found.
        bool found = w.te.tap(text);
        w.advance(100);
        return found;
    }
};

TEST_F(PopupsTest, PopRemovesTheNewestFirstAndTheOneBeneathIsOnTopDuringOnPopped) {
    auto first = add("popup_friends_menu");
    auto second = add("popup_ool");
    EXPECT_EQ(w.popups.numPopupsShowing(), 2);
    EXPECT_EQ(w.popups.getTypeOfTopPopup(), "popup_ool");
    EXPECT_EQ(w.popups.getTopPopup(), second);
    w.popups.pop();
    ASSERT_EQ(popped.size(), 1u);
    EXPECT_EQ(popped[0].type, "popup_ool");
    // The stack was already one shorter when onPopped ran, so the popup beneath was seen on top.
    EXPECT_EQ(popped[0].topWhilePopped, "popup_friends_menu");
    EXPECT_EQ(popped[0].flag, std::nullopt);
    EXPECT_TRUE(popped[0].viewRemovedWhilePopped) << "onPopped ran while its view was still shown";
    EXPECT_TRUE(second->group->isRemoved());
    EXPECT_FALSE(first->group->isRemoved());
    first->close();
    ASSERT_EQ(popped.size(), 2u);
    // With the last popup gone the stack was empty during its onPopped, hence no type.
    EXPECT_EQ(popped[1].topWhilePopped, std::nullopt);
    EXPECT_EQ(w.popups.getTopPopup(), nullptr);
    EXPECT_EQ(w.popups.getTypeOfTopPopup(), std::nullopt);
}

TEST_F(PopupsTest, PopOffAllPopsEveryPopupNewestFirstWithTheFlag) {
    add("a");
    add("b");
    add("c");
    w.popups.popOffAll(true);
    ASSERT_EQ(popped.size(), 3u);
    EXPECT_EQ(popped[0].type, "c");
    EXPECT_EQ(popped[1].type, "b");
    EXPECT_EQ(popped[2].type, "a");
    // The popups leave one at a time, not by clearing the stack at once: b was still on top while
    // c was told.
    EXPECT_EQ(popped[0].topWhilePopped, "b");
    for (const auto& p : popped) EXPECT_EQ(p.flag, true);
    EXPECT_EQ(w.popups.numPopupsShowing(), 0);
    expectOnlyClosingEchoes();
}

// The message spells out the flag, and a missing one prints as nil, so the three calls give three
// different texts.
TEST_F(PopupsTest, PopOnAnEmptyStackOnlySaysSo) {
    w.popups.pop();
    w.popups.pop(true);
    w.popups.pop(false);
    EXPECT_TRUE(w.consoleHas("popups.pop() called but #popupStack==0, usedHardwareBackButton=nil"));
    EXPECT_TRUE(w.consoleHas("popups.pop() called but #popupStack==0, usedHardwareBackButton=true"));
    EXPECT_TRUE(w.consoleHas("popups.pop() called but #popupStack==0, usedHardwareBackButton=false"));
    EXPECT_EQ(w.popups.numPopupsShowing(), 0);
}

TEST_F(PopupsTest, ATextOnlyDialogHasAFramelessOkThatClosesIt) {
    // The lambda is called on the spot, so the options can be filled in and passed as one
    // argument.
    auto d = w.popups.newDialog([] {
        kit::MessageDialogOptions o;
        o.text = "Saved your progress.";
        return o;
    }());
    EXPECT_EQ(w.popups.numPopupsShowing(), 1);
    ASSERT_TRUE(d->okButton);
    EXPECT_FALSE(d->cancelButton);
    EXPECT_FALSE(d->title);
    EXPECT_EQ(d->okButton->label(), "Ok");
    // The frame object still exists when the button is frameless; it is only made almost
    // invisible.
    EXPECT_DOUBLE_EQ(d->okButton->frameObject()->alpha, 0.005);
    EXPECT_EQ(d->okButton->fontSize, 18);
    EXPECT_DOUBLE_EQ(d->dim->alpha, 0.1);
    EXPECT_EQ(d->type(), std::nullopt);
    // The box takes the skin's look.
    EXPECT_EQ(d->bg->fill, kit::Colors::white.value);
    EXPECT_EQ(d->bg->stroke, kit::Colors::quibbly_purplishblue.value);
    EXPECT_EQ(d->bg->strokeWidth, 3);
    EXPECT_DOUBLE_EQ(d->bg->alpha, 0.9);
    // The skin's default font is slot 7, and with no platform flag set that slot holds this name.
    EXPECT_EQ(d->text->font(), "Gill Sans MT Condensed");

    ASSERT_TRUE(tap("Ok"));
    EXPECT_EQ(w.popups.numPopupsShowing(), 0);
    EXPECT_TRUE(d->dim->isRemoved());
    EXPECT_TRUE(d->group->isRemoved());
    EXPECT_FALSE(w.te.hasText("Saved your progress."));
}

TEST_F(PopupsTest, OkAndCancelSitEitherSideOfTheCentreAndCallTheirActions) {
    int ok = 0, cancel = 0;
    kit::MessageDialogOptions o;
    o.title = "Rate us?";
    o.text = "If you like the game, please rate it.";
    o.okText = "Yes";
    o.cancelText = "Later";
    o.okXOffset = 5;
    o.cancelXOffset = -3;
    o.okCallBackFn = [&] { ++ok; };
    o.cancelCallBackFn = [&] { ++cancel; };
    auto d = w.popups.newDialog(o);
    // The buttons start 60 units either side of the centre at 160 and then take their own offsets,
    // giving 225 and 97. A negative offset moves a button left.
    EXPECT_EQ(d->okButton->x, 160 + 60 + 5);
    EXPECT_EQ(d->cancelButton->x, 160 - 60 - 3);
    EXPECT_EQ(d->okButton->y, d->cancelButton->y);
    ASSERT_TRUE(tap("Later"));
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(w.popups.numPopupsShowing(), 0);

    auto d2 = w.popups.newDialog(o);
    ASSERT_TRUE(tap("Yes"));
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(w.popups.numPopupsShowing(), 0);
}

TEST_F(PopupsTest, TheBackKeyRemovesTheDialogWithoutItsActions) {
    int calls = 0;
    kit::MessageDialogOptions o;
    o.text = "Quit?";
    o.cancelText = "No";
    o.okCallBackFn = [&] { ++calls; };
    o.cancelCallBackFn = [&] { ++calls; };
    auto d = w.popups.newDialog(o);
    // The flag marks the hardware back button. This route goes straight through the stack and not
    // through a button, so neither callback may run.
    w.popups.pop(true);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(d->dim->isRemoved());
    expectOnlyClosingEchoes();
}

TEST_F(PopupsTest, APopupFadesInTakingTouchesAtOnceAndItsCloseEchoTakesNone) {
    int ok = 0;
    kit::MessageDialogOptions o;
    o.text = "Ready?";
    o.okCallBackFn = [&] { ++ok; };
    auto d = w.popups.newDialog(o);
    // No time has passed since newDialog, so this is the very start of the fade.
    EXPECT_LT(d->group->alpha, 0.5) << "opening";
    ASSERT_TRUE(tap("Ok")) << "a tap in the first frame reaches the dialog";
    EXPECT_EQ(ok, 1);

    auto e = w.popups.newDialog(o);
    w.advance(kit::Popups::kOpenMs + 20);
    EXPECT_DOUBLE_EQ(e->group->alpha, 1) << "open after 150 ms";
    int beneath = 0;
    // Covers the whole content area on the overlay. Returning true claims the touch, and counting
    // only the began phase makes one tap count once.
    auto under = w.eng().display().newRect(&w.eng().stage().overlay(), 160, 240, 320, 480);
    under->addTouchListener([&](engine::TouchEvent& ev) {
        if (ev.phase == engine::TouchEvent::Phase::began) ++beneath;
        return true;
    });
    // A new object lands on top of the overlay, so it has to be moved beneath the dialog and its
    // later echo.
    under->toBack();
    w.popups.pop();
    // The echo is on screen but takes no touches: the screen beneath gets the next tap.
    bool echo = false;
    // Makes sure the echo is still there when the tap lands; otherwise the count below would prove
    // nothing.
    for (const auto& c : w.eng().stage().overlay().children()) echo = echo || c->name == "popup closing";
    EXPECT_TRUE(echo);
    w.te.tapAt(160, 240);
    EXPECT_EQ(beneath, 1);
    w.advance(kit::Popups::kCloseMs + 20);
    // The rectangle stays on the overlay, so expectOnlyClosingEchoes(), which wants it empty,
    // cannot be used here.
    for (const auto& c : w.eng().stage().overlay().children()) EXPECT_NE(c->name, "popup closing");
}

// With dontPop the button still runs its action but leaves the stack alone, so whoever opened the
// dialog has to close it.
TEST_F(PopupsTest, DontPopKeepsTheDialogOpen) {
    int ok = 0;
    kit::MessageDialogOptions o;
    o.text = "Working...";
    o.dontPop = true;
    o.okCallBackFn = [&] { ++ok; };
    auto d = w.popups.newDialog(o);
    ASSERT_TRUE(tap("Ok"));
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(w.popups.numPopupsShowing(), 1);
    d->close();
    EXPECT_EQ(w.popups.numPopupsShowing(), 0);
    EXPECT_TRUE(d->dim->isRemoved());
}

TEST_F(PopupsTest, TheDialogIsModal) {
    int beneath = 0;
    kit::ButtonOptions bo;
    // The button sits among the scenes, under the overlay that holds the dialog and its dim.
    bo.group = &w.eng().stage().scenes();
    auto under = w.buttons.newPlainText(
        "Under", [&] { ++beneath; }, bo);
    under->x = 160;
    under->y = 60;
    kit::MessageDialogOptions o;
    o.text = "Hello";
    auto d = w.popups.newDialog(o);
    w.te.tapAt(160, 60);
    // Three units inside the left edge at mid height, which hits the box and not its button.
    w.te.tapAt(d->bg->x - d->bg->width() / 2 + 3, d->bg->y);  // the box itself does nothing either
    // Button actions are delayed, so the clock must move on before a count of zero means anything.
    w.advance(300);
    EXPECT_EQ(beneath, 0);
    EXPECT_EQ(w.popups.numPopupsShowing(), 1);
}

TEST_F(PopupsTest, LayoutCentresTheContentInTheBox) {
    kit::MessageDialogOptions o;
    o.title = "Title";
    o.text = "Some body text that is long enough to wrap onto a second line at two hundred.";
    auto d = w.popups.newDialog(o);
    const double spacing = 16 + 2;
    // Box: content width + margin; height from the cursor.
    EXPECT_NEAR(d->bg->width(), d->content->width() + 20, 1e-9);
    // Adds up the blocks from the top: title, full spacing, text, half spacing, button. With
    // heights of 30, 40 and 20 that is 30 + 18 + 40 + 9 + 20 = 117, and the box adds a margin of
    // 20 to make 137.
    const double cursorEnd =
        240 + d->title->height() + spacing + d->text->height() + spacing / 2 + d->okButton->height();
    EXPECT_NEAR(d->bg->height(), cursorEnd - 240 + 20, 1e-9);
    EXPECT_EQ(d->bg->x, 160);
    EXPECT_EQ(d->bg->y, 240);
    EXPECT_GT(d->text->lines().size(), 1u);
    // The blocks follow each other downwards and lie inside the box.
    engine::Bounds box = d->bg->contentBounds();
    engine::Bounds title = d->title->contentBounds(), text = d->text->contentBounds();
    engine::Bounds ok = d->okButton->contentBounds();
    // One unit of slack lets neighbouring bounds touch or overlap very slightly.
    EXPECT_LT(title.yMax, text.yMin + 1);
    EXPECT_LT(text.yMax, ok.yMin + 1);
    for (const auto& b : {title, text, ok}) {
        EXPECT_GE(b.yMin, box.yMin);
        EXPECT_LE(b.yMax, box.yMax);
        EXPECT_GE(b.xMin, box.xMin);
        EXPECT_LE(b.xMax, box.xMax);
    }
    // Stacking: dim, then the popup group (box below content) above it.
    auto& overlay = w.eng().stage().overlay();
    // A higher index is drawn later and therefore above.
    EXPECT_LT(overlay.indexOf(d->dim.get()), overlay.indexOf(d->group.get()));
    EXPECT_LT(d->group->indexOf(d->bg.get()), d->group->indexOf(d->content.get()));
}

TEST_F(PopupsTest, AFramedOkButtonMovesDownByAQuarterOfItsHeight) {
    kit::MessageDialogOptions o;
    o.text = "Hi";
    auto frameless = w.popups.newDialog(o);
    // The frameless layout is the baseline, with the same text in both dialogs. For a framed
    // button 40 high, the button moves down by 10 and the box grows by 20.
    const double y0 = frameless->okButton->y, h0 = frameless->bg->height();
    w.popups.pop();
    o.okBtnFrameless = false;
    auto framed = w.popups.newDialog(o);
    const double h = framed->okButton->height();
    EXPECT_NEAR(framed->okButton->y, y0 + h / 4, 1e-9);
    EXPECT_NEAR(framed->bg->height(), h0 + h / 2, 1e-9);
    EXPECT_DOUBLE_EQ(framed->okButton->frameObject()->alpha, 1);
    EXPECT_EQ(framed->okButton->frameObject()->fill, kit::Colors::gray.value);
}

TEST_F(PopupsTest, ALargeImageShrinksBy5PercentStepsUntilItFits) {
    kit::MessageDialogOptions o;
    o.image = "images/background_720x1280.jpg";
    o.directory = engine::BaseDir::resources;
    auto d = w.popups.newDialog(o);
    ASSERT_TRUE(d->image);
    // The image keeps its own width; the shrinking is held apart in origXScale and origYScale.
    EXPECT_EQ(d->image->width(), 720);
    // Repeats the shrinking with the same limits, 300 wide and 390 high. Height decides here: 23
    // steps leave about 393, still too tall, and the 24th gives about 374.
    double s = 1;
    while (720 * s > 320 - 20 || 1280 * s > 480 - 90) s *= 0.95;
    EXPECT_DOUBLE_EQ(d->origXScale, s);
    EXPECT_DOUBLE_EQ(d->origYScale, s);
    EXPECT_LE(1280 * d->origYScale, 390);
    EXPECT_GT(1280 * d->origYScale / 0.95, 390);  // one step fewer would not fit
    // Without a directory the image is not shown.
    w.popups.pop();
    o.directory.reset();
    EXPECT_FALSE(w.popups.newDialog(o)->image);
}

TEST_F(PopupsTest, TouchingTheImageClosesTheDialogAndCallsBack) {
    int calls = 0;
    kit::MessageDialogOptions o;
    o.image = "images/logo_545x548.png";
    o.directory = engine::BaseDir::resources;
    // At this scale the image is about 109 by 110, well inside the limits, so the stated scale is
    // used unchanged.
    o.imageScale = 0.2;
    o.imageCallBackFn = [&] {
        ++calls;
        EXPECT_EQ(w.popups.numPopupsShowing(), 0);  // closed before the action
    };
    auto d = w.popups.newDialog(o);
    EXPECT_DOUBLE_EQ(d->origXScale, 0.2);
    engine::Bounds b = d->image->contentBounds();
    // The began phase alone is enough: no release is sent and the clock is not advanced, unlike
    // with the buttons.
    w.eng().injectTouch(engine::TouchEvent::Phase::began, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    EXPECT_EQ(calls, 1);
}

TEST_F(PopupsTest, ALongTitleTakesTheFirstSizeThatFits) {
    kit::MessageDialogOptions o;
    o.title = "A very long title that cannot fit at the largest size";
    o.titleFontSize = 40;
    auto d = w.popups.newDialog(o);
    engine::TextMeasurer& m = w.eng().display().measurer();
    const double size = d->title->size();
    EXPECT_LT(size, 40);
    EXPECT_LE(m.lineWidth("Gill Sans MT Condensed", size, o.title), 200);
    // Sizes are tried downwards in steps of one, so the next size up must be too wide for the 200
    // units. Checking both sides shows that the search stopped at the first fit.
    EXPECT_GT(m.lineWidth("Gill Sans MT Condensed", size + 1, o.title), 200);
    EXPECT_EQ(d->title->lines().size(), 1u);
}

TEST_F(PopupsTest, AWebPageGetsItsViewAtTheStatedSize) {
    double aw = 0, ah = 0;
    // Stands in for a real web view and notes the size it was asked for. It is made without a
    // parent, so the dialog has to place it in its content, as the last check confirms.
    w.webViews.make = [&](double width, double height) {
        aw = width;
        ah = height;
        return w.eng().display().newRect(nullptr, 0, 0, width, height);
    };
    kit::MessageDialogOptions o;
    o.url = "http://example.invalid/page";
    auto d = w.popups.newDialog(o);
    EXPECT_EQ(w.webViews.urls, std::vector<std::string>{o.url});
    EXPECT_EQ(aw, 300);  // min(320 - 20, 400)
    EXPECT_EQ(ah, 400);  // min(480 - 80, 400)
    ASSERT_TRUE(d->webView);
    EXPECT_EQ(d->webView->parent(), d->content.get());
}

TEST_F(PopupsTest, TextsWithInvalidUtf8OrNulDoNotCrash) {
    kit::MessageDialogOptions o;
    // bytes() keeps the embedded NUL, where a plain literal would end at it. The title has a lead
    // byte without its continuation; the text has bytes that UTF-8 never uses and a sequence cut
    // short at the end.
    o.title = kittest::bytes("Bad \xC3\x28 title\0!");
    o.text = kittest::bytes("\xFF\xFE body \0 with NUL and \xE2\x82");
    // An overlong encoding of NUL, which is invalid UTF-8 too. It has no real zero byte, so a
    // plain literal will do.
    o.okText = "\xC0\x80";
    auto d = w.popups.newDialog(o);
    EXPECT_TRUE(d->title && d->text && d->okButton);
    w.popups.pop();
}

}  // namespace
