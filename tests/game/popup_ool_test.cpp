// The lives popup: its titles and heart, the forced life-request check, buying lives on the
// phones and the free refill on the desktop, the close continuation and the back key, and
// asking friends through the login.
#include <gtest/gtest.h>

#include <regex>

#include "screens_world.h"

namespace quibbly::testing {
namespace {

// Every test must call boot before anything else, since the world is created there and not in
// SetUp. Until then w is null, and game() and open would dereference it.
class LivesPopup : public ::testing::Test {
protected:
    void boot(const std::string& device = "desktop") {
        TestWorldOptions o;
        o.device = device;
        w = std::make_unique<ScreensWorld>(o);
        w->bootToTitle();
        // The hook goes in after bootToTitle, so whatever the game asks for while starting is not
        // counted in checks. It keeps a copy of the options of each call, which lets a test look
        // at the callback and button texts later and run the callback by hand.
        w->game().social_hooks.getAppRequestsFn = [this](engine::Group*, const AppRequestsOptions& opts) {
            checks.push_back(opts);
            return false;
        };
    }
    // Sets the lives before showing the popup, because the title and the check for sent lives
    // depend on the count at that moment: 0 gives "Out of lives!" and a check, 3 gives "Lives
    // left" and none. The caller's shared pointer keeps the popup object reachable even after it
    // has been popped.
    std::shared_ptr<OolPopup> open(int64_t lives, std::function<void()> continuation = {}) {
        w->game().heart_display.setLives(lives);
        auto p = w->game().popup_ool.show(nullptr, std::move(continuation));
        w->advance(20);
        return p;
    }
    Game& game() { return w->game(); }
    std::unique_ptr<ScreensWorld> w;
    std::vector<AppRequestsOptions> checks;
};

TEST_F(LivesPopup, WithNoLivesItSaysSoAndChecksForSentLivesAtOnce) {
    boot();
    auto p = open(0);
    EXPECT_EQ(game().popups.getTypeOfTopPopup(), std::optional<std::string>("popup_ool"));
    EXPECT_TRUE(w->hasText("Out of lives!"));
    // An ASSERT and not an EXPECT, because the lines below index checks[0], which must exist.
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_TRUE(checks[0].forceCheck) << "past the 60-second throttle";
    EXPECT_EQ(checks[0].buttonOptionsSend["text"], "Send");
    EXPECT_EQ(checks[0].buttonOptionsAccept["text"], "Accept");
    ASSERT_TRUE(checks[0].acceptLifeFn);
    // Plays the part of the player accepting a sent life; the count goes from 0 to 1.
    checks[0].acceptLifeFn();
    EXPECT_EQ(game().heart_display.getLives(), 1) << "accepting a life adds one";
}

TEST_F(LivesPopup, WithLivesLeftItSaysLivesLeftAndChecksNothing) {
    boot();
    auto p = open(3);
    EXPECT_TRUE(w->hasText("Lives left"));
    EXPECT_FALSE(w->hasText("Out of lives!"));
    EXPECT_TRUE(checks.empty());
}

TEST_F(LivesPopup, TheHeartIsOneAndAHalfTimesBiggerWithADarkCountdown) {
    boot();
    auto p = open(3);
    ASSERT_TRUE(p->heartWidget);
    EXPECT_DOUBLE_EQ(p->heartWidget->xScale, 1.5);
    ASSERT_TRUE(p->heartWidget->countdownText());
    EXPECT_TRUE(p->heartWidget->countdownText()->effectivelyVisible());
    EXPECT_EQ(p->heartWidget->countdownText()->color, engine::Color(kit::Colors::lightgray));
    // The wait spans two whole seconds, so the text is read after the countdown has had time to
    // tick. The pattern then takes any second of minute 19 or 20: it proves the mm:ss shape and
    // the rough time left without depending on the exact tick.
    w->advance(2100);
    const std::string t = p->heartWidget->countdownText()->text();
    EXPECT_TRUE(std::regex_match(t, std::regex("(19|20):[0-5][0-9]"))) << t;
}

TEST_F(LivesPopup, CloseRunsTheContinuationTheBackKeyDoesNotAndBothEndTheHeart) {
    boot();
    int continued = 0;
    auto p = open(0, [&] { ++continued; });
    // A second reference to the widget, held so that it can still be asked whether it was
    // destroyed once the popup has gone.
    auto widget = p->heartWidget;
    w->tapObject(*p->closeButton);
    w->advance(100);
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(game().popups.numPopupsShowing(), 0);
    EXPECT_TRUE(widget->destroyed());

    // Reuses the same counter, so the check after the back key expects it to stay at 1, the value
    // left by the close button.
    auto q = open(0, [&] { ++continued; });
    auto widget2 = q->heartWidget;
    w->engine().injectKey("back", "down");
    w->engine().injectKey("back", "up");
    w->advance(100);
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(game().popups.numPopupsShowing(), 0);
    EXPECT_TRUE(widget2->destroyed()) << "onPopped ends the widget and its countdown";
    // The destroyed widget may have no countdown text any more, so an empty string takes its place
    // in both readings. The 3000 ms between them cover several one-second ticks: a countdown still
    // running would change the text and fail the comparison.
    const std::string before = widget2->countdownText() ? widget2->countdownText()->text() : "";
    w->advance(3000);
    EXPECT_EQ(widget2->countdownText() ? widget2->countdownText()->text() : "", before);
}

TEST_F(LivesPopup, TheDesktopFillsTheLivesAtOnceAndCloses) {
    boot("desktop");
    int continued = 0;
    auto p = open(2, [&] { ++continued; });
    w->tapObject(*p->moreLivesButton);
    w->advance(100);
    EXPECT_EQ(game().heart_display.getLives(), 10);
    // The refill closes the popup the way the close button does, so the continuation runs, once.
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(game().popups.numPopupsShowing(), 0);
    EXPECT_TRUE(w->store->purchases.empty()) << "no purchase on the desktop";
}

// The parameter is the device name given to boot. LivesPopup already derives from testing::Test,
// so only the parameter interface is added; deriving from TestWithParam as well would bring in
// Test twice.
class LivesPurchase : public LivesPopup, public ::testing::WithParamInterface<std::string> {};

TEST_P(LivesPurchase, APurchaseFillsUpToTheMaximumNotBeyond) {
    boot(GetParam());
    int continued = 0;
    auto p = open(2, [&] { ++continued; });
    w->tapObject(*p->moreLivesButton);
    w->advance(100);
    // The tap only starts the purchase: the test store notes the product id and waits. The outcome
    // comes when the test calls report, which makes the time between the two observable.
    ASSERT_EQ(w->store->purchases, std::vector<std::string>{"com.orvanta.quibbly.extra_lives"});
    EXPECT_EQ(game().heart_display.getLives(), 2) << "nothing before the store answers";
    EXPECT_EQ(game().popups.numPopupsShowing(), 1);
    ASSERT_TRUE(w->store->report("purchased", "com.orvanta.quibbly.extra_lives"));
    w->advance(100);
    // Starting from 2, adding a full set of 10 would give 12; the purchase sets the count to the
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
    // A cancelled purchase leaves the popup open and the continuation unrun, so the player is
    // still at the same choice with 0 lives.
    ASSERT_TRUE(w->store->report("cancelled", "com.orvanta.quibbly.extra_lives"));
    w->advance(100);
    EXPECT_EQ(game().heart_display.getLives(), 0);
    EXPECT_EQ(continued, 0);
    EXPECT_EQ(game().popups.getTypeOfTopPopup(), std::optional<std::string>("popup_ool"));
}

TEST_P(LivesPurchase, APurchaseCompletingAfterThePopupWasRemovedStillFillsTheLives) {
    boot(GetParam());
    int continued = 0;
    auto p = open(0, [&] { ++continued; });
    w->tapObject(*p->moreLivesButton);
    w->advance(100);
    // Pops the popup while the store's answer is still outstanding. The handler of the purchase
    // must therefore not depend on the popup being on show, or a paid refill would be lost.
    w->engine().injectKey("back", "down");
    w->engine().injectKey("back", "up");
    w->advance(100);
    ASSERT_EQ(game().popups.numPopupsShowing(), 0);
    ASSERT_TRUE(w->store->report("purchased", "com.orvanta.quibbly.extra_lives"));
    w->advance(100);
    EXPECT_EQ(game().heart_display.getLives(), 10);
    // Neither the back key nor the late purchase runs the continuation, which belongs to a popup
    // that is no longer there.
    EXPECT_EQ(continued, 0) << "nothing else happens";
}

// Runs each of the three purchase tests once per phone, six runs in all. The desktop is left out
// because it refills without the store.
INSTANTIATE_TEST_SUITE_P(Phones, LivesPurchase, ::testing::Values("ios", "android"));

TEST_F(LivesPopup, AskFriendsLogsInFirstThenOpensThePickerAndTheRequest) {
    boot();
    std::function<void()> afterLogin;
    std::vector<nlohmann::json> pickers, dialogs;
    std::function<void()> onAsk;
    auto& hooks = game().social_hooks;
    // Stores the function instead of running it, so the test can look at the state between the
    // request to log in and the login succeeding.
    hooks.loginThenRunFunction = [&](std::function<void()> fn) { afterLogin = std::move(fn); };
    hooks.askFriendsFn = [&](engine::Group*, std::function<void()> ask, const std::string& file,
                             const nlohmann::json& options) {
        EXPECT_EQ(file, "images/btn1_background_516x118.png");
        pickers.push_back(options);
        onAsk = std::move(ask);
    };
    // Stands for the friends picked; the same string must come back as the "to" field of the
    // request.
    hooks.generateToParameterFn = [] { return std::string("11,22"); };
    // The dialog's result callback is ignored, so the request stays unanswered while the test
    // checks that the popup is still there.
    hooks.requestsDialogFn = [&](const nlohmann::json& o, std::function<void(int)>) { dialogs.push_back(o); };

    auto p = open(0);
    w->tapObject(*p->askFriendsButton);
    w->advance(100);
    EXPECT_EQ(w->events("Clicked Ask FB Friends"), 1u);
    EXPECT_TRUE(pickers.empty()) << "not logged in: the login comes first";
    ASSERT_TRUE(afterLogin);
    // Plays a successful login. The picker opens inside this call, with no frame needed in
    // between, and onAsk below opens the dialog in the same way.
    afterLogin();
    ASSERT_EQ(pickers.size(), 1u);
    EXPECT_EQ(pickers[0]["text"], "Ask Friends");
    EXPECT_EQ(pickers[0]["fontSize"], 26);
    EXPECT_EQ(pickers[0]["fixedWidth"], 172);
    ASSERT_TRUE(onAsk);
    onAsk();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0]["message"], "Can you please send me a free life? I'll be sure to return the favor!");
    EXPECT_EQ(dialogs[0]["title"], "Request a free life");
    EXPECT_EQ(dialogs[0]["data"], "request.life");
    EXPECT_EQ(dialogs[0]["to"], "11,22");
    EXPECT_EQ(game().popups.getTypeOfTopPopup(), std::optional<std::string>("popup_ool")) << "the popup stays";
}

TEST_F(LivesPopup, WithoutASocialNetworkAskFriendsEndsAtTheLogin) {
    boot();
    // This test installs no login hook, so the tap goes through the default login path: both
    // events are logged, nothing follows, and the popup stays.
    auto p = open(0);
    w->tapObject(*p->askFriendsButton);
    w->advance(100);
    EXPECT_EQ(w->events("Clicked Ask FB Friends"), 1u);
    EXPECT_EQ(w->events("Called fb_utils.LoginThenRunFunction()"), 1u);
    EXPECT_EQ(game().popups.numPopupsShowing(), 1);
}

}  // namespace
}  // namespace quibbly::testing
