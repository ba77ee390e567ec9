#pragma once
// The composition root: one instance of every module of the game, declared in the load
// order of start-up, so that construction order is load order. A member's name is the
// module's process-wide name (game.person, game.heart_display, game.saver); `template` is
// a keyword, so that module is game.template_.
//
// Modules get what they use by reference at construction. A module may hold a reference to
// one declared after it (the server link to the settings, the person store to the lie
// catalogue) as long as it does not use it while being constructed. Work a module
// defers "by one tick" is a 1 ms timer registered in its constructor; timers due at the same
// moment fire in registration order, so deferred steps run in load order.
//
// Where a lower floor needs a module above it, the lower floor owns a small interface and
// the module above implements it; the Game hands the implementer down at construction, so
// no seam can be left unset: kit/sounds.h (globals, analytics), kit/popups.h (the platform's
// web view), server/requests.h and server/ltv.h (settings), server/player_identity.h
// (fb_utils), server/service_hooks.h (ads, kiip_utils, appsflyer_utils, gamethrive_utils),
// model/progress.h (gamenetwork_utils, leaderboard), social/fb_apprequests_popup.h
// (life_gifts).
//
// Construction is module loading (start-up steps 1 to 8); start() runs steps 9 to 13: the
// status bar, the check-in (whose outcome opens scene_title), the game network, the store,
// the life-cycle handler. Helpers that add modules put them at their place in the order
// below with a small edit.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/device_profile.h"
#include "app/globals.h"
#include "kit/buttons.h"
#include "kit/colors.h"
#include "kit/fonts.h"
#include "kit/log.h"
#include "kit/platform_flags.h"
#include "kit/popups.h"
#include "kit/saver.h"
#include "kit/screen.h"
#include "kit/sounds.h"
#include "kit/string_extensions.h"
#include "kit/table_extensions.h"
#include "kit/toast.h"
#include "kit/utils.h"
#include "kit/utils_random.h"
#include "model/heart_display.h"
#include "model/lie.h"
#include "model/person.h"
#include "model/question.h"
#include "model/template.h"
#include "platform/analytics.h"
#include "screens/checkbox.h"
#include "screens/leaderboard.h"
#include "screens/popup_friends_menu.h"
#include "screens/popup_instructions_playing.h"
#include "screens/popup_instructions_template.h"
#include "screens/popup_ool.h"
#include "server/android_back_button.h"
#include "server/bsi.h"
#include "server/frame_rate.h"
#include "server/language.h"
#include "server/ltv.h"
#include "server/rating.h"
#include "server/requests.h"
#include "server/settings.h"
#include "services/ads.h"
#include "services/appsflyer_utils.h"
#include "services/gamenetwork_utils.h"
#include "services/gamethrive_utils.h"
#include "services/kiip_utils.h"
#include "services/offers.h"
#include "services/popup_share.h"
#include "services/sharing.h"
#include "services/store_utils.h"
#include "shell/life_gifts.h"
#include "shell/platform_services.h"
#include "shell/skin.h"
#include "social/fb_apprequests_popup.h"
#include "social/fb_askfriends_popup.h"
#include "social/fb_friends.h"
#include "social/fb_pics.h"
#include "social/fb_utils.h"

namespace engine {
class Driver;
class Engine;
class SceneManager;
}  // namespace engine

namespace quibbly {

struct GameOptions {
    // The launch-argument record the engine passes to the entry module, kept unchanged.
    nlohmann::json launchArgs = nlohmann::json::object();
};

class Game {
public:
    Game(engine::Engine& engine, PlatformServices services, GameOptions options = {});
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Start-up steps 9 to 13. Called once, after construction.
    void start();
    // Starts decoding the splash's pictures, at the sizes the splash draws them, before the
    // game is built: they decode while the modules load their records. start() fetches
    // them in any case (once only).
    static void fetchSplashAhead(engine::Engine& engine);

    // The driver's `state`: every module's saved record under the module's name, the lives,
    // the current question, the settings table, the current scene.
    nlohmann::json stateJson() const;
    // The driver's `events`: the analytics events logged so far, in order.
    nlohmann::json eventsJson() const;
    // Adds `state` and `events` to a driver.
    void addDriverCommands(engine::Driver& driver);

    engine::Engine& engine;

    // Process-wide values of the device profile and of start-up.
    DeviceProfile device_profile;

private:
    PlatformServices m_services;  // before every module that uses a service
    // The root's own records: the kit's platform flags (handed to the kit's modules below)
    // and the launch arguments.
    kit::PlatformFlags platform_flags;
    nlohmann::json launchArgs;

public:
    // Written by the life-cycle handler only.
    int64_t whenAppWasLastSuspendedInSec = 0;
    int64_t lengthOfLastSuspensionInSec = 0;

    // The engine's analytics library (Flurry events) and the GameAnalytics client.
    AnalyticsLog analytics_log;
    Analytics analytics;
    GameAnalytics game_analytics;

    Globals globals;

    // The shared library, in the order of its loader.
    kit::Log log;
    kit::StringExtensions string_extensions;
    kit::TableExtensions table_extensions;
    kit::Fonts fonts;
    kit::Colors colors;
    kit::Screen screen;
    kit::Saver saver;
    Bsi bsi;
    kit::Toast toast;
    kit::Utils utils;
    ServerRequests requests;  // the server operations of utils
    kit::Sounds sounds;
    kit::Buttons buttons;
    FrameRate frame_rate;
    kit::UtilsRandom utils_random;
    kit::Popups popups;
    Language language;

    // The service modules.
    AndroidBackButton android_back_button;
    Ads ads;
    Settings settings;
    Rating rating;
    Sharing sharing;
    FbUtils fb_utils;
    FbPics fb_pics;  // the profile pictures of fb_utils
    FbFriends fb_friends;
    Ltv ltv;
    GamenetworkUtils gamenetwork_utils;
    Offers offers;
    PopupShare popup_share;
    StoreUtils store_utils;
    GamethriveUtils gamethrive_utils;
    AppsflyerUtils appsflyer_utils;
    KiipUtils kiip_utils;

    Skin skin;

    // The engine's scene manager.
    engine::SceneManager& composer;

    // The game modules.
    PersonStore person;
    TemplateStore template_;
    LieCatalogue lie;
    QuestionStore question;
    HeartDisplay heart_display;
    CheckboxModule checkbox;
    PopupOol popup_ool;
    PopupInstructionsTemplate popup_instructions_template;
    PopupInstructionsPlaying popup_instructions_playing;
    PopupFriendsMenu popup_friends_menu;
    Leaderboard leaderboard;
    // The social popups: the incoming life requests (what an accepted gift gives: life_gifts)
    // and the friend picker.
    LifeGifts life_gifts;
    FbAskfriendsPopup fb_askfriends_popup;
    FbApprequestsPopup fb_apprequests_popup;

    // The services, for the modules and tests.
    PlatformServices& services() { return m_services; }

    // Scheme and host of the social network's graph endpoint: the configured
    // "facebookGraphServer" (HOST[:PORT], or a full address), https when the setting useSSL
    // is true and plain http otherwise, like the command server.
    std::string graphBaseURL() const;

    // The name under which the start-up continuation opens the first screen.
    static constexpr const char* kTitleScene = "scene_title";

private:
    void showSplash();
    static constexpr int64_t kSplashLingerMs = 1000;
    std::shared_ptr<engine::Group> m_splash;  // the start-up screen until the title shows
    int m_systemListener = 0;
    bool m_started = false;
};

}  // namespace quibbly
