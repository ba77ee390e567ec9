/*
 * Builds the game's modules once, wires them to one another by reference, and carries the game
 * from a bare engine to its first screen. The constructor fills the gaps in the platform services,
 * builds the modules on top of them and registers five screen factories, which run only when the
 * scene manager needs a screen. start() then puts up the splash, begins the server check-in, and
 * opens the title from the check-in's continuation. The splash is drawn from the same path and
 * size helpers that prefetch its pictures, before or after the Game exists. The rest reads the
 * live modules to answer a driver. Several callbacks capture the Game itself, so it has to stay at
 * one address and be fully built before they run.
 */
#include "shell/game.h"

#include <algorithm>

#include "engine/driver.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "engine/scene.h"
#include "screens/scene_game.h"
#include "screens/scene_leaderboard.h"
#include "screens/scene_leaderboard_menu.h"
#include "screens/scene_template.h"
#include "screens/scene_title.h"

namespace quibbly {

namespace {

// Takes the services by value, completes that copy and hands it back, so the constructor can
// initialise m_services in one expression. A graph address function supplied by the caller is
// kept. Otherwise the given one goes in before fillMissing runs, so it is already there for
// whatever that call builds.
PlatformServices withSandboxes(PlatformServices services, engine::Engine& engine, const DeviceProfile& device,
                               std::function<std::string()> graphBaseURL) {
    // The function is only stored here and must not be called yet: the constructor passes one that
    // ends in graphBaseURL(), which reads the settings module, and that module is constructed long
    // after m_services.
    if (!services.socialGraphBaseURL) services.socialGraphBaseURL = std::move(graphBaseURL);
    services.fillMissing(engine, device);
    return services;
}

// Joins two views of the same device: the derived profile gives the platform and model, the
// engine's raw record gives the display size. Both the constructor and fetchSplashAhead go through
// here, so the screen metrics worked out before the game exists agree with those of the game's own
// screen.
kit::PlatformFlags flagsFrom(const DeviceProfile& d, const engine::DeviceInfo& info) {
    kit::PlatformFlags f;
    // Only Android reports its display size in inches; elsewhere the screen metrics estimate it.
    if (d.platform.android) f.setReportedDisplay(info.displayInches, info.displayPixelsWide, info.displayPixelsHigh);
    f.ios = d.platform.ios;
    f.android = d.platform.android;
    f.mac = d.platform.mac;
    f.isGear = d.isGear;
    f.model = d.MODEL;
    f.iVersion = d.iVersion;
    return f;
}

// The splash: the title's background and its logo, where and as large as the title draws
// them.
constexpr const char* kSplashBackground = "images/background_720x1280.jpg";
constexpr const char* kSplashLogo = "images/logo_545x548.png";
// Width of the logo: 37 percent of the screen's height, capped at 190. A height of 480 gives
// 177.6; a height of 568 would give 210.16 and so yields 190. The cap takes over at a height of
// about 513.5.
double splashLogoSize(const kit::Screen& screen) { return std::min(190.0, screen.screenHeight * 0.37); }
// Keeps the picture's own proportions, 545 wide by 548 high, so a width of 190 gives a height of
// about 191.05. A logo file of another shape needs new numbers here as well as a new path.
double splashLogoHeight(const kit::Screen& screen) { return splashLogoSize(screen) * 548 / 545; }

// The sizes asked for here have to equal those showSplash passes to newImage, because the scaled
// copies are prepared for the size drawn. Change a path or size in one place only and the work
// done ahead no longer fits what the splash draws.
void fetchSplashPictures(engine::Engine& engine, const kit::Screen& screen) {
    engine.prefetchPicture(kSplashBackground, screen.screenWidth, screen.screenHeight);
    engine.prefetchPicture(kSplashLogo, splashLogoSize(screen), splashLogoHeight(screen));
}

}  // namespace

// Static because no Game exists yet: it derives a temporary profile and screen from the engine
// alone. Both are gone when it returns, and the prefetch calls receive just paths and numbers from
// them.
void Game::fetchSplashAhead(engine::Engine& engine) {
    const DeviceProfile device(engine.device());
    fetchSplashPictures(engine, kit::Screen(engine, flagsFrom(device, engine.device())));
}

// Members are initialised in the order game.h declares them, whatever the order of this list, so
// moving a declaration there changes start-up while moving a line here does not. device_profile
// has to precede m_services, which needs it, and later modules dereference services such as
// *m_services.flurry, which relies on withSandboxes having filled the gaps first. The store goes
// in as a plain pointer instead. Many arguments name members built later (log gets fonts and
// screen), so at that point a constructor may keep the reference but not use the object.
Game::Game(engine::Engine& engine_, PlatformServices services, GameOptions options)
    : engine(engine_),
      device_profile(engine_.device()),
      m_services(withSandboxes(std::move(services), engine_, device_profile, [this] { return graphBaseURL(); })),
      platform_flags(flagsFrom(device_profile, engine_.device())),
      launchArgs(std::move(options.launchArgs)),
      analytics(*m_services.flurry, analytics_log),
      game_analytics(*m_services.gameAnalytics, analytics_log),
      globals(engine_, device_profile),
      log(engine_, fonts, screen, platform_flags),
      string_extensions(engine_, fonts),
      fonts(engine_, platform_flags),
      screen(engine_, platform_flags),
      saver(engine_),
      bsi(engine_, saver, APP_VERSION),
      toast(engine_, fonts, globals, screen, sounds, platform_flags),
      utils(engine_, fonts, sounds, screen),
      requests(engine_, device_profile, log, bsi, settings),
      sounds(engine_, saver, platform_flags, globals, analytics),
      buttons(engine_, sounds, fonts, globals, screen),
      frame_rate(saver),
      utils_random(engine_.random()),
      popups(engine_, buttons, utils, string_extensions, fonts, globals, screen, *m_services.webView),
      language(engine_, saver, device_profile),
      android_back_button(engine_, popups, globals, analytics, ads),
      ads(engine_, device_profile, settings, bsi, ltv, analytics, offers, requests, m_services.adNetworks(),
          *m_services.advertisingId),
      settings(engine_, saver, toast, log, device_profile, requests, ltv, analytics, game_analytics, ads, kiip_utils,
               appsflyer_utils),
      rating(engine_, saver, settings, analytics, *m_services.mail, globals, requests),
      sharing(engine_, globals, analytics, *m_services.shareSheet),
      fb_utils(engine_, saver, log, toast, globals, analytics, game_analytics, requests, sharing,
               *m_services.socialNetwork, fb_pics, fb_friends, gamenetwork_utils, appsflyer_utils),
      fb_pics(engine_, std::function<std::string()>([this] { return graphBaseURL(); })),
      fb_friends(engine_, saver, requests, fb_utils),
      ltv(engine_, saver, requests, settings, fb_utils, game_analytics, gamethrive_utils, appsflyer_utils),
      gamenetwork_utils(engine_, saver, device_profile, globals, settings, *m_services.gameNetwork),
      offers(engine_, settings, ltv, popups, screen),
      popup_share(engine_, popups, buttons, utils, globals, screen, toast, settings, device_profile, analytics,
                  *m_services.mail, *m_services.sms, *m_services.shareSheet, sharing),
      store_utils(device_profile, saver, toast, log, analytics, ltv, m_services.store.get()),
      gamethrive_utils(engine_, log, globals, bsi, ltv, *m_services.push),
      appsflyer_utils(engine_, log, globals, device_profile, settings, *m_services.attribution),
      kiip_utils(engine_, saver, device_profile, settings, analytics, *m_services.rewards),
      skin(globals),
      composer(engine_.scenes()),
      person(engine_, saver, toast, requests, fb_utils, lie),
      template_(engine_, saver, toast, requests, analytics, game_analytics, gamenetwork_utils),
      lie(engine_, saver, person, gamenetwork_utils),
      question(engine_, saver, toast, person, lie, requests, fb_utils, analytics, game_analytics, leaderboard),
      heart_display(engine_, saver, settings, globals, fonts, screen, sounds, utils),
      checkbox(engine_, sounds),
      popup_ool(engine_, popups, buttons, fonts, globals, screen, heart_display, settings, device_profile, fb_utils,
                analytics, fb_askfriends_popup, fb_apprequests_popup, store_utils),
      popup_instructions_template(engine_, popups, buttons, fonts, globals, screen),
      popup_instructions_playing(engine_, popups, buttons, fonts, globals, screen),
      popup_friends_menu(engine_, popups, buttons, utils, fonts, globals, screen, template_, lie, person, fb_utils,
                         fb_askfriends_popup, popup_instructions_playing, analytics),
      leaderboard(engine_, requests, toast, fb_utils),
      life_gifts(heart_display),
      fb_askfriends_popup(engine_, popups, buttons, toast, fonts, string_extensions, globals, screen, fb_friends),
      fb_apprequests_popup(engine_, requests, fb_utils, toast, popups, buttons, fonts, string_extensions, globals,
                           screen, analytics, life_gifts) {
    // The screens; each is created on first use and kept.
    composer.registerScene(SceneTitle::kName, [this] {
        // The factory reads the members when it runs, not when it is registered. Designated
        // initialisers must follow the order in which the Modules struct declares its fields, so a
        // screen that needs another module gets a field there and an entry at the matching place
        // here. The same holds for the four factories below.
        return std::make_unique<SceneTitle>(
            SceneTitle::Modules{.ads = ads,
                                .analytics = analytics,
                                .buttons = buttons,
                                .composer = composer,
                                .device_profile = device_profile,
                                .engine = engine,
                                .fb_apprequests_popup = fb_apprequests_popup,
                                .fb_utils = fb_utils,
                                .gamenetwork_utils = gamenetwork_utils,
                                .globals = globals,
                                .leaderboard = leaderboard,
                                .lie = lie,
                                .person = person,
                                .popup_friends_menu = popup_friends_menu,
                                .popup_instructions_playing = popup_instructions_playing,
                                .popup_share = popup_share,
                                .popups = popups,
                                .screen = screen,
                                .sharing = sharing,
                                .sounds = sounds,
                                .template_ = template_,
                                .utils = utils});
    });
    composer.registerScene(SceneGame::kName, [this] {
        return std::make_unique<SceneGame>(SceneGame::Modules{.ads = ads,
                                                              .analytics = analytics,
                                                              .buttons = buttons,
                                                              .checkbox = checkbox,
                                                              .composer = composer,
                                                              .engine = engine,
                                                              .fb_askfriends_popup = fb_askfriends_popup,
                                                              .fb_pics = fb_pics,
                                                              .fb_utils = fb_utils,
                                                              .fonts = fonts,
                                                              .globals = globals,
                                                              .heart_display = heart_display,
                                                              .lie = lie,
                                                              .ltv = ltv,
                                                              .person = person,
                                                              .popup_instructions_playing = popup_instructions_playing,
                                                              .popup_ool = popup_ool,
                                                              .popups = popups,
                                                              .question = question,
                                                              .rating = rating,
                                                              .screen = screen,
                                                              .sounds = sounds,
                                                              .string_extensions = string_extensions,
                                                              .toast = toast,
                                                              .utils = utils});
    });
    composer.registerScene(SceneTemplate::kName, [this] {
        return std::make_unique<SceneTemplate>(
            SceneTemplate::Modules{.buttons = buttons,
                                   .checkbox = checkbox,
                                   .composer = composer,
                                   .engine = engine,
                                   .fb_utils = fb_utils,
                                   .fonts = fonts,
                                   .globals = globals,
                                   .popup_instructions_template = popup_instructions_template,
                                   .requests = requests,
                                   .screen = screen,
                                   .template_ = template_,
                                   .toast = toast,
                                   .utils = utils,
                                   .utils_random = utils_random});
    });
    composer.registerScene(SceneLeaderboardMenu::kName, [this] {
        return std::make_unique<SceneLeaderboardMenu>(
            SceneLeaderboardMenu::Modules{.analytics = analytics,
                                          .buttons = buttons,
                                          .composer = composer,
                                          .engine = engine,
                                          .fb_pics = fb_pics,
                                          .fonts = fonts,
                                          .globals = globals,
                                          .leaderboard = leaderboard,
                                          .screen = screen,
                                          .sounds = sounds,
                                          .string_extensions = string_extensions,
                                          .utils = utils});
    });
    // The Leaderboard module is handed to the title and to the leaderboard menu, but not to this
    // screen.
    composer.registerScene(SceneLeaderboard::kName, [this] {
        return std::make_unique<SceneLeaderboard>(SceneLeaderboard::Modules{.analytics = analytics,
                                                                            .buttons = buttons,
                                                                            .composer = composer,
                                                                            .engine = engine,
                                                                            .fb_askfriends_popup = fb_askfriends_popup,
                                                                            .fb_pics = fb_pics,
                                                                            .fb_utils = fb_utils,
                                                                            .fonts = fonts,
                                                                            .globals = globals,
                                                                            .popups = popups,
                                                                            .screen = screen,
                                                                            .string_extensions = string_extensions,
                                                                            .toast = toast,
                                                                            .utils = utils});
    });
}

// The listener captures this, and the engine outlives the game, so it is taken out before the
// modules are destroyed; otherwise a later system event would reach a dead object. An id of 0
// means start() never registered one, which makes destroying an unstarted game fine.
Game::~Game() {
    if (m_systemListener) engine.input().removeSystemListener(m_systemListener);
}

void Game::start() {
    // A second call does nothing. Without this guard it would register a second listener and
    // overwrite the id of the first, which the destructor could then no longer remove. The flag is
    // set before the work, so a call made from within start-up returns here too.
    if (m_started) return;
    m_started = true;
    engine.native().hideStatusBar();
    showSplash();
    // The title's pictures decode off the game thread while the check-in runs.
    SceneTitle::fetchPicturesAhead(engine, device_profile, screen, sounds.savedData.soundOn);
    // Only the continuation waits for the check-in. The game network, the store and the system
    // listener below are set up as soon as callServer returns, so they cannot count on the
    // check-in's results or on the title being open.
    settings.callServer([this] {
        // Opens the screen by name, so kTitleScene must be the same string as the
        // SceneTitle::kName it was registered under.
        composer.gotoScene(kTitleScene);
        // The title screen now covers the splash; it goes once the title is surely drawn.
        engine.timers().after(kSplashLingerMs, [this] {
            // The group leaves the display before the pointer is dropped, since removeSelf needs
            // it. The null test lets a repeated run of this timer pass without effect.
            if (m_splash) m_splash->removeSelf();
            m_splash.reset();
        });
    });
    // Only this first call depends on the platform. The applicationStart handler below calls
    // initGC on every platform, so on a phone it can be called twice, with a different argument
    // each time.
    if (device_profile.platform.ios || device_profile.platform.android) gamenetwork_utils.initGC("main");
    store_utils.startup(true);
    m_systemListener = engine.input().addSystemListener([this](const engine::SystemEvent& ev) {
        if (ev.type == "applicationStart") {
            gamenetwork_utils.initGC("applicationStart");
        } else if (ev.type == "applicationSuspend") {
            // The time is taken before the background work is finished, so time spent on that work
            // counts as part of the suspension.
            whenAppWasLastSuspendedInSec = engine.epochSeconds();
            // A suspended app may be ended without another word: every record goes to disk now.
            engine.finishBackgroundWork();
        } else if (ev.type == "applicationResume") {
            // Whole seconds between the two events: suspended at 1000 and resumed at 1090 gives
            // 90. It relies on a suspend event having come first, as the stored time starts at 0.
            lengthOfLastSuspensionInSec = engine.epochSeconds() - whenAppWasLastSuspendedInSec;
        }
    });
}

void Game::showSplash() {
    // While the check-in runs (up to its time-out) the player sees the title's background
    // and logo, not a black screen. Beneath every scene's view, so the title covers it.
    auto& display = engine.display();
    // No parent is given here, because the insert below chooses the group's exact place: index 0,
    // behind the scenes.
    m_splash = display.newGroup(nullptr);
    m_splash->name = "splash";
    engine.stage().scenes().insert(0, m_splash);
    // Its pictures, and their copies at the sizes drawn, are made off the game thread from
    // here on (or from fetchSplashAhead on), so the first frame takes them ready.
    fetchSplashPictures(engine, screen);
    auto bg = display.newImage(m_splash.get(), kSplashBackground, screen.screenWidth, screen.screenHeight);
    // Images are placed by their centre, so half the size is added to the screen's edge. With a
    // left edge of -20 and a width of 360, x is 160 and the picture spans -20 to 340. Leaving out
    // screenLeft would shift it on screens whose visible area does not begin at 0.
    bg->x = screen.screenLeft + screen.screenWidth / 2;
    bg->y = screen.screenTop + screen.screenHeight / 2;
    // Where and as large as the title screen draws it.
    auto logo = display.newImage(m_splash.get(), kSplashLogo, splashLogoSize(screen), splashLogoHeight(screen));
    logo->x = screen.centerX;
    // The centre sits 23.5 percent down the screen. At a height of 568 with the top at 0, y is
    // 133.48 and the logo, 191.05 high, reaches from about 38 to 229.
    logo->y = screen.screenTop + screen.screenHeight * 0.235;
}

// Takes a fresh snapshot on each call by asking the modules directly; nothing is cached. Some
// entries are whole saved records, others a few chosen values, and some records are extended with
// counts that are not part of what is saved.
nlohmann::json Game::stateJson() const {
    using nlohmann::json;
    // nlohmann::json keeps object keys sorted by default, so the reply's order does not follow the
    // order of the assignments below.
    json s = json::object();
    json settingsSaved;
    to_json(settingsSaved, settings.savedData);
    s["settings"] = settingsSaved;
    s["t"] = settings.t;
    json bsiSaved;
    to_json(bsiSaved, bsi.savedData);
    s["bsi"] = bsiSaved;
    s["ltv"] = json(ltv.data);
    s["fb_utils"] = fb_utils.savedData;
    s["fb_friends"] = fb_friends.savedData;
    s["kiip_utils"] = kiip_utils.savedData;
    s["store_utils"] = store_utils.savedData;
    s["ads"] = json{{"lastAdTime", ads.lastAdTime}};
    s["gamenetwork_utils"] =
        json{{"loggedInBefore", gamenetwork_utils.loggedInBefore}, {"loggedIntoGN", gamenetwork_utils.loggedIntoGN}};
    json soundSaved;
    kit::to_json(soundSaved, sounds.savedData);
    s["sounds"] = soundSaved;
    s["frame_rate"] = frame_rate.savedData;
    s["language"] = language.savedData;
    // The record is assigned first and the counts are added to it afterwards. The other way round,
    // this assignment would replace the object and lose them. Adding by key also needs the record
    // to be a JSON object, as indexing an array or a string by key throws. The template entry
    // below follows the same pattern.
    s["lie"] = toJson(lie.savedData);
    s["lie"]["celebLiesNotYetIdentified"] = lie.celebLiesNotYetIdentified.size();
    s["lie"]["friendLiesNotYetIdentified"] = lie.friendLiesNotYetIdentified.size();
    s["question"] = toJson(question.savedData);
    // With no current question the key is still present and holds null, so a reader can tell
    // "none" from a missing field.
    s["currentQuestion"] = question.savedData.currentQuestion ? toJson(*question.savedData.currentQuestion) : json();
    s["template"] = template_.savedData;
    s["template"]["numTemplates"] = template_.numTemplates();
    // Only the sizes of the two lists are reported, not the people in them.
    s["person"] = json{{"celebs", person.celebs.size()}, {"friends", person.friends.size()}};
    s["heart_display"] = toJson(heart_display.savedData);
    s["lives"] = heart_display.getLives();
    s["maxLives"] = heart_display.getMaxLives();
    s["latency"] = settings.getInternetLatency();
    s["scene"] = composer.currentSceneName();
    return s;
}

std::string Game::graphBaseURL() const {
    // Unconfigured, like the command server: a loopback port where nothing answers.
    std::string host = engine::getString(engine.config(), "facebookGraphServer", "127.0.0.1:9");
    while (!host.empty() && host.back() == '/') host.pop_back();
    // A value that is empty or made up of slashes gives an empty string, not a bare scheme, so
    // callers have to expect one.
    if (host.empty()) return "";
    // A value that already names its scheme is returned as it is, and useSSL has no say in it.
    if (host.find("://") != std::string::npos) return host;
    return (settings.getBool("useSSL", false) ? "https://" : "http://") + host;
}

// Both analytics clients were given the same analytics_log at construction, so this one list can
// hold events from either.
nlohmann::json Game::eventsJson() const { return analytics_log.toJson(); }

// The commands capture this and read the game when they are called, so the driver must not be used
// after the game is gone; main declares it after the game for that order. The hook is assigned,
// not chained, so it replaces any sceneExtras set earlier.
void Game::addDriverCommands(engine::Driver& driver) {
    driver.addCommand("state", [this](const nlohmann::json&) { return nlohmann::json{{"state", stateJson()}}; });
    driver.addCommand("events", [this](const nlohmann::json&) { return nlohmann::json{{"events", eventsJson()}}; });
    // The popup stack, oldest first, by type (null for a popup without one).
    driver.sceneExtras = [this](nlohmann::json& reply) {
        // Starts as an array, so with no popup open the reply carries an empty list and not null.
        nlohmann::json list = nlohmann::json::array();
        for (const auto& p : popups.stack()) {
            auto t = p->type();
            // A popup without a type still takes its place, so the list is as long as the stack
            // and positions match: three popups with an untyped one in the middle give a name,
            // null, a name.
            list.push_back(t ? nlohmann::json(*t) : nlohmann::json());
        }
        reply["popups"] = list;
    };
}

}  // namespace quibbly
