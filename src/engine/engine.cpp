#include "engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace engine {

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

void setClockNow(Clock& clock, int64_t ms) {
    if (auto* v = dynamic_cast<VirtualClock*>(&clock))
        v->setNowMs(ms);
    else if (auto* r = dynamic_cast<RealClock*>(&clock))
        r->setNowMs(ms);
}

}  // namespace

Engine::Engine(EngineSetup setup)
    : m_clock(setup.clock ? std::move(setup.clock) : std::make_unique<VirtualClock>()),
      m_backend(std::move(setup.backend)),
      m_http(std::move(setup.http)),
      m_audio(std::move(setup.audio)),
      m_files(setup.documentsDir, setup.resourcesDir),
      m_device(setup.device),
      m_config(setup.config),
      m_area(ContentArea::forWindow(setup.windowWidth, setup.windowHeight)),
      m_scenes(m_stage),
      m_random(setup.seed),
      m_renderEveryFrame(setup.renderEveryFrame),
      m_backgroundInStep(setup.backgroundInStep && dynamic_cast<VirtualClock*>(m_clock.get()) != nullptr),
      m_background(std::make_unique<BackgroundQueue>(setup.backgroundThread)) {
    if (!m_backend) throw std::invalid_argument("Engine needs a display backend");
    if (!m_http) throw std::invalid_argument("Engine needs an HTTP backend");
    m_console.toStderr = setup.consoleToStderr;
    m_console.quiet = setup.quietConsole;
    if (!m_audio)
        m_audio = std::make_unique<NullAudio>([this](const std::string& p) { return m_files.exists(p); },
                                              [this](const std::string& l) { m_console.print(l); });
    m_recordingHttp = std::make_unique<RecordingHttp>(*m_http);
    m_timers.setClock(m_clock.get());
    m_transitions.setNowSource([this] { return m_clock->nowMs(); });
    m_display = std::make_unique<DisplayFactory>(m_files, m_area, m_backend->textMeasurer(), m_backend->imageProbe(),
                                                 [this](const std::string& l) { m_console.print(l); });
    m_native = std::make_unique<Native>(m_stage, *m_display);
    m_native->console = [this](const std::string& l) { m_console.print(l); };
    // A keyboard press is a tap of its own touch id, apart from the mouse's finger.
    m_keyboard = std::make_unique<Keyboard>(m_stage, *m_display, [this](double x, double y) {
        constexpr int64_t kKeyboardTouch = 1000;
        injectTouch(TouchEvent::Phase::began, x, y, kKeyboardTouch);
        injectTouch(TouchEvent::Phase::ended, x, y, kKeyboardTouch);
    });
    m_virtualMs = double(m_clock->nowMs());
    m_backend->setPackagedDir(m_files.resourcesDir());
    // Large scene parameters (a board of thousands of entries) are freed off the game thread.
    m_scenes.releaseParams = [this](nlohmann::json&& params) {
        auto held = std::make_shared<nlohmann::json>(std::move(params));
        m_background->post([held]() mutable { held.reset(); });
    };
}

Engine::~Engine() { finishBackgroundWork(); }

void Engine::finishBackgroundWork() {
    m_backend->finishBackgroundWork();
    m_background->drain();
    m_background->deliverResults();
}

void Engine::runFrameAt(int64_t nowMs) {
    ++m_frameNumber;
    setClockNow(*m_clock, nowMs);
    m_timers.beginFrame(m_frameNumber);
    // The application has started once the game's start-up code has run and the first frame
    // begins, as on the phone.
    if (m_frameNumber == 1) injectSystem("applicationStart");
    // Input.
    m_backend->pumpEvents(*this);
    // Network completions (and audio completions, which arrive the same way).
    m_recordingHttp->poll();
    m_audio->poll();
    // What background jobs finished since the last frame.
    if (m_backgroundInStep) m_background->drain();
    m_background->deliverResults();
    // Due timers, each at its own due time.
    m_timers.fireDue(nowMs, [this](int64_t t) { setClockNow(*m_clock, t); });
    // Transition steps.
    m_transitions.step(nowMs);
    m_keyboard->update();
    if (m_renderEveryFrame) renderIfChanged();
}

void Engine::renderIfChanged() {
    const uint64_t signature = m_stage.drawSignature();
    if (m_backend->redrawWanted()) m_redrawRequested = true;
    m_lastFrameDrew = m_redrawRequested || signature != m_drawnSignature || m_area.pixelWidth != m_drawnWidth ||
                      m_area.pixelHeight != m_drawnHeight;
    if (!m_lastFrameDrew) return;
    m_redrawRequested = false;
    m_drawnSignature = signature;
    m_drawnWidth = m_area.pixelWidth;
    m_drawnHeight = m_area.pixelHeight;
    ++m_drawnFrames;
    m_backend->render(m_stage, m_area);
}

void Backend::waitForInput(int maxMs) {
    if (maxMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(maxMs));
}

