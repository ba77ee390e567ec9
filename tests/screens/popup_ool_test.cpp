// The lives popup: its titles and heart, the forced life-request check, buying lives on the
// phones and the free refill on the desktop, the close continuation and the back key, and
// asking friends through the login.
#include <gtest/gtest.h>

#include <regex>

#include "screens_world.h"

namespace quibbly::testing {
namespace {

// Drives the lives popup inside a whole simulated game: boot() builds the world for one device,
// open() sets the lives and shows the popup, and the tests then tap its buttons or inject keys and
// move the virtual clock before reading the outcome. That outcome is read from the lives count,
// the popup stack, the texts on screen and the fake store and social services. A counter captured
// in the continuation tells whether closing ran it. boot() must come first in each test, because
// the world pointer is null until then.
class LivesPopup : public ::testing::Test {
protected:
    void boot(const std::string& device = "desktop") {
        TestWorldOptions o;
        o.device = device;
        w = std::make_unique<ScreensWorld>(o);
        w->bootToTitle();
    }
    // The lives are set before show(), so the popup opens on the count under test. The 20 ms
    // advance lets the opening take effect before anything is looked up on screen.
    std::shared_ptr<OolPopup> open(int64_t lives, std::function<void()> continuation = {}) {
        w->game().heart_display.setLives(lives);
        auto p = w->game().popup_ool.show(nullptr, std::move(continuation));
        w->advance(20);
        return p;
    }
    Game& game() { return w->game(); }
    std::unique_ptr<ScreensWorld> w;
};

TEST_F(LivesPopup, WithNoLivesItSaysSo) {
    boot();
    auto p = open(0);
    EXPECT_EQ(game().popups.getTypeOfTopPopup(), std::optional<std::string>("popup_ool"));
    EXPECT_TRUE(w->hasText("Out of lives!"));
}

TEST_F(LivesPopup, WithLivesLeftItSaysLivesLeftAndChecksNothing) {
    boot();
    auto p = open(3);
    EXPECT_TRUE(w->hasText("Lives left"));
    EXPECT_FALSE(w->hasText("Out of lives!"));
}

// Besides scale and colour, the test makes sure that the countdown holds a real time once the
// clock has moved.
TEST_F(LivesPopup, TheHeartIsOneAndAHalfTimesBiggerWithADarkCountdown) {
    boot();
    auto p = open(3);
    ASSERT_TRUE(p->heartWidget);
    EXPECT_DOUBLE_EQ(p->heartWidget->xScale, 1.5);
    ASSERT_TRUE(p->heartWidget->countdownText());
    EXPECT_TRUE(p->heartWidget->countdownText()->effectivelyVisible());
    EXPECT_EQ(p->heartWidget->countdownText()->color, kit::shade(kit::Colors::lightgray, 0.45));
    // After 2.1 s the pattern accepts any second of minute 19 or 20, so the test does not depend
    // on the exact second at which the countdown began.
    w->advance(2100);
    const std::string t = p->heartWidget->countdownText()->text();
    EXPECT_TRUE(std::regex_match(t, std::regex("(19|20):[0-5][0-9]"))) << t;
}

TEST_F(LivesPopup, TheCountdownIsLabelledAndFullLivesAreSaidNotSold) {
    boot();
    // Nine is one short of the maximum of 10, so the offer is still shown and a single life is
    // enough to turn it into the note.
    auto p = open(9);
    EXPECT_TRUE(w->hasText("Next life in"));
    EXPECT_TRUE(p->moreLivesButton->effectivelyVisible());
    EXPECT_FALSE(w->hasText("Your lives are full"));
    const auto label = p->countdownLabel->contentBounds();
    const auto countdown = p->heartWidget->countdownText()->contentBounds();
    // y grows downwards: the label's bottom edge may reach at most 3 units into the countdown's
    // box.
    EXPECT_LE(label.yMax, countdown.yMin + 3) << "the label sits just above the countdown";
    EXPECT_GE(label.yMin, p->title->contentBounds().yMax - 2) << "and below the title";

    // The last life comes back while the popup is open: the offer turns into the note.
    game().heart_display.setLives(game().heart_display.getMaxLives());
    // The count changed behind the open popup, so the clock has to move before the popup can show
    // it.
    w->advance(1000);
    EXPECT_TRUE(w->hasText("Lives are"));
    EXPECT_TRUE(w->hasText("Your lives are full"));
    EXPECT_FALSE(p->moreLivesButton->effectivelyVisible()) << "nothing to buy with full lives";
    // Tapping the note must not act like the button it replaced: the count stays at the maximum.
    w->world.tap("Your lives are full");
    EXPECT_EQ(game().heart_display.getLives(), game().heart_display.getMaxLives());

    // Above the maximum (a bonus life) there is nothing to buy either.
    p->close();
    // Eleven lives with a maximum of 10: an equality test against the maximum would wrongly offer
    // more here.
    auto q = open(game().heart_display.getMaxLives() + 1);
    EXPECT_FALSE(q->moreLivesButton->effectivelyVisible());
}

TEST_F(LivesPopup, CloseRunsTheContinuationTheBackKeyDoesNotAndBothEndTheHeart) {
    boot();
    int continued = 0;
    auto p = open(0, [&] { ++continued; });
    // Holding the widget keeps the object alive after the popup has gone, so destroyed() can still
    // be asked.
    auto widget = p->heartWidget;
    w->tapObject(*p->closeButton);
    w->advance(100);
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(game().popups.numPopupsShowing(), 0);
    EXPECT_TRUE(widget->destroyed());

    // The same counter is used again: it stands at 1 from the first half, and must still be 1
    // after the back key.
    auto q = open(0, [&] { ++continued; });
    auto widget2 = q->heartWidget;
    w->engine().injectKey("back", "down");
    w->engine().injectKey("back", "up");
    w->advance(100);
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(game().popups.numPopupsShowing(), 0);
    EXPECT_TRUE(widget2->destroyed()) << "onPopped ends the widget and its countdown";
    // The text object may be gone once the widget is destroyed, so a null one counts as an empty
    // string both here and below.
    const std::string before = widget2->countdownText() ? widget2->countdownText()->text() : "";
    // A countdown still running would change its text within these 3 seconds; an unchanged text
    // shows that it has stopped.
    w->advance(3000);
    EXPECT_EQ(widget2->countdownText() ? widget2->countdownText()->text() : "", before);
}

TEST_F(LivesPopup, TheDesktopFillsTheLivesAtOnceAndCloses) {
    boot("desktop");
    int continued = 0;
    auto p = open(2, [&] { ++continued; });
    w->tapObject(*p->moreLivesButton);
    w->advance(100);
    // From 2 lives straight to the maximum of 10, without a store in between.
    EXPECT_EQ(game().heart_display.getLives(), 10);
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(game().popups.numPopupsShowing(), 0);
    EXPECT_TRUE(w->store->purchases.empty()) << "no purchase on the desktop";
}

// Reuses boot() and open() with the device name as the parameter, so each purchase test runs once
// per phone platform.
class LivesPurchase : public LivesPopup, public ::testing::WithParamInterface<std::string> {};

TEST_P(LivesPurchase, APurchaseFillsUpToTheMaximumNotBeyond) {
    boot(GetParam());
    int continued = 0;
    auto p = open(2, [&] { ++continued; });
    w->tapObject(*p->moreLivesButton);
    w->advance(100);
    // The tap only records a request with the fake store. The test plays the store's answer itself
    // further down, which lets it look at the state in between.
    ASSERT_EQ(w->store->purchases, std::vector<std::string>{"com.orvanta.quibbly.extra_lives"});
    EXPECT_EQ(game().heart_display.getLives(), 2) << "nothing before the store answers";
    EXPECT_EQ(game().popups.numPopupsShowing(), 1);
    ASSERT_TRUE(w->store->report("purchased", "com.orvanta.quibbly.extra_lives"));
    w->advance(100);
    // Adding ten lives to the 2 already there would give 12; the purchase sets the count to the
    // maximum instead.
    EXPECT_EQ(game().heart_display.getLives(), 10) << "exactly the maximum, not 12";
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(game().popups.numPopupsShowing(), 0);
}

TEST_P(LivesPurchase, ACancelledPurchaseChangesNothing) {
    boot(GetParam());
    int continued = 0;
    auto p = open(0, [&] { ++continued; });
    w->tapObject(*p->moreLivesButton);
    w->advance(100);
    ASSERT_TRUE(w->store->report("cancelled", "com.orvanta.quibbly.extra_lives"));
    w->advance(100);
    EXPECT_EQ(game().heart_display.getLives(), 0);
    EXPECT_EQ(continued, 0);
    // The popup stays on top with its continuation not yet run, so the player can still choose
    // another way out.
    EXPECT_EQ(game().popups.getTypeOfTopPopup(), std::optional<std::string>("popup_ool"));
}

TEST_P(LivesPurchase, APurchaseCompletingAfterThePopupWasRemovedStillFillsTheLives) {
    boot(GetParam());
    int continued = 0;
    auto p = open(0, [&] { ++continued; });
    w->tapObject(*p->moreLivesButton);
    w->advance(100);
    // The back key removes the popup while the purchase is pending, so the store's answer arrives
    // with no popup left to handle it.
    w->engine().injectKey("back", "down");
    w->engine().injectKey("back", "up");
    w->advance(100);
    ASSERT_EQ(game().popups.numPopupsShowing(), 0);
    ASSERT_TRUE(w->store->report("purchased", "com.orvanta.quibbly.extra_lives"));
    w->advance(100);
    EXPECT_EQ(game().heart_display.getLives(), 10);
    // The back key skipped the continuation, and the late purchase must not run it afterwards.
    EXPECT_EQ(continued, 0) << "nothing else happens";
}

INSTANTIATE_TEST_SUITE_P(Phones, LivesPurchase, ::testing::Values("ios", "android"));

// The login goes through two answers, the token and then the user record, and the picker may open
// only after the second. The test checks the popup count between the steps to catch an early
// start.
TEST_F(LivesPopup, AskFriendsLogsInFirstAndContinuesOnceThePlayerIsKnown) {
    boot();
    auto p = open(0);
    w->tapObject(*p->askFriendsButton);
    w->advance(100);
    EXPECT_EQ(w->events("Clicked Ask FB Friends"), 1u);
    EXPECT_EQ(w->events("Called fb_utils.LoginThenRunFunction()"), 1u);
    ASSERT_EQ(w->world.social->logins.size(), 1u) << "not logged in: the login comes first";
    EXPECT_EQ(w->world.social->logins[0].permissions, (std::vector<std::string>{"public_profile", "user_friends"}));
    EXPECT_EQ(game().popups.numPopupsShowing(), 1) << "nothing runs before the login";

    w->world.social->playLogin("tok-1");
    EXPECT_EQ(game().popups.numPopupsShowing(), 1) << "the user id is not known yet";
    // This answers the request for the player's own record; with the id 555 known, the login
    // counts as complete.
    w->world.social->playRequest(R"({"id":"555","name":"Bo Ek","first_name":"Bo"})");
    EXPECT_TRUE(game().fb_utils.IsLoggedIn());
    // The friend picker opens over the lives popup once the friends list is at hand (the
    // friends fetch fails here: an empty picker).
    w->advance(100);
    ASSERT_EQ(game().popups.getTypeOfTopPopup(), std::optional<std::string>("fb_askfriends_popup"));
    ASSERT_TRUE(w->tap("Ask Friends")) << "the picker's own button";
    w->advance(300);
    EXPECT_EQ(game().popups.getTypeOfTopPopup(), std::optional<std::string>("popup_ool")) << "the popup stays";
    // The life request waits for its login as the pending requests dialog.
    const auto& fb = game().fb_utils.savedData;
    EXPECT_EQ(fb["fbCurrentCommand"], 4);
    // value() gives an empty string for an absent key, so a missing parameter shows up as a failed
    // comparison.
    EXPECT_EQ(fb["fbCurrentParams"].value("message", ""),
              "Can you please send me a free life? I'll be sure to return the favor!");
    EXPECT_EQ(fb["fbCurrentParams"].value("title", ""), "Request a free life");
    EXPECT_EQ(fb["fbCurrentParams"].value("data", ""), "request.life");
}

// The same start as the test above, but the login is cancelled: the failure is logged once and the
// lives popup remains the only one showing.
TEST_F(LivesPopup, ACancelledLoginEndsAskFriendsAtTheLogin) {
    boot();
    auto p = open(0);
    w->tapObject(*p->askFriendsButton);
    w->advance(100);
    EXPECT_EQ(w->events("Clicked Ask FB Friends"), 1u);
    EXPECT_EQ(w->events("Called fb_utils.LoginThenRunFunction()"), 1u);
    ASSERT_TRUE(w->world.social->playLoginCancelled());
    EXPECT_EQ(w->events("FB login failed or canceled"), 1u);
    EXPECT_TRUE(game().fb_utils.hasAfterLoginFn()) << "the continuation waits for a later login";
    EXPECT_EQ(game().popups.numPopupsShowing(), 1) << "no picker";
}

}  // namespace
}  // namespace quibbly::testing
