/*
 * Builds an engine for tests and gives them handles to steer it. The constructor settles the
 * documents and resources directories, moves the clock, transport, backend and audio into the
 * Engine, and keeps plain pointers to some of them, which are good only while m_engine lives. Taps
 * look up an item on the stage and touch the middle of its bounds, while command() sends a JSON
 * line through the driver and parses the answer.
 */
#include "support/test_engine.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "engine/backends.h"
#include "engine/device.h"
#include "engine/files.h"
#include "engine/json_util.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string makeTempDocuments() {
    std::string tmpl = (fs::temp_directory_path() / "quibbly-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable buffer; the range copied from
    // the string has no terminator, hence the push_back.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("cannot create a temporary documents directory");
    return std::string(buf.data());
}

std::string defaultResources() {
    const char* env = std::getenv("QUIBBLY_ASSETS");
    // A variable that is set but empty counts as unset.
    if (env && *env) return env;
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // Where the link can't be read, ec is set instead of an exception thrown, and the relative
    // "assets" is used.
    if (!ec) {
        std::string found = Files::findResourcesDir(self.string(), "");
        if (!found.empty()) return found;
    }
    return "assets";
}

}  // namespace

TestEngine::TestEngine(TestEngineOptions options) {
    DeviceInfo device;
    // Checked before a directory is made, so an unknown device leaves nothing on disk.
    if (!deviceByName(options.device, device)) throw std::invalid_argument("unknown device " + options.device);
    if (options.documentsDir.empty()) {
        m_documentsDir = makeTempDocuments();
        m_ownsDocuments = true;
    } else {
        m_documentsDir = options.documentsDir;
    }
    m_resourcesDir = options.resourcesDir.empty() ? defaultResources() : options.resourcesDir;

    auto clock = std::make_unique<VirtualClock>(options.epoch);
    // Taken before the move below: moving a unique_ptr leaves the object at its address, so this
    // pointer and the fake's reference to the clock hold.
    m_clock = clock.get();
    std::unique_ptr<Http> http;
    if (options.transport) {
        http = options.transport();
    } else {
        auto fake = std::make_unique<FakeHttp>(*m_clock);
        m_http = fake.get();
        http = std::move(fake);
    }
    // The backend is made before the engine that owns the console; its lines reach the
    // console once the engine exists.
    auto backend = makeHeadlessBackend(options.windowWidth, options.windowHeight, [this](const std::string& line) {
        // m_engine is assigned only after the Engine constructor returns, so a line sent during
        // construction is dropped, not queued.
        if (m_engine) m_engine->print(line);
    });
    auto audio = std::make_unique<NullAudio>(
        [](const std::string& p) {
            std::error_code ec;
            return fs::is_regular_file(p, ec);
        },
        [this](const std::string& line) {
            if (m_engine) m_engine->print(line);
        });
    m_audio = audio.get();

    EngineSetup setup;
    setup.clock = std::move(clock);
    setup.backend = std::move(backend);
    setup.http = std::move(http);
    setup.audio = std::move(audio);
    setup.documentsDir = m_documentsDir;
    setup.resourcesDir = m_resourcesDir;
    setup.device = device;
    setup.windowWidth = options.windowWidth;
    setup.windowHeight = options.windowHeight;
    setup.seed = options.seed;
    setup.backgroundThread = options.backgroundThread;
    setup.renderEveryFrame = options.renderEveryFrame;
    setup.quietConsole = true;
    m_engine = std::make_unique<Engine>(std::move(setup));
    m_driver = std::make_unique<Driver>(*m_engine);
}

FakeHttp& TestEngine::http() {
    // m_http stays null when options.transport supplied the transport.
    if (!m_http) throw std::logic_error("this test engine talks through its own transport, not the fake");
    return *m_http;
}

TestEngine::~TestEngine() {
    // The driver was built on a reference to the engine, so it goes first.
    m_driver.reset();
    m_engine.reset();
    if (m_ownsDocuments) {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        fs::remove_all(m_documentsDir, ec);
    }
}

bool TestEngine::tap(const std::string& text, int64_t holdMs) {
    Text* t = findText(text);
    if (!t) return false;
    Bounds b = t->contentBounds();
    // The midpoint of each axis: a text spanning x 100 to 180 is touched at x 140.
    tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, holdMs);
    return true;
}

bool TestEngine::tapImage(const std::string& file, int64_t holdMs) {
    Image* im = findImage(file);
    if (!im) return false;
    Bounds b = im->contentBounds();
    tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, holdMs);
    return true;
}

void TestEngine::tapAt(double x, double y, int64_t holdMs) { tapPoint(*m_engine, x, y, holdMs); }

Text* TestEngine::findText(const std::string& text) { return findVisibleText(m_engine->stage(), text); }

Image* TestEngine::findImage(const std::string& file) { return findVisibleImage(m_engine->stage(), file); }

std::vector<std::string> TestEngine::visibleTexts() {
    std::vector<std::string> out;
    nlohmann::json reply = command({{"cmd", "texts"}});
    // On a reply without "texts", such as command()'s fallback, operator[] inserts a null, which
    // iterates as empty, so the result is an empty list.
    for (const auto& t : reply["texts"]) out.push_back(t.value("text", ""));
    return out;
}

nlohmann::json TestEngine::command(const nlohmann::json& request) {
    bool quit = false;
    auto reply = parseJson(m_driver->handleLine(toJson(request), quit));
    return reply ? *reply : nlohmann::json{{"ok", false}, {"error", "unreadable reply"}};
}

}  // namespace engine
