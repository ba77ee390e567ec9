// The back key on the screens that have no popup: the exit dialog on the title screen, the
// events it consumes and those it lets through, and dialogs it closes without their actions.
#include <gtest/gtest.h>

#include "screens_world.h"

namespace quibbly::testing {
namespace {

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
    ASSERT_EQ(w.game().popups.numPopupsShowing(), 1);
    backKey(w);
    EXPECT_EQ(w.game().popups.numPopupsShowing(), 0);
    EXPECT_FALSE(w.hasText("Sure?"));
    EXPECT_EQ(ok + cancel, 0);
    EXPECT_FALSE(w.engine().native().isAlertShowing()) << "the popup took the key, not the exit dialog";
}

// Escape pressed again and again on the title screen: one exit dialog, which the next press
// closes ("No"); Return on it is "Yes".
TEST(BackButton, TheBackKeyOpensOneExitDialogAndClosesItAgain) {
    ScreensWorld w;
    w.bootToTitle();
    auto escape = [&] {
        w.engine().injectKey(engine::KeyEvent{"escape", "down"});
        w.engine().injectKey(engine::KeyEvent{"escape", "up"});
        w.advance(20);
    };
    escape();
    ASSERT_TRUE(w.hasText("Exit Game"));
    w.game().android_back_button.exitDialogShow();  // asked again while it is up
    w.advance(20);
    size_t dialogs = 0;
    for (const auto& t : w.world.texts()) dialogs += t == "Exit Game";
    EXPECT_EQ(dialogs, 1u);
    escape();
    EXPECT_FALSE(w.engine().native().isAlertShowing());
    EXPECT_EQ(w.events("Exit dialog - user did not exit"), 1u);
    escape();
    ASSERT_TRUE(w.engine().native().isAlertShowing());
    w.engine().injectKey(engine::KeyEvent{"return", "down"});
    w.advance(20);
    EXPECT_EQ(w.events("Exit dialog - user exited"), 1u);
    EXPECT_TRUE(w.engine().native().exitRequested());
}

}  // namespace
}  // namespace quibbly::testing
