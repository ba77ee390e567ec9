// The quibbly executable: reads the options, finds the packaged assets, loads the
// configuration, builds the engine with the backends the mode asks for, loads the game (every
// module, in the order of start-up) with the desktop sandboxes of the outside services, runs
// its start-up, and hands over to the driver (headless, JSON lines on standard input and
// output) or to the window's run loop.
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>

#include "app/globals.h"
#include "engine/backends.h"
#include "engine/cli.h"
#include "engine/documents_lock.h"
#include "engine/driver.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "shell/embedded_world.h"
#include "shell/game.h"
#include "shell/platform_services.h"

namespace {

int fail(int code, const std::string& message) {
    std::cerr << "quibbly: " << message << "\n";
    return code;
}

std::string loginName() {
    if (struct passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
    if (const char* user = std::getenv("USER"); user && *user) return user;
    return "Player";
}

}  // namespace

int main(int argc, char** argv) {
    // Start-up keeps the launch arguments and sets standard output to line buffering.
    nlohmann::json launchArgs = nlohmann::json::array();
    for (int i = 1; i < argc; ++i) launchArgs.push_back(argv[i]);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    engine::LaunchOptions opts;
    std::string error;
    if (!engine::parseArgs(argc, argv, opts, error)) return fail(2, error);
    if (opts.help) {
        std::cout << engine::usageText();
        return 0;
    }
    if (opts.version) {
        std::cout << "quibbly " << engine::formatNumber(quibbly::APP_VERSION / 100.0) << "\n";
        return 0;
    }
    // The game replaces none of the functions libcurl's libraries call.
    engine::bindCurlToItsOwnDependencies();
    // The driver needs the virtual clock, so it always runs headless.
    if (opts.driver) opts.headless = true;
    // The HTTP library has loaded before main returns, whichever way it does (its load begins
    // below, once the engine is built).
    struct CurlLoadEnd {
        ~CurlLoadEnd() { engine::finishLoadingCurl(); }
    } curlLoadEnd;

    std::string resources = engine::Files::findResourcesDir(argc > 0 ? argv[0] : "", opts.resourcesDir);
    if (resources.empty()) {
        return fail(
            1, opts.resourcesDir.empty()
                   ? "resources directory not found: no assets/ beside the program or above it (use --resources DIR)"
                   : "resources directory not found: " + opts.resourcesDir);
    }

    engine::EngineSetup setup;
    // Every diagnostic goes to standard error; standard output carries only what was asked
    // for (the driver's replies, --help, --version).
    setup.consoleToStderr = true;
    if (!engine::loadConfig(resources, opts, setup.config, error)) return fail(1, error);
    engine::deviceByName(opts.device, setup.device);  // the name was checked by parseArgs
    setup.resourcesDir = resources;
    setup.documentsDir = opts.documentsDir.empty() ? engine::Files::defaultDocumentsDir() : opts.documentsDir;
    // Before anything is loaded: a directory the saves cannot use, or one that another copy of
    // the game (a window or a driver) is playing on, ends the start here.
    if (!engine::prepareDocumentsDir(setup.documentsDir, error)) return fail(1, error);
    std::unique_ptr<engine::DocumentsLock> documentsLock = engine::DocumentsLock::acquire(setup.documentsDir, error);
    if (!documentsLock) return fail(1, error);
    setup.windowWidth = opts.windowWidth;
    setup.windowHeight = opts.windowHeight;

    int64_t startEpoch = opts.epoch >= 0 ? opts.epoch : static_cast<int64_t>(std::time(nullptr));
    setup.seed = opts.seedGiven ? opts.seed : static_cast<uint64_t>(startEpoch);

    // Backends print through the engine's console once it exists.
    engine::Engine* built = nullptr;
    auto console = [&built](const std::string& line) {
        if (built)
            built->print(line);
        else
            std::cerr << line << "\n";
    };

    if (opts.headless) {
        setup.clock = std::make_unique<engine::VirtualClock>(startEpoch);
        setup.backend = engine::makeHeadlessBackend(opts.windowWidth, opts.windowHeight, console);
        // Measuring hook: QUIBBLY_DRAW_EVERY_FRAME draws each frame that changed, as a window
        // would (bench/process_bench.py times every frame of a scripted session).
        setup.renderEveryFrame = std::getenv("QUIBBLY_DRAW_EVERY_FRAME") != nullptr;
        // Measuring hook: QUIBBLY_BACKGROUND_REAL_TIME lets background jobs take real time under
        // the driver, as in a window (bench/process_bench.py times frames during a content load).
        setup.backgroundInStep = opts.driver && std::getenv("QUIBBLY_BACKGROUND_REAL_TIME") == nullptr;
    } else {
        setup.clock = std::make_unique<engine::RealClock>();
        engine::WindowOptions window;
        window.width = opts.windowWidth;
        window.height = opts.windowHeight;
        window.sizeGiven = opts.windowGiven;
        window.fullscreen = opts.fullscreen;
        window.placementFile = setup.documentsDir + "/window.json";
        window.iconFile = resources + "/Icon-152.png";
        setup.backend = engine::makeSdlBackend(window, console, error);
        if (!setup.backend) return fail(1, error);
        // The mixer's libraries load when the first sound plays, beside the first frames.
        setup.audio = engine::makeSdlAudioOnFirstPlay(console);
    }
    // The servers: none with --offline; the embedded world when none is configured; else the
    // configured ones, one quibbly-server serving whatever hosts are left unset.
    quibbly::EmbeddedWorld world;  // declared before the engine and the game, so it stops after them
    bool offline = opts.offline;
    bool inWorld = false;
    if (!offline && quibbly::EmbeddedWorld::wanted(setup.config)) {
        // The world starts beside the game's own start; the game's requests wait for it.
        inWorld = world.start(setup.documentsDir, resources, setup.config, error);
        if (!inWorld) {
            // Without its world the game still plays, as with --offline.
            std::cerr << "quibbly: the embedded server did not start (" << error << "); playing offline\n";
            offline = true;
        }
    }
    quibbly::EmbeddedWorld::fillHosts(setup.config);
    if (inWorld)
        setup.http = world.makeHttp([](const std::string& line) { std::cerr << line << "\n"; });
    else
        setup.http = offline ? engine::makeOfflineHttp() : engine::makeCurlHttp();

    engine::Engine eng(std::move(setup));
    built = &eng;
    // The HTTP library loads beside the rest of the start (the world's, the game's), from here:
    // a thread created while a library loads waits for the load's end (the loader's lock), so
    // the threads of the start (the picture worker, the world's, the engine's) come first.
    if (!offline) engine::startLoadingCurl();
    // The start's first pictures decode on the picture workers while the game is built.
    quibbly::Game::fetchSplashAhead(eng);

    quibbly::GameOptions gameOptions;
    gameOptions.launchArgs = nlohmann::json{{"args", launchArgs}};
    // Services left empty get their desktop sandbox; the sandbox social network logs in
    // under --player, else the user's login name.
    quibbly::PlatformServices services;
    services.sandboxPlayerName = opts.player.empty() ? loginName() : opts.player;
    quibbly::Game game(eng, std::move(services), gameOptions);
    game.start();

    if (opts.driver) {
        engine::Driver driver(eng);
        game.addDriverCommands(driver);
        return driver.run(std::cin, std::cout);
    }
    // Windowed, or headless without the driver: frames paced in real time until the game ends.
    return eng.run();
}
