#pragma once
// An Engine for tests of every layer: the virtual clock, the headless backend (real fonts
// and metrics, offscreen screenshots), the HTTP test double, silent audio, a quiet console
// and a fresh documents directory. Nothing here reads the machine's clock or network.
//
// The helpers act as the driver does: tap(text) touches the centre of the topmost shown
// text, findText/visibleTexts see what the driver's "texts" sees.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/driver.h"
#include "engine/engine.h"
#include "support/fake_http.h"

namespace engine {

struct TestEngineOptions {
    // "" : a fresh directory under /tmp, removed when the TestEngine is destroyed. A given
    // directory is used as it is and kept (a test of a second run over the same files).
    std::string documentsDir;
    // "" : $QUIBBLY_ASSETS, else the "assets" directory found above the test binary, else
    // "assets" relative to the working directory.
    std::string resourcesDir;
    std::string device = "desktop";
    int windowWidth = 640, windowHeight = 960;
    int64_t epoch = 1767225600;  // virtual wall clock at start: 2026-01-01 00:00:00 UTC
    uint64_t seed = 1;
    // true: background jobs (the saves) run on the engine's worker thread, as in the game;
    // tests then call engine().finishBackgroundWork() before looking at files.
    bool backgroundThread = false;
    // true: every frame's render phase runs (drawing when the stage changed), as in a window;
    // false: drawn only for screenshots.
    bool renderEveryFrame = false;
    // Set: the engine talks through this transport (a real one, to a loopback test server)
    // instead of the fake, and http() may not be used.
    std::function<std::unique_ptr<Http>()> transport;
};

class TestEngine {
public:
    explicit TestEngine(TestEngineOptions options = {});
    ~TestEngine();
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    Engine& engine() { return *m_engine; }
    FakeHttp& http();
    NullAudio& audio() { return *m_audio; }
    VirtualClock& clock() { return *m_clock; }
    Driver& driver() { return *m_driver; }
    const std::string& documentsDir() const { return m_documentsDir; }
    const std::string& resourcesDir() const { return m_resourcesDir; }

    // Runs ms of frames on the virtual clock.
    void advance(int64_t ms) { m_engine->advance(ms); }

    // Taps the topmost shown text (or image file): touch-down, holdMs of frames, touch-up at
    // its centre. False, with nothing touched, when nothing shows it.
    bool tap(const std::string& text, int64_t holdMs = 0);
    bool tapImage(const std::string& file, int64_t holdMs = 0);
    // Taps a point in content coordinates.
    void tapAt(double x, double y, int64_t holdMs = 0);

    Text* findText(const std::string& text);
    Image* findImage(const std::string& file);
    bool hasText(const std::string& text) { return findText(text) != nullptr; }
    // Every shown text, bottom of the stacking order first.
    std::vector<std::string> visibleTexts();

    // Sends one driver command and returns its reply.
    nlohmann::json command(const nlohmann::json& request);

private:
    std::string m_documentsDir, m_resourcesDir;
    bool m_ownsDocuments = false;
    VirtualClock* m_clock = nullptr;
    FakeHttp* m_http = nullptr;
    NullAudio* m_audio = nullptr;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<Driver> m_driver;
};

}  // namespace engine