void Engine::frame() {
    if (auto* r = dynamic_cast<RealClock*>(m_clock.get())) {
        runFrameAt(r->elapsedRealMs());
    } else {
        runFrameAt(m_clock->nowMs());
    }
}

void Engine::advance(int64_t ms) {
    if (ms <= 0) {
        // A frame that takes no time: delivers what has arrived and fires 0 ms timers.
        runFrameAt(m_clock->nowMs());
        return;
    }
    double target = double(m_clock->nowMs() + ms);
    // m_virtualMs keeps the fraction that the integer clock drops; anything else moved the
    // clock (a test setting it), so start again from there.
    if (std::fabs(m_virtualMs - double(m_clock->nowMs())) >= 1.0) m_virtualMs = double(m_clock->nowMs());
    while (m_virtualMs < target) {
        // The last frame lands exactly on the target, so "advance 1000" fires a 1000 ms timer.
        // A frame that would round onto the target is the last one, so no two frames share
        // a time.
        m_virtualMs += kFrameMs;
        if (m_virtualMs >= target - 0.5) m_virtualMs = target;
        int64_t t = int64_t(std::llround(m_virtualMs));
        runFrameAt(t);
        if (m_native->exitRequested()) break;
    }
}

int Engine::run() {
    auto* real = dynamic_cast<RealClock*>(m_clock.get());
    using namespace std::chrono;
    // Without a change on screen the loop sleeps: until the next timer, an input event, or at
    // most kIdleMs; while a request or a background job is under way it looks again each
    // frame, so their completions are not held up.
    constexpr int64_t kIdleMs = 100;
    auto start = steady_clock::now();
    uint64_t n = 0;
    while (!m_native->exitRequested()) {
        if (real) {
            runFrameAt(real->elapsedRealMs());
        } else {
            advance(int64_t(std::llround(double(n + 1) * kFrameMs)) - m_clock->nowMs());
        }
        ++n;
        const bool moving = m_lastFrameDrew || m_redrawRequested || m_transitions.activeCount() > 0;
        if (real && !moving) {
            const int64_t now = real->elapsedRealMs();
            int64_t wait = kIdleMs;
            const int64_t due = m_timers.nextDueMs();
            if (due >= 0) wait = std::min(wait, due - now);
            if (m_http->pendingCount() > 0 || m_background->busy()) wait = std::min(wait, int64_t(kFrameMs));
            if (wait > 0) m_backend->waitForInput(int(wait));
            // The frames after an idle spell are paced from now.
            start = steady_clock::now();
            n = 0;
            continue;
        }
        // Pace to the content frame rate; a frame that ran long is not made up for.
        auto next = start + microseconds(int64_t(double(n) * kFrameMs * 1000.0));
        auto now = steady_clock::now();
        if (next > now)
            std::this_thread::sleep_until(next);
        else if (now - next > milliseconds(100))
            start = now - microseconds(int64_t(double(n) * kFrameMs * 1000.0));
    }
    injectSystem("applicationExit");
    return m_native->exitStatus();
}

void Engine::injectTouch(TouchEvent::Phase phase, double contentX, double contentY, int64_t touchId) {
    TouchEvent ev;
    ev.phase = phase;
    ev.x = contentX;
    ev.y = contentY;
    ev.id = touchId;
    ev.timeMs = m_clock->nowMs();
    m_stage.dispatchTouch(ev);
}

bool Engine::injectKey(const KeyEvent& ev) {
    bool used = m_keyboard->handleKey(ev, [this](const KeyEvent& e) { return m_input.dispatchKey(e); });
    m_keyboard->update();
    return used;
}

void Engine::injectWheel(double contentX, double contentY, double dy) {
    m_stage.dispatchWheel(WheelEvent{contentX, contentY, dy});
}
void Engine::injectText(const std::string& utf8) { m_keyboard->handleText(utf8); }

void Engine::injectSystem(const std::string& type) { m_input.dispatchSystem(SystemEvent{type}); }

void Engine::setWindowSize(int pixelW, int pixelH) {
    // The factory and the renderers hold a reference to m_area: update it in place.
    m_area = ContentArea::forWindow(pixelW, pixelH, m_area.contentWidth, m_area.contentHeight);
}

void Engine::prefetchPictures(const std::vector<std::string>& files) {
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const auto& f : files) paths.push_back(m_files.pathForFile(f, BaseDir::resources));
    m_backend->prefetchPictures(paths, m_area);
}

void Engine::prefetchPicture(const std::string& file, double width, double height) {
    m_backend->prefetchPictureAt(m_files.pathForFile(file, BaseDir::resources), width, height, m_area);
}

bool Engine::screenshot(const std::string& path, std::string& error) {
    m_keyboard->update();
    return m_backend->screenshot(m_stage, m_area, path, error);
}

bool Engine::drawNow(std::string& error) {
    m_keyboard->update();
    return m_backend->drawComplete(m_stage, m_area, error);
}

}  // namespace engine
