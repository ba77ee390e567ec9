/*
 * Runs a whole game over a documents directory that outlives each engine. The constructor makes
 * the directory and the first engine, boot() fills the platform services with doubles and builds
 * the Game from them, and restart() tears both down and makes a new engine on the same files. The
 * Game is built on the engine, so it is destroyed first everywhere. The save helpers work on the
 * current engine, so they can be used before boot(), while logIn() needs a booted game.
 */
#include "test_world.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "kit/saver.h"

namespace quibbly::testing {

namespace fs = std::filesystem;

TestWorld::TestWorld(TestWorldOptions options) : m_options(std::move(options)) {
    std::string tmpl = (fs::temp_directory_path() / "quibbly-world-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("cannot create a documents directory");
    m_documentsDir = buf.data();
    makeEngine(m_options.epoch);
}

TestWorld::~TestWorld() {
    m_game.reset();
    m_engine.reset();
    std::error_code ec;
    fs::remove_all(m_documentsDir, ec);
}

void TestWorld::makeEngine(int64_t epoch) {
    engine::TestEngineOptions eo;
    // A directory given by name is not owned by the TestEngine, so the files survive restart();
    // the TestWorld destructor removes them.
    eo.documentsDir = m_documentsDir;
    eo.resourcesDir = m_options.resourcesDir;
    eo.device = m_options.device;
    // The parameter, not m_options.epoch, because restart() passes a later time.
    eo.epoch = epoch;
    eo.seed = m_options.seed;
    eo.backgroundThread = m_options.backgroundThread;
    eo.windowWidth = m_options.windowWidth;
    eo.windowHeight = m_options.windowHeight;
    m_engine = std::make_unique<engine::TestEngine>(eo);
}

Game& TestWorld::boot(bool start) {
    PlatformServices services;
    auto f = std::make_unique<TestFlurry>();
    auto ga = std::make_unique<TestGameAnalytics>();
    auto gn = std::make_unique<TestGameNetwork>();
    // Each plain pointer is taken before its double is moved into services, since the unique_ptr
    // is null afterwards.
    flurry = f.get();
    gameAnalytics = ga.get();
    gameNetwork = gn.get();
    services.flurry = std::move(f);
    services.gameAnalytics = std::move(ga);
    services.gameNetwork = std::move(gn);
    if (m_options.adDoubles) {
        auto al = std::make_unique<TestAppLovin>();
        auto lib = std::make_unique<TestAdProviderLibrary>();
        auto ab = std::make_unique<TestAdBuddiz>();
        auto cb = std::make_unique<TestChartboost>();
        auto aid = std::make_unique<TestAdvertisingId>();
        auto wv = std::make_unique<TestWebView>(engine());
        applovin = al.get();
        adLibrary = lib.get();
        adbuddiz = ab.get();
        chartboost = cb.get();
        advertisingId = aid.get();
        webView = wv.get();
        services.applovin = std::move(al);
        services.adProviderLibrary = std::move(lib);
        services.adbuddiz = std::move(ab);
        services.chartboost = std::move(cb);
        services.advertisingId = std::move(aid);
        services.webView = std::move(wv);
    }
    if (m_options.messageDoubles) {
        auto m = std::make_unique<TestMail>();
        auto s = std::make_unique<TestSms>();
        auto sh = std::make_unique<TestShareSheet>();
        mail = m.get();
        sms = s.get();
        shareSheet = sh.get();
        services.mail = std::move(m);
        services.sms = std::move(s);
        services.shareSheet = std::move(sh);
    }
    auto sn = std::make_unique<TestSocialNetwork>();
    // The callback is queued on the engine's timers with no delay instead of being called here.
    // engine() is looked up at each call.
    sn->defer = [this](std::function<void()> fn) { engine().timers().after(0, std::move(fn)); };
    social = sn.get();
    services.socialNetwork = std::move(sn);
    auto pu = std::make_unique<TestPush>();
    auto at = std::make_unique<TestAttribution>();
    auto re = std::make_unique<TestRewards>();
    push = pu.get();
    attribution = at.get();
    rewards = re.get();
    services.push = std::move(pu);
    services.attribution = std::move(at);
    services.rewards = std::move(re);
    auto st = std::make_unique<TestStore>();
    store = st.get();
    services.store = std::move(st);
    // The last chance to change services before they are moved into the Game. A double the hook
    // replaces is destroyed, so its pointer in this class must not be used after that.
    if (configureServices) configureServices(services);
    m_game = std::make_unique<Game>(engine(), std::move(services));
    // A new engine comes with a new driver, so the commands are added on each boot, and before
    // start-up runs.
    m_game->addDriverCommands(m_engine->driver());
    if (start) m_game->start();
    return *m_game;
}

void TestWorld::restart(int64_t secondsLater, bool bootAgain) {
    // Read first, because the clock belongs to the engine destroyed below. With the clock at
    // 1767225605 and secondsLater 3600, the new run starts at 1767229205.
    int64_t epoch = clock().epochSeconds() + secondsLater;
    m_game.reset();
    // The doubles were handed to the run that just ended. Clearing the pointers means a test that
    // skips the new boot finds null, not a stale address.
    flurry = nullptr;
    gameAnalytics = nullptr;
    gameNetwork = nullptr;
    applovin = nullptr;
    adLibrary = nullptr;
    adbuddiz = nullptr;
    chartboost = nullptr;
    advertisingId = nullptr;
    webView = nullptr;
    store = nullptr;
    mail = nullptr;
    sms = nullptr;
    shareSheet = nullptr;
    social = nullptr;
    push = nullptr;
    attribution = nullptr;
    rewards = nullptr;
    // Reset by hand: assigning in makeEngine() alone would build the new engine while the old one
    // still had the directory in use.
    m_engine.reset();
    makeEngine(epoch);
    // This boot runs before the caller can add rules to the new HTTP double. To set them first,
    // pass bootAgain false and call boot() afterwards.
    if (bootAgain) boot();
}

std::vector<engine::HttpRequest> TestWorld::requestsMatching(const std::string& part) const {
    std::vector<engine::HttpRequest> out;
    for (const auto& r : m_engine->http().requests())
        if (r.url.find(part) != std::string::npos || r.body.find(part) != std::string::npos) out.push_back(r);
    return out;
}

void TestWorld::writeSave(const std::string& fileName, const nlohmann::json& data) {
    kit::Saver saver(engine());
    saver.Save(data, fileName);
}

void TestWorld::writeLoggedInPlayer(const std::string& id, const std::string& name, const std::string& token) {
    // Without a space find gives npos, and substr then takes the whole name: "Ada Lovelace" gives
    // "Ada", and "Ada" stays "Ada".
    const std::string first = name.substr(0, name.find(' '));
    writeSave(
        "fb.txt",
        nlohmann::json{
            {"fb_id", id}, {"fb_name", name}, {"fb_first_name", first}, {"fb_access_token", token}, {"fbNumLogin", 1}});
}

void TestWorld::logIn(const std::string& id, const std::string& name, const std::string& token) {
    auto& fb = game().fb_utils;
    // The order matters: the game asks for a login, the double answers it with the token, and only
    // then can the game be waiting for the profile.
    fb.LoginOnly();
    social->playLogin(token);
    if (fb.awaitingUserInfo) {
        const std::string first = name.substr(0, name.find(' '));
        // Everything after the first space, so "Ada King Lovelace" gives "King Lovelace". The npos
        // check is needed because npos + 1 wraps to 0, which would return the full name as the
        // last name.
        const std::string last = name.find(' ') == std::string::npos ? "" : name.substr(name.find(' ') + 1);
        social->playRequest(nlohmann::json{
            {"id", id},
            {"name", name},
            {"first_name", first},
            {"last_name", last},
            {"locale", "en_US"},
            {"gender",
             "female"}}.dump());
    }
}

std::optional<nlohmann::json> TestWorld::readSave(const std::string& fileName) {
    kit::Saver saver(engine());
    // Reads with the same class writeSave() writes with, and passes an empty result on to the
    // caller.
    return saver.Load(fileName);
}

}  // namespace quibbly::testing
