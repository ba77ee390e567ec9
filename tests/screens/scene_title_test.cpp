// The title screen through taps: one celebrity load at a time, the connect dialog for a
// player who is not logged in, the sound switch across a restart, the game-network and share
// buttons of each platform, and the life-request check whenever the screen is shown.
#include <gtest/gtest.h>

#include "screens_world.h"

namespace quibbly::testing {
namespace {

// Taps the image, then runs the world for 100 ms so that the effects of the tap are in place when
// the caller looks. The result is the engine's answer to the tap itself, taken before that time
// passes. Tests with exact timings must add these 100 ms for each call.
bool tapImage(ScreensWorld& w, const std::string& file) {
    bool ok = w.world.testEngine().tapImage(file);
    w.advance(100);
    return ok;
}

// Counts requests sent, not loads finished, so a load that is still waiting or has failed is
// counted too.
size_t celebLoads(ScreensWorld& w) { return w.world.requestsMatching("/quibbly/master.jsp").size(); }

TEST(TitleScreen, TappingCelebritiesTwiceStartsOneLoad) {
    ScreensWorld w;
    w.bootToTitle();
    // The content server answers late: the buttons stay disabled until the load ends.
    w.world.http().fail("/quibbly/master.jsp", 1500);
    ASSERT_TRUE(tapImage(w, "images/btn_celebrities_516x117.png"));
    EXPECT_TRUE(w.game().buttons.buttonsDisabled());
    // A tap on a disabled button still returns true, because the image is there to be hit. That
    // the tap was ignored shows only in the request and event counts below.
    EXPECT_TRUE(tapImage(w, "images/btn_celebrities_516x117.png"));
    // Puts the third tap beyond the button's double-tap guard, so only the disabled state can be
    // what stops a second load.
    w.advance(300);
    EXPECT_TRUE(tapImage(w, "images/btn_celebrities_516x117.png"));
    EXPECT_EQ(celebLoads(w), 1u);
    EXPECT_EQ(w.events("scene_title: clicked Celebrities button"), 1u);
    EXPECT_EQ(w.scene(), "scene_title");
    // Three taps of 100 ms and the wait of 300 ms have used 600 ms. Another 1200 ms reaches 1800
    // ms, past the failure at 1500 ms that ends the load and lets the scene change.
    w.advance(1200);
    EXPECT_EQ(w.scene(), "scene_game");
    EXPECT_FALSE(w.game().buttons.buttonsDisabled());
    EXPECT_EQ(w.playScreen()->mode, TYPE_CELEB);
    EXPECT_FALSE(w.game().person.celebs.empty()) << "played from the packaged celebrities";
}

// One button that needs a login: the image to tap, the word its analytics events carry, and the
// text of the dialog it opens.
struct ConnectCase {
    std::string button;
    // Becomes part of the event name: "Friends" gives "Clicked Later at FB Login at Friends
    // click".
    std::string where;
    std::string text;
};
// GoogleTest finds this function through the namespace of its argument, so it must stay beside
// ConnectCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ConnectCase& c, std::ostream* os) { *os << c.button << " (" << c.where << ")"; }

// Holds no state of its own; each case builds a fresh ScreensWorld, so event and login counts
// start from nothing.
class ConnectDialog : public ::testing::TestWithParam<ConnectCase> {};

TEST_P(ConnectDialog, APlayerWhoIsNotLoggedInIsAskedToConnect) {
    const auto& c = GetParam();
    ScreensWorld w;
    w.bootToTitle();
    // Taken after the boot, so that the requests of the start-up itself do not count against the
    // check at the end.
    const size_t requestsBefore = w.world.requests().size();
    ASSERT_TRUE(tapImage(w, c.button));
    ASSERT_TRUE(w.hasText(c.text));
    EXPECT_TRUE(w.hasText("Connect!"));
    // Unlike a running load, the open dialog does not leave the game's buttons disabled.
    EXPECT_FALSE(w.game().buttons.buttonsDisabled());
    // The cast gives null when the top popup is of another kind, and the assertion then stops the
    // test before the options are read.
    auto dialog = std::dynamic_pointer_cast<kit::MessageDialog>(w.game().popups.getTopPopup());
    ASSERT_TRUE(dialog);
    EXPECT_DOUBLE_EQ(dialog->options.fontSize, 22);
    EXPECT_DOUBLE_EQ(dialog->options.dimAlpha, 0.5);

    ASSERT_TRUE(w.tap("Later"));
    w.advance(100);
    EXPECT_EQ(w.events("Clicked Later at FB Login at " + c.where + " click"), 1u);
    EXPECT_EQ(w.game().popups.numPopupsShowing(), 0);
    EXPECT_FALSE(w.game().buttons.buttonsDisabled());
    EXPECT_EQ(w.scene(), "scene_title");

    // "Connect!" asks for the login; nothing is loaded before it succeeds.
    w.advance(300);  // past the button's double-tap guard
    ASSERT_TRUE(tapImage(w, c.button));
    ASSERT_TRUE(w.tap("Connect!"));
    w.advance(100);
    EXPECT_EQ(w.events("Clicked Connect at FB Login at " + c.where + " click"), 1u);
    // The login is asked for but never answered in this test, which is why the continuation must
    // still be waiting and the scene unchanged.
    EXPECT_EQ(w.world.social->logins.size(), 1u);
    EXPECT_TRUE(w.game().fb_utils.hasAfterLoginFn()) << "the continuation waits for the login";
    EXPECT_EQ(w.world.requests().size(), requestsBefore) << "no load before the login";
    EXPECT_EQ(w.scene(), "scene_title");
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ConnectDialog,
    ::testing::Values(ConnectCase{"images/btn_friends_516x118.png", "Friends",
                                  "Connect to Facebook to play with friends! We will never post without your consent."},
                      ConnectCase{
                          "images/btn_leaderboards_410x93.png", "Leaderboards",
                          "Connect to Facebook to compete with friends! We will never post without your consent."}));

TEST(TitleScreen, TheSoundSwitchShowsTheSavedSettingAfterARestart) {
    ScreensWorld w;
    w.bootToTitle();
    // This pointer belongs to the game as it runs now. After the restart the scene is looked up
    // again, and this pointer must not be used any more.
    auto* title = dynamic_cast<SceneTitle*>(w.game().composer.scene("scene_title"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->soundSwitch->file, "images/sound_on_pimsel_120.png");
    EXPECT_DOUBLE_EQ(title->soundSwitch->alpha, 0.75);
    EXPECT_FALSE(title->musicSwitch->effectivelyVisible()) << "the music switch is never shown";
    ASSERT_TRUE(tapImage(w, "images/sound_on_pimsel_120.png"));
    // The same switch object changes its picture, so the pointer taken before the tap still shows
    // the new state.
    EXPECT_EQ(title->soundSwitch->file, "images/sound_off_pimsel_120.png");
    EXPECT_FALSE(w.game().sounds.savedData.soundOn);
    EXPECT_EQ(w.events("Toggled Sound to false"), 1u) << "the switch's event reaches the analytics";

    w.restart(60);
    auto* again = dynamic_cast<SceneTitle*>(w.game().composer.scene("scene_title"));
    EXPECT_EQ(again->soundSwitch->file, "images/sound_off_pimsel_120.png");
    // The field alone would not prove that the switch is on the screen; this asks the engine for
    // the displayed image.
    EXPECT_TRUE(w.world.testEngine().findImage("images/sound_off_pimsel_120.png"));
}

// Only iOS gets the Game Center button; Android and the desktop share the achievements one. A new
// world for each device keeps the event counts apart.
TEST(TitleScreen, GameNetworkButtonsByPlatform) {
    for (std::string device : {"ios", "android", "desktop"}) {
        TestWorldOptions o;
        o.device = device;
        ScreensWorld w(o);
        w.bootToTitle();
        const bool ios = device == "ios";
        const std::string file = ios ? "images/gamecenter_gray_128.png" : "images/gpgs_achievements_gray_128.png";
        EXPECT_FALSE(w.world.testEngine().findImage(ios ? "images/gpgs_achievements_gray_128.png"
                                                        : "images/gamecenter_gray_128.png"))
            << device;
        // A failed assertion leaves the whole test, so the devices after the failing one are not
        // tried. The device name in the message tells which one it was.
        ASSERT_TRUE(tapImage(w, file)) << device;
        EXPECT_EQ(w.events(ios ? "scene_title: GameCenter button" : "scene_title: GPGS Achievements button"), 1u)
            << device;
        EXPECT_TRUE(w.world.testEngine().findImage("images/share_gray_128.png")) << device;
    }
}

TEST(TitleScreen, ShareOnAndroidGoesStraightToTheShareSheet) {
    TestWorldOptions o;
    o.device = "android";
    ScreensWorld w(o);
    w.bootToTitle();
    ASSERT_TRUE(tapImage(w, "images/share_gray_128.png"));
    EXPECT_EQ(w.events("scene_title: Share button"), 1u);
    EXPECT_EQ(w.events("Share via Google from Title Screen"), 1u);
    // Must be an assertion: the lines below read the first entry, which would not exist if nothing
    // had been shared.
    ASSERT_EQ(w.shareSheet->shown.size(), 1u);
    EXPECT_EQ(w.shareSheet->shown[0].service, "");
    EXPECT_EQ(w.shareSheet->shown[0].message, "Come play Quibbly with me!");
    EXPECT_EQ(w.game().popups.numPopupsShowing(), 0);
}

// On these devices the tap only opens a menu. The checks cover the look given to it by the title
// screen (dimming, frameless entries, font size, back button colour) and the first entry, which
// differs by device.
TEST(TitleScreen, ShareElsewhereOpensTheMenuWithTheTitleScreensLook) {
    for (std::string device : {"ios", "desktop"}) {
        TestWorldOptions o;
        o.device = device;
        ScreensWorld w(o);
        w.bootToTitle();
        ASSERT_TRUE(tapImage(w, "images/share_gray_128.png"));
        EXPECT_EQ(w.events("Share Screen from Title Screen"), 1u) << device;
        auto menu = std::dynamic_pointer_cast<SharePopup>(w.game().popups.getTopPopup());
        ASSERT_TRUE(menu) << device;
        EXPECT_DOUBLE_EQ(menu->dim->alpha, 0.5);
        ASSERT_FALSE(menu->shareButtons.empty());
        EXPECT_TRUE(menu->shareButtons[0]->frameless);
        EXPECT_DOUBLE_EQ(menu->shareButtons[0]->fontSize, 40);
        EXPECT_EQ(menu->backButton->textColor, kit::shade(kit::Colors::gray, 0.15));
        EXPECT_EQ(menu->shareButtons[0]->label(), device == "ios" ? "Email" : "Share Now");
        // Frameless entries sit 15 apart.
        if (menu->shareButtons.size() > 1) {
            // Measures the gap from the end of the first entry to the start of the second, not the
            // distance between their centres: if the first ended at 100, the second would start at
            // 115.
            EXPECT_NEAR(menu->shareButtons[1]->contentBounds().yMin - menu->shareButtons[0]->contentBounds().yMax, 15,
                        0.01);
        }
        // Opening the menu shares nothing yet, in contrast to Android, where the same tap has
        // already filled this list.
        EXPECT_TRUE(w.shareSheet->shown.empty());
    }
}

// Stands for the friends menu, which stays open while the player visits a screen from it.
class FakeFriendsMenu : public kit::Popup, public RefreshablePopup {
public:
    explicit FakeFriendsMenu(engine::Engine& e) : group(e.display().newGroup(&e.stage().overlay())) {}
    std::optional<std::string> type() const override { return std::string("popup_friends_menu"); }
    // Does nothing, so a request to close it leaves the group and the refresh count as they are.
    void close() override {}
    std::shared_ptr<engine::DisplayObject> view() const override { return group; }
    // Only counts the calls, which lets the test tell one refresh from none or from two.
    void refreshUI() override { ++refreshed; }
    std::shared_ptr<engine::Group> group;
    int refreshed = 0;
};

TEST(TitleScreen, ShowingItAgainRefreshesTheFriendsMenuWhenItIsInFront) {
    ScreensWorld w;
    w.bootToTitle();
    // Leaves the title screen first, so that going to it below really shows it again.
    w.enterCelebrities();
    w.dismissInstructions();
    auto menu = std::make_shared<FakeFriendsMenu>(w.engine());
    w.game().popups.push(menu);
    w.game().composer.gotoScene("scene_title");
    w.advance(50);
    EXPECT_EQ(menu->refreshed, 1);

    // Not in front: no refresh.
    kit::MessageDialogOptions o;
    o.text = "on top";
    // The new dialog lies above the menu, which is still open but no longer the top popup. The
    // count must therefore stay at the 1 reached by the first visit.
    w.game().popups.newDialog(o);
    w.game().composer.gotoScene("scene_title");
    w.advance(50);
    EXPECT_EQ(menu->refreshed, 1);
}

}  // namespace
}  // namespace quibbly::testing
