// Native alerts drawn by the engine: shown texts, tapped buttons, the dimmed screen.
#include "engine/native.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/test_engine.h"

namespace engine {
namespace {

// Compares whole strings, so a label "Yes" is not found inside a longer text that merely holds it.
bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

class NativeTest : public ::testing::Test {
protected:
    TestEngine te;
    Native& native() { return te.engine().native(); }
};

TEST_F(NativeTest, AlertShowsItsTextsAndReportsTheTappedButtonAfterItIsGone) {
    int chosen = -1;
    // Starts as true so that the later EXPECT_FALSE can pass only if the callback ran and saw the
    // alert already taken down.
    bool showingInCallback = true;
    native().showAlert("Exit?", "Do you really want to leave the game?", {"Yes", "No"}, [&](int index) {
        chosen = index;
        showingInCallback = native().isAlertShowing();
    });
    auto texts = te.visibleTexts();
    for (const char* t : {"Exit?", "Do you really want to leave the game?", "Yes", "No"})
        EXPECT_TRUE(contains(texts, t)) << t;
    ASSERT_TRUE(te.tap("No"));
    // Answers count from 1 in the order of the button list: "Yes" would give 1, and "No", the
    // second, gives 2.
    EXPECT_EQ(chosen, 2);
    EXPECT_FALSE(showingInCallback);
    EXPECT_FALSE(te.hasText("Exit?"));
    EXPECT_FALSE(te.hasText("Yes"));
}

TEST_F(NativeTest, ThreeButtonsEachReportTheirIndex) {
    for (int want = 1; want <= 3; ++want) {
        int chosen = -1;
        native().showAlert("Rate us", "", {"Rate now", "Later", "Never"}, [&](int i) { chosen = i; });
        const char* names[] = {"Rate now", "Later", "Never"};
        // Stacked buttons do not overlap: each label's centre lies on its own button.
        ASSERT_TRUE(te.tap(names[want - 1]));
        EXPECT_EQ(chosen, want);
    }
}

TEST_F(NativeTest, DimmedScreenKeepsTouchesFromTheSceneBelow) {
    Engine& e = te.engine();
    auto below = e.display().newRect(&e.stage().scenes(), 40, 40, 60, 60);
    int belowTouches = 0;
    below->addTouchListener([&](TouchEvent& ev) {
        // Counting only the began phase makes one tap count once, whatever other phases of the
        // same touch arrive.
        if (ev.phase == TouchEvent::Phase::began) ++belowTouches;
        return true;
    });
    int chosen = -1;
    native().showAlert("Title", "Message", {"OK"}, [&](int i) { chosen = i; });
    te.tapAt(40, 40);
    EXPECT_EQ(belowTouches, 0);
    // Still -1, because a tap on the dimmed area is swallowed without answering the alert, which
    // stays up until a button is tapped or it is cancelled.
    EXPECT_EQ(chosen, -1);
    EXPECT_TRUE(native().isAlertShowing());
    ASSERT_TRUE(te.tap("OK"));
    EXPECT_EQ(chosen, 1);
    // The same point is tapped again once the alert has gone. It proves that the rectangle does
    // receive touches there, so the earlier count of 0 was the alert's doing and not a missed
    // target.
    te.tapAt(40, 40);
    EXPECT_EQ(belowTouches, 1);
}

TEST_F(NativeTest, AlertIsAboveTheOverlayAndCancelReportsZero) {
    Engine& e = te.engine();
    auto popupText = e.display().newText(&e.stage().overlay(), "OK", 160, 240, "", 40);
    // Button answers start at 1 and a cancel reports 0, so -1 marks "not called yet" without
    // clashing with either.
    int chosen = -1;
    AlertId id = native().showAlert("", "Sure?", {"OK"}, [&](int i) { chosen = i; });
    // The alert's "OK" is found before the overlay's.
    Text* found = te.findText("OK");
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found, popupText.get());
    native().cancelAlert(id);
    // A second cancel with the same id finds the alert already ended and must be harmless.
    native().cancelAlert(id);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(te.findText("OK"), popupText.get());
}

TEST_F(NativeTest, CallbackMayOpenTheNextAlert) {
    // Lives in the test body because the inner callback runs after the outer one has returned, and
    // both append to it by reference. The first tap pushes 1, the second pushes another 1.
    std::vector<int> answers;
    native().showAlert("First", "", {"Next"}, [&](int i) {
        answers.push_back(i);
        native().showAlert("Second", "", {"Done"}, [&](int j) { answers.push_back(j); });
    });
    ASSERT_TRUE(te.tap("Next"));
    EXPECT_TRUE(te.hasText("Second"));
    ASSERT_TRUE(te.tap("Done"));
    EXPECT_EQ(answers, (std::vector<int>{1, 1}));
    EXPECT_FALSE(native().isAlertShowing());
}

TEST_F(NativeTest, OpenUrlIsRecorded) {
    native().openURL("https://example.test/rate");
    EXPECT_EQ(native().openedURLs(), (std::vector<std::string>{"https://example.test/rate"}));
}

// Servers choose these addresses (dialog buttons, offers); the desktop's opener would start
// the handler of any scheme, so only web and mail addresses reach it.
TEST_F(NativeTest, OnlyWebAndMailAddressesReachTheOpener) {
    std::vector<std::string> reached;
    native().urlOpener = [&](const std::string& u) { reached.push_back(u); };
    const std::vector<std::string> opened = {"http://example.test/a", "HTTPS://example.test/b?x=1",
                                             "mailto:player@example.test", "MailTo:x@example.test?subject=Hi"};
    const std::vector<std::string> refused = {
        "file:///etc/passwd", "javascript:alert(1)", "ssh://host",  "quibbly-evil://x", "mailto:",
        "http:///nohost",     "https://a b",         "mailto:a\nb", "-x http://a",      "",
        "steam://run/1",      "smb://host/share"};
    for (const auto& u : opened) native().openURL(u);
    for (const auto& u : refused) native().openURL(u);
    EXPECT_EQ(reached, opened);
    EXPECT_EQ(native().openedURLs(), opened);
    size_t lines = 0;
    for (const auto& l : te.engine().console().lines())
        if (l.rfind("native: not opened", 0) == 0) ++lines;
    // Ties refusals to log lines one for one, so an address dropped silently or logged twice fails
    // here.
    EXPECT_EQ(lines, refused.size());
}

}  // namespace
}  // namespace engine
