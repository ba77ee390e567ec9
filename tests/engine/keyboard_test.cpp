// Keyboard play: focus order and reach, presses that act as taps, alerts and sheets, text
// fields, and the driver's key names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_engine.h"

namespace {

using namespace engine;

// A focusable control that counts its taps, at a point of the scene layer (or another group).
struct Control {
    std::shared_ptr<Rect> rect;
    int taps = 0;
};

std::shared_ptr<Rect> control(TestEngine& t, Group* parent, double x, double y, int* taps,
                              const std::string& label = "") {
    auto r = t.engine().display().newRect(parent, x, y, 40, 20);
    r->keyFocusable = true;
    r->keyLabel = label;
    r->addTouchListener([taps](TouchEvent& ev) {
        if (ev.phase == TouchEvent::Phase::ended) ++*taps;
        return true;
    });
    return r;
}

bool key(TestEngine& t, const std::string& name, bool shift = false) {
    KeyEvent down{name, "down", shift}, up{name, "up", shift};
    bool used = t.engine().injectKey(down);
    t.engine().injectKey(up);
    return used;
}

TEST(KeyboardTest, TabVisitsControlsInReadingOrderAndReturnOrSpacePressesTheFocusedOne) {
    TestEngine t;
    Group& scenes = t.engine().stage().scenes();
    int a = 0, b = 0, c = 0, d = 0;
    // Made out of order: the focus order is by rows from the top, each row from the left.
    auto rc = control(t, &scenes, 60, 300, &c);
    auto rb = control(t, &scenes, 260, 100, &b);
    auto ra = control(t, &scenes, 60, 102, &a);  // the same row as b, a little lower
    auto rd = control(t, &scenes, 160, 400, &d);
    auto hidden = control(t, &scenes, 160, 200, &d);
    hidden->isVisible = false;  // not drawn: not reachable
    auto& kb = t.engine().keyboard();
    std::vector<DisplayObject*> expected{ra.get(), rb.get(), rc.get(), rd.get()};
    EXPECT_EQ(kb.controls(), expected);

    EXPECT_EQ(kb.focused(), nullptr);
    EXPECT_TRUE(key(t, "tab"));
    EXPECT_EQ(kb.focused(), ra.get());
    key(t, "tab");
    key(t, "down");
    EXPECT_EQ(kb.focused(), rc.get());
    key(t, "tab", true);  // Shift+Tab goes back
    EXPECT_EQ(kb.focused(), rb.get());
    key(t, "up");
    key(t, "up");  // wraps round to the last
    EXPECT_EQ(kb.focused(), rd.get());

    // The focus ring follows the focused control, in front of everything.
    auto* ring = t.engine().stage().system().children().back().get();
    EXPECT_EQ(ring->name, "keyboard focus");
    EXPECT_NEAR(ring->x, 160, 1e-9);
    EXPECT_NEAR(ring->y, 400, 1e-9);

    EXPECT_TRUE(key(t, "return"));
    key(t, "space");
    EXPECT_EQ(d, 2);
    EXPECT_EQ(a + b + c, 0);

    // A control that is removed loses the focus and the ring goes.
    rd->removeSelf();
    t.advance(20);
    EXPECT_EQ(kb.focused(), nullptr);
    EXPECT_EQ(t.engine().stage().system().numChildren(), 0u);
}

TEST(KeyboardTest, ADimmingLayerKeepsTheKeyboardAboveItAndReturnPressesTheDefault) {
    TestEngine t;
    auto& display = t.engine().display();
    int below = 0, ok = 0, later = 0;
    auto under = control(t, &t.engine().stage().scenes(), 160, 100, &below);
    auto popup = display.newGroup(&t.engine().stage().overlay());
    auto dim = display.newRect(popup.get(), 160, 240, 320, 480);
    dim->setFillColor({0, 0, 0, 0.5});
    dim->takesAllTouches = true;
    auto rOk = control(t, popup.get(), 220, 260, &ok, "Yes");
    rOk->keyRole = KeyRole::defaultAction;
    auto rLater = control(t, popup.get(), 100, 260, &later, "Later");

    auto& kb = t.engine().keyboard();
    std::vector<DisplayObject*> expected{rLater.get(), rOk.get()};
    EXPECT_EQ(kb.controls(), expected);
    key(t, "return");  // nothing focused: the default
    EXPECT_EQ(ok, 1);
    key(t, "l");  // the one label starting with L
    EXPECT_EQ(later, 1);
    key(t, "tab");
    key(t, "tab");
    key(t, "tab");
    EXPECT_EQ(kb.focused(), rLater.get());
    EXPECT_EQ(below, 0);

    // Trying to focus what lies beneath the dimming does nothing.
    kb.setFocus(under.get());
    EXPECT_EQ(kb.focused(), rLater.get());
    // Escape is the back key for the game's listeners.
    std::vector<std::string> seen;
    t.engine().input().addKeyListener([&](const KeyEvent& ev) {
        seen.push_back(ev.keyName + " " + ev.phase);
        return true;
    });
    key(t, "escape");
    key(t, "backspace");
    EXPECT_EQ(seen, (std::vector<std::string>{"back down", "back up", "back down", "back up"}));
}

TEST(KeyboardTest, AnAlertTakesEveryKeyAndTheBackKeyPressesItsCancelButtonOnly) {
    TestEngine t;
    auto& native = t.engine().native();
    int gameKeys = 0;
    t.engine().input().addKeyListener([&](const KeyEvent&) {
        ++gameKeys;
        return true;
    });
    struct Case {
        std::vector<std::string> keys;
        int expected;  // button index the alert reports; -1: still up
    };
    const std::vector<Case> cases{
        {{"escape"}, 1},          // the cancel button
        {{"back"}, 1},            // the hardware back key alike
        {{"return"}, 2},          // the default
        {{"n"}, 1},               // the label that starts with N
        {{"y"}, 2},               //
        {{"tab", "return"}, 1},   // the focused one: No is first (left)
        {{"right", "space"}, 1},  // the arrows move too (wrapping from nothing to the first)
        {{"t"}, -1},              // no label starts with T: nothing
    };
    for (const auto& c : cases) {
        int result = -1;
        AlertId id = native.showAlert(
            "Exit Game", "Are you sure?", {"No", "Yes"}, [&](int i) { result = i; }, 1, 2);
        for (const auto& k : c.keys) key(t, k);
        EXPECT_EQ(result, c.expected) << c.keys.front();
        if (native.isAlertShowing(id)) native.cancelAlert(id);
    }
    EXPECT_EQ(gameKeys, 0) << "no key reaches the game while an alert is up";

    // An alert of one button: Return and Escape both press it.
    for (const char* k : {"return", "escape"}) {
        int result = -1;
        native.showAlert("Note", "", {"OK"}, [&](int i) { result = i; });
        key(t, k);
        EXPECT_EQ(result, 1) << k;
    }
    // The release of the back press that opened an alert does not close it.
    int result = -1;
    t.engine().injectKey(KeyEvent{"escape", "down"});
    native.showAlert(
        "Exit Game", "", {"No", "Yes"}, [&](int i) { result = i; }, 1, 2);
    t.engine().injectKey(KeyEvent{"escape", "up"});
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(native.isAlertShowing());
}

TEST(KeyboardTest, AFocusedTextFieldTakesTypedTextAndBackspace) {
    TestEngine t;
    auto& display = t.engine().display();
    auto sheet = display.newGroup(&t.engine().stage().system());
    auto dim = display.newRect(sheet.get(), 160, 240, 320, 480);
    dim->takesAllTouches = true;
    auto field = display.newText(sheet.get(), "Hi", 160, 200, "", 14, 200);
    field->editable = true;
    field->keyFocusable = true;
    std::string edited;
    field->onEdited = [&](const std::string& s) { edited = s; };
    int cancels = 0;
    auto cancel = control(t, sheet.get(), 100, 300, &cancels, "Cancel");
    cancel->keyRole = KeyRole::cancel;

    t.engine().injectText("x");  // nothing focused: typing goes nowhere
    EXPECT_EQ(field->text(), "Hi");
    key(t, "tab");
    EXPECT_EQ(t.engine().keyboard().focused(), field.get());
    t.engine().injectText(" th\xC3\xA9");
    key(t, "t");  // the key of a typed letter does nothing else (no shortcut)
    EXPECT_EQ(field->text(), "Hi th\xC3\xA9");
    key(t, "backspace");  // takes the whole last character, two bytes here
    EXPECT_EQ(field->text(), "Hi th");
    EXPECT_EQ(edited, "Hi th");
    t.engine().injectText("a\nb");  // control characters are refused whole
    EXPECT_EQ(field->text(), "Hi th");
    EXPECT_EQ(cancels, 0);
    key(t, "escape");  // still the sheet's cancel button
    EXPECT_EQ(cancels, 1);
}

TEST(KeyboardTest, TheDriverSendsKeysByLowerCaseNameAndTypesText) {
    TestEngine t;
    int taps = 0;
    control(t, &t.engine().stage().scenes(), 160, 240, &taps);
    auto r = t.command({{"cmd", "key"}, {"name", "tab"}, {"phase", "down"}});
    EXPECT_EQ(r["ok"], true);
    EXPECT_EQ(r["handled"], true);
    t.command({{"cmd", "key"}, {"name", "return"}, {"phase", "down"}});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(t.command({{"cmd", "key"}, {"name", "Return"}, {"phase", "down"}})["ok"], false);
    EXPECT_EQ(t.command({{"cmd", "key"}, {"name", "tab"}, {"phase", "down"}, {"shift", 1}})["ok"], false);
    EXPECT_EQ(t.command({{"cmd", "type"}, {"text", "abc"}})["ok"], true);
    EXPECT_EQ(t.command({{"cmd", "type"}})["ok"], false);
}

}  // namespace
