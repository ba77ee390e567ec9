/*
 * Lays out the title screen and sends each button to its destination. Friends and Leaderboards
 * share one path: the tap is logged, then the second step runs at once for a logged-in player, or
 * after the connect dialog and a login. Celebrities needs no login here. These three turn the
 * buttons off while their data loads, and the loading callback turns them on and moves on. The
 * picture names and size functions at the top serve both create() and fetchPicturesAhead(), so the
 * pictures are requested at the sizes they are drawn.
 */
#include "screens/scene_title.h"

#include <algorithm>

#include "app/device_profile.h"
#include "app/globals.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "kit/buttons.h"
#include "kit/popups.h"
#include "kit/screen.h"
#include "kit/sounds.h"
#include "kit/utils.h"
#include "model/person.h"
#include "model/template.h"
#include "platform/analytics.h"
#include "screens/leaderboard.h"
#include "screens/popup_friends_menu.h"
#include "screens/scene_game.h"
#include "services/ads.h"
#include "services/gamenetwork_utils.h"
#include "services/popup_share.h"
#include "services/sharing.h"
#include "social/fb_apprequests_popup.h"
#include "social/fb_utils.h"

namespace quibbly {

namespace {

// Applied to the pixel sizes of the three large button pictures: 516 by 118 is drawn at 232.2 by
// 53.1.
constexpr double kBigButtonScale = 0.45;
constexpr double kIconSize = 40;
constexpr double kIconMargin = 8;

const char* soundFile(bool on) { return on ? "images/sound_on_pimsel_120.png" : "images/sound_off_pimsel_120.png"; }
const char* musicFile(bool on) { return on ? "images/music_on_pimsel_120.png" : "images/music_off_pimsel_120.png"; }

constexpr const char* kBackground = "images/background_720x1280.jpg";
constexpr const char* kLogo = "images/logo_545x548.png";
constexpr const char* kBand = "images/truetruefalse_719x82.png";
constexpr const char* kFriendsButton = "images/btn_friends_516x118.png";
constexpr const char* kCelebritiesButton = "images/btn_celebrities_516x117.png";
constexpr const char* kLeaderboardsButton = "images/btn_leaderboards_410x93.png";
constexpr const char* kShareIcon = "images/share_gray_128.png";
const char* gameNetworkIcon(const DeviceProfile& device) {
    return device.platform.ios ? "images/gamecenter_gray_128.png" : "images/gpgs_achievements_gray_128.png";
}

// The sizes the screen draws its pictures at, for create() and for fetching them ahead.
double logoSize(const kit::Screen& s) { return std::min(190.0, s.screenHeight * 0.37); }
// Keeps the picture's 545 to 548 proportions. On a screen 480 high the logo is 177.6 wide and
// about 178.6 high; from a height of about 514 upwards its width stays at 190.
double logoHeight(const kit::Screen& s) { return logoSize(s) * 548 / 545; }
// The band spans the whole width, and its height follows from the picture's proportions: about
// 36.5 on a screen 320 wide.
double bandHeight(const kit::Screen& s) { return s.screenWidth * 82 / 719; }
constexpr double kFriendsSize[2] = {516, 118}, kCelebritiesSize[2] = {516, 117}, kLeaderboardsSize[2] = {410, 93};

}  // namespace

// Reads no member of the scene: all it needs comes in as arguments. A picture added to create()
// has to be added here as well to be fetched ahead.
void SceneTitle::fetchPicturesAhead(engine::Engine& engine, const DeviceProfile& device, const kit::Screen& s,
                                    bool soundOn) {
    auto big = [&](const char* file, const double(&size)[2]) {
        engine.prefetchPicture(file, size[0] * kBigButtonScale, size[1] * kBigButtonScale);
    };
    engine.prefetchPicture(kBackground, s.screenWidth, s.screenHeight);
    engine.prefetchPicture(kLogo, logoSize(s), logoHeight(s));
    engine.prefetchPicture(kBand, s.screenWidth, bandHeight(s));
    big(kFriendsButton, kFriendsSize);
    big(kCelebritiesButton, kCelebritiesSize);
    big(kLeaderboardsButton, kLeaderboardsSize);
    // Just the sound picture for the current setting is fetched, not the one for the opposite
    // state. The music switch is left out, as it stays hidden.
    for (const char* icon : {soundFile(soundOn), gameNetworkIcon(device), kShareIcon})
        engine.prefetchPicture(icon, kIconSize, kIconSize);
}

void SceneTitle::create(engine::Group& view, const nlohmann::json&) {
    auto& g = m_game;
    auto& display = g.engine.display();
    const auto& s = g.screen;
    const double cx = s.centerX;
    const double top = s.screenTop, h = s.screenHeight;

    auto bg = display.newImage(&view, kBackground, s.screenWidth, s.screenHeight);
    bg->x = s.screenLeft + s.screenWidth / 2;
    bg->y = top + h / 2;

    // The logo in the upper quarter, the band across the middle, the three large buttons
    // below it; spaced by the visible height so a taller screen spreads them out.
    auto logo = display.newImage(&view, kLogo, logoSize(s), logoHeight(s));
    logo->x = cx;
    logo->y = top + h * 0.235;

    auto band = display.newImage(&view, kBand, s.screenWidth, bandHeight(s));
    band->x = cx;
    band->y = top + h * 0.47;

    // Here y is a fraction of the visible height, measured from the top: 0.595 of 480 puts the
    // centre 285.6 down. The action is a pointer to a member function and is captured by value,
    // because the button calls it long after this helper has returned.
    auto big = [&](const char* file, const double(&size)[2], double y, void (SceneTitle::*action)()) {
        kit::ButtonOptions o;
        o.fixedWidth = size[0] * kBigButtonScale;
        o.fixedHeight = size[1] * kBigButtonScale;
        o.group = &view;
        auto b = g.buttons.newGraphical(
            file, [this, action] { (this->*action)(); }, o);
        b->x = cx;
        b->y = top + h * y;
        return b;
    };
    friendsButton = big(kFriendsButton, kFriendsSize, 0.595, &SceneTitle::onFriends);
    celebritiesButton = big(kCelebritiesButton, kCelebritiesSize, 0.72, &SceneTitle::onCelebrities);
    leaderboardsButton = big(kLeaderboardsButton, kLeaderboardsSize, 0.835, &SceneTitle::onLeaderboards);
    // The words drawn in the pictures, for the keyboard.
    friendsButton->keyLabel = "Friends";
    celebritiesButton->keyLabel = "Celebrities";
    leaderboardsButton->keyLabel = "Leaderboards";

    const double iconY = s.screenBottom - kIconMargin - kIconSize / 2;
    auto icon = [&](const std::string& file, double x, std::function<void()> action) {
        kit::ButtonOptions o;
        o.fixedWidth = kIconSize;
        o.fixedHeight = kIconSize;
        o.group = &view;
        auto b = g.buttons.newGraphical(file, std::move(action), o);
        b->x = x;
        b->y = iconY;
        return b;
    };
    // Centres of the outermost icons. A neighbour sits one icon and one margin further in, 48
    // units away, which is how the music switch and the share button are placed.
    const double right = s.screenRight - kIconMargin - kIconSize / 2;
    const double left = s.screenLeft + kIconMargin + kIconSize / 2;

    // Built without the icon() helper because this button alone needs its own opacity.
    kit::ButtonOptions so;
    so.fixedWidth = kIconSize;
    so.fixedHeight = kIconSize;
    so.alphaWhenEnabled = 0.75;
    so.group = &view;
    soundSwitch = g.buttons.newGraphical(
        soundFile(g.sounds.savedData.soundOn), [this] { onSoundSwitch(); }, so);
    soundSwitch->x = right;
    soundSwitch->y = iconY;

    // Created hidden and never shown: music cannot be switched on this screen.
    musicSwitch = icon(musicFile(g.sounds.savedData.musicOn), right - kIconSize - kIconMargin,
                       [this] { m_game.sounds.toggleMusicSetting(); });
    musicSwitch->isVisible = false;

    gameNetworkButton = icon(gameNetworkIcon(g.device_profile), left, [this] { onGameNetwork(); });
    shareButton = icon(kShareIcon, left + kIconSize + kIconMargin, [this] { onShare(); });
    soundSwitch->keyLabel = "Sound";
    gameNetworkButton->keyLabel = "Achievements";
    shareButton->keyLabel = "Share";
}

// The settings belong to the sounds module and may have changed since create() chose the pictures,
// so show() calls this each time. The null tests let it run before the switches exist.
void SceneTitle::updateSwitchPictures() {
    auto& saved = m_game.sounds.savedData;
    if (soundSwitch) soundSwitch->setParam("file", soundFile(saved.soundOn));
    if (musicSwitch) musicSwitch->setParam("file", musicFile(saved.musicOn));
}

void SceneTitle::show(const nlohmann::json&) {
    auto& g = m_game;
    updateSwitchPictures();
    g.ads.possiblyShowInterstitial();
    g.sounds.playBgMusic(g.sounds.getRandomBgMusic(), 0.03);
    // A friends menu may still be open on top when this screen is shown, and it is then refreshed
    // in place. The type is optional, so a popup without one simply does not match, and the cast
    // skips a popup that cannot be refreshed.
    if (auto top = g.popups.getTopPopup(); top && top->type() == std::optional<std::string>("popup_friends_menu")) {
        if (auto menu = std::dynamic_pointer_cast<RefreshablePopup>(top)) menu->refreshUI();
    }
    // Life requests from friends, at most once a minute (an accepted life is added by the
    // acceptor the Game gave the popup).
    g.fb_apprequests_popup.getAppRequests(nullptr, AppRequestsOptions::gameButtons(g.globals.ttlFont, false));
}

void SceneTitle::hide() { m_game.utils.cancelAllTimersAndTransitions(); }

void SceneTitle::onCelebrities() {
    auto& g = m_game;
    g.analytics.logEvent("scene_title: clicked Celebrities button");
    g.buttons.disableButtons();
    // The play screen's pictures decode off the game thread while the celebrities load.
    SceneGame::fetchPicturesAhead(g.engine, g.lie, g.screen, g.popup_instructions_playing);
    // The buttons stay off until this callback runs, so a second tap cannot start another load
    // meanwhile.
    g.person.loadCelebs("master", [this] {
        m_game.buttons.enableButtons();
        m_game.composer.gotoScene("scene_game", nlohmann::json{{"mode", TYPE_CELEB}});
    });
}

// Asks the player to connect and, after a login, runs the step given in then. The place named in
// where ends up in the analytics events, for example "Clicked Connect at FB Login at Friends
// click".
void SceneTitle::showConnectDialog(const std::string& text, const std::string& where, void (SceneTitle::*then)()) {
    auto& g = m_game;
    kit::MessageDialogOptions o;
    o.text = text;
    o.okText = "Connect!";
    o.cancelText = "Later";
    o.fontSize = 22;
    o.dimAlpha = 0.5;
    // The dialog's own defaults draw white text on the white box; this is the dark look the
    // play screen's dialog uses, so the text can be read.
    o.bgColor = kit::Colors::verydarkgray;
    o.textColor = kit::Colors::lightblue;
    o.textWidth = 215;
    o.okTextColor = kit::Colors::yellow;
    o.cancelTextColor = kit::Colors::lightgray;
    // The dialog's callbacks run after this function has returned, so where is captured as a copy
    // and not as the reference passed in.
    o.okCallBackFn = [this, where, then] {
        m_game.analytics.logEvent("Clicked Connect at FB Login at " + where + " click");
        m_game.fb_utils.LoginThenRunFunction([this, then] { (this->*then)(); });
    };
    // Choosing Later is logged and nothing more; the step in then does not run.
    o.cancelCallBackFn = [this, where] {
        m_game.analytics.logEvent("Clicked Later at FB Login at " + where + " click");
    };
    g.popups.newDialog(o);
}

// Reached directly from onFriends() or through the connect dialog after a login. The templates are
// loaded before the menu opens, and the menu is shown in this scene's view.
void SceneTitle::friendsStep2() {
    auto& g = m_game;
    g.buttons.disableButtons();
    g.template_.loadTemplates("templates", [this] {
        m_game.buttons.enableButtons();
        m_game.popup_friends_menu.show(&view());
    });
}

void SceneTitle::onFriends() {
    auto& g = m_game;
    // Logged before the login test, so taps by players who are not connected count too.
    g.analytics.logEvent("scene_title: clicked Friends button");
    if (g.fb_utils.IsLoggedIn()) {
        friendsStep2();
    } else {
        showConnectDialog("Connect to Facebook to play with friends! We will never post without your consent.",
                          "Friends", &SceneTitle::friendsStep2);
    }
}

void SceneTitle::leaderboardsStep2() {
    auto& g = m_game;
    g.buttons.disableButtons();
    // The list screen fills its rows from the leaderboard module when it is shown, so the scene
    // changes in the callback and not before.
    g.leaderboard.loadLeaderboards([this] {
        m_game.buttons.enableButtons();
        m_game.composer.gotoScene("scene_leaderboard_menu");
    });
}

void SceneTitle::onLeaderboards() {
    auto& g = m_game;
    g.analytics.logEvent("scene_title: clicked Leaderboards button");
    if (g.fb_utils.IsLoggedIn()) {
        leaderboardsStep2();
    } else {
        showConnectDialog("Connect to Facebook to compete with friends! We will never post without your consent.",
                          "Leaderboards", &SceneTitle::leaderboardsStep2);
    }
}

// The setting is switched first and then read back, so the picture shows the new state. The music
// switch is not touched.
void SceneTitle::onSoundSwitch() {
    m_game.sounds.toggleSoundSetting();
    soundSwitch->setParam("file", soundFile(m_game.sounds.savedData.soundOn));
}

void SceneTitle::onGameNetwork() {
    auto& g = m_game;
    // The event is chosen by the same iOS test as the button's icon, so any other platform is
    // logged under the second name.
    g.analytics.logEvent(g.device_profile.platform.ios ? "scene_title: GameCenter button"
                                                       : "scene_title: GPGS Achievements button");
    g.gamenetwork_utils.showAchievements(true);
}

void SceneTitle::onShare() {
    auto& g = m_game;
    g.analytics.logEvent("scene_title: Share button");
    // Android hands over to the sharing module and returns here; the popup below is for the other
    // platforms.
    if (g.device_profile.platform.android) {
        g.sharing.shareViaGoogle("Title Screen", "");
        return;
    }
    PopupShareOptions o;
    o.source = "Title Screen";
    o.shareMsgPrefix = "";
    o.framelessButtons = true;
    o.fontSize = 40;
    // Grey, dark enough to read at the menu's 0.6 opacity on its white panel.
    o.backButtonColor = kit::shade(kit::Colors::gray, 0.15);
    o.dimAlpha = 0.5;
    g.popup_share.newPopup(o);
}

}  // namespace quibbly
