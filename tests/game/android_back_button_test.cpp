// The back key on the screens that have no popup: the exit dialog on the title screen, the
// events it consumes and those it lets through, and dialogs it closes without their actions.
#include <gtest/gtest.h>

#include "screens_world.h"

namespace quibbly::testing {
namespace {

// Sends key events through the engine's input and checks what the back key does on the title
// screen. key() returns whether the event was consumed, while backKey() ignores that, sends a full
// press and release, and lets 20 ms pass so the tests can look at the result. Each test boots a
// fresh world to the title first.
bool key(ScreensWorld& w, const std::string& name, const std::string& phase) {
    return w.engine().input().dispatchKey(engine::KeyEvent{name, phase});
}

void backKey(ScreensWorld& w) {
    key(w, "back", "down");
    key(w, "back", "up");
    w.advance(20);
}

TEST(BackButton, ReleaseBeforeAnyPressAndOtherKeysAreNotConsumed) {
    ScreensWorld w;
    w.bootToTitle();
    EXPECT_FALSE(key(w, "back", "up"));
    EXPECT_FALSE(w.engine().native().isAlertShowing());
    EXPECT_FALSE(key(w, "volumeUp", "down"));
    EXPECT_TRUE(key(w, "back", "down"));
    // The same release that was refused above is consumed now, because a consumed press came
    // before it.
    EXPECT_TRUE(key(w, "back", "up"));
    EXPECT_FALSE(key(w, "volumeUp", "up"));
}

TEST(BackButton, TitleScreenAsksBeforeExiting) {
    ScreensWorld w;
    w.bootToTitle();
    backKey(w);
    ASSERT_TRUE(w.hasText("Exit Game"));
    EXPECT_TRUE(w.hasText("Are you sure?"));
    ASSERT_TRUE(w.tap("No"));
    w.advance(20);
    EXPECT_EQ(w.events("Exit dialog - user did not exit"), 1u);
    EXPECT_FALSE(w.engine().native().exitRequested());
    EXPECT_EQ(w.scene(), "scene_title");

    // Answering No must leave the key working: without a second dialog there would be no Yes to
    // tap.
    backKey(w);
    ASSERT_TRUE(w.tap("Yes"));
    w.advance(20);
    EXPECT_EQ(w.events("Exit dialog - user exited"), 1u);
    EXPECT_TRUE(w.engine().native().exitRequested());
}

TEST(BackButton, ADialogClosedByTheBackKeyRunsNeitherAction) {
    ScreensWorld w;
    w.bootToTitle();
    int ok = 0, cancel = 0;
    kit::MessageDialogOptions o;
    o.text = "Sure?";
    o.okText = "Yes";
    o.cancelText = "Later";
    o.okCallBackFn = [&] { ++ok; };
    o.cancelCallBackFn = [&] { ++cancel; };
    w.game().popups.newDialog(o);
    // The popup must be up before the key is sent, or the key would ask about exiting instead.
    ASSERT_EQ(w.game().popups.numPopupsShowing(), 1);
    backKey(w);
    EXPECT_EQ(w.game().popups.numPopupsShowing(), 0);
    EXPECT_FALSE(w.hasText("Sure?"));
    // Both counters only go up, so a sum of 0 means neither callback ran.
    EXPECT_EQ(ok + cancel, 0);
    EXPECT_FALSE(w.engine().native().isAlertShowing()) << "the popup took the key, not the exit dialog";
}

}  // namespace
}  // namespace quibbly::testing
