#pragma once
// The engine: the platform layer that stands in for the phone engine.
//
// One thread. A frame runs its phases in a fixed order: input, network completions, due
// timers (in due order), transition steps, render. The clock is virtual (headless, tests:
// it moves only when advance() is called, frame by frame at 1000/60 ms) or real (windowed).
// Backends (window, headless renderer, HTTP, audio) come in through interfaces, so nothing
// here includes SDL or curl.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "audio.h"
#include "background.h"
#include "clock.h"
#include "console.h"
#include "content_area.h"
#include "device.h"
#include "display_factory.h"
#include "files.h"
#include "http.h"
#include "input.h"
#include "keyboard.h"
#include "native.h"
#include "pending_saves.h"
#include "random.h"
#include "scene.h"
#include "stage.h"
#include "timers.h"
#include "transitions.h"

namespace engine {

class Engine;

// Window or offscreen surface: fonts, pictures, drawing, events.
class Backend {
public:
    virtual ~Backend() = default;
    virtual TextMeasurer& textMeasurer() = 0;
    virtual ImageProbe& imageProbe() = 0;
    virtual void registerFont(const std::string& family, const std::string& fileFullPath) = 0;
    // Feeds window events (mouse as touch, keys, minimise/restore, close) to the engine.
    virtual void pumpEvents(Engine& engine) = 0;
    // Draws the stage; the windowed backend presents it.
    virtual void render(Stage& stage, const ContentArea& area) = 0;
    // Draws the stage offscreen and writes a PNG of the whole window size.
    virtual bool screenshot(Stage& stage, const ContentArea& area, const std::string& path, std::string& error) = 0;
    // Draws the stage as a screenshot would show it (pictures still being decoded are waited
    // for) without writing anything; false when there is nothing to draw on.
    virtual bool drawComplete(Stage& stage, const ContentArea& area, std::string& error) {
        (void)error;
        render(stage, area);
        return true;
    }
    virtual bool isHeadless() const = 0;
    // Real-clock run loop, when nothing on screen moves: returns when an input event is
    // waiting or after maxMs, whichever comes first.
    virtual void waitForInput(int maxMs);
    // The game's own pictures are under this directory (the engine's resources).
    virtual void setPackagedDir(const std::string&) {}
    // Whether the next frame must draw although the stage looks the same (a picture that
    // was being decoded has come). Asking clears it.
    virtual bool redrawWanted() { return false; }
    // Waits for the backend's own work off the game thread (picture decodes).
    virtual void finishBackgroundWork() {}
    // Starts decoding pictures (full paths) off the game thread, ahead of the draw that will
    // show them at this area's scale.
    virtual void prefetchPictures(const std::vector<std::string>& fullPaths, const ContentArea& area) {
        (void)fullPaths;
        (void)area;
    }
    // The same for one picture that will be drawn upright, untinted and unscaled at width x
    // height content units: a backend that draws it from a scaled copy makes that copy off the
    // game thread too.
    virtual void prefetchPictureAt(const std::string& fullPath, double width, double height, const ContentArea& area) {
        (void)width;
        (void)height;
        prefetchPictures({fullPath}, area);
    }
};

struct EngineSetup {
    std::unique_ptr<Clock> clock;  // VirtualClock or RealClock
    std::unique_ptr<Backend> backend;
    std::unique_ptr<Http> http;
    std::unique_ptr<Audio> audio;
    std::string documentsDir;
    std::string resourcesDir;
    DeviceInfo device;
    nlohmann::json config = nlohmann::json::object();
    int windowWidth = 640, windowHeight = 960;
    uint64_t seed = 1;
    bool renderEveryFrame = true;  // false: headless draws only for screenshots
    bool consoleToStderr = false;
    bool quietConsole = false;
    // false: background jobs (the saves) run at once on the game thread, as tests want them.
    bool backgroundThread = true;
    // On the virtual clock: each frame first waits for the background jobs posted so far, so
    // a job's result arrives in the frame after the one that posted it whatever the machine's
    // speed (the driver: time stands still between commands, and a script sees the same
    // frames on every run). Off: jobs take the real time they take, as in a window.
    bool backgroundInStep = false;
};

class Engine {
public:
    explicit Engine(EngineSetup setup);
    ~Engine();

    Clock& clock() { return *m_clock; }
    int64_t nowMs() const { return m_clock->nowMs(); }
    int64_t epochSeconds() const { return m_clock->epochSeconds(); }
    Timers& timers() { return m_timers; }
    Transitions& transitions() { return m_transitions; }
    Stage& stage() { return m_stage; }
    DisplayFactory& display() { return *m_display; }
    SceneManager& scenes() { return m_scenes; }
    RecordingHttp& http() { return *m_recordingHttp; }
    Http& rawHttp() { return *m_http; }
    Audio& audio() { return *m_audio; }
    Files& files() { return m_files; }
    const DeviceInfo& device() const { return m_device; }
    Input& input() { return m_input; }
    Keyboard& keyboard() { return *m_keyboard; }
    Native& native() { return *m_native; }
    Random& random() { return m_random; }
    Console& console() { return m_console; }
    const ContentArea& contentArea() const { return m_area; }
    const nlohmann::json& config() const { return m_config; }
    Backend& backend() { return *m_backend; }
    // Jobs handed off the game thread (the saves); their results come back at the next frame.
    BackgroundQueue& background() { return *m_background; }
    // The saves of this engine's savers not yet on disk. Shared: the jobs writing them and
    // loaders running off the game thread hold it too.
    const std::shared_ptr<PendingSaves>& pendingSaves() const { return m_pendingSaves; }
    // Game thread: waits for every background job posted so far and runs their results. Used
    // where the records must be on disk now: the application being suspended, tests that look
    // at files, the engine's end.
    void finishBackgroundWork();

    // Packaged pictures (file names as for newImage) that a screen about to come will show:
    // decoded off the game thread now, so that the screen's first frame decodes none. A
    // picture already held is not decoded again.
    void prefetchPictures(const std::vector<std::string>& files);
    // One such picture, to be shown upright, untinted and unscaled at width x height (content
    // units): its copy at that size is made off the game thread as well, where the backend
    // draws from copies (headless), so the frame that shows it neither decodes nor scales.
    void prefetchPicture(const std::string& file, double width, double height);

    // Shorthand for console().print().
    void print(const std::string& line) { m_console.print(line); }

    // Runs one frame. On the virtual clock the frame's time is given by advance(). The first
    // frame starts with the "applicationStart" system event.
    void frame();
    // Virtual clock: runs frames (1000/60 ms apart, the last one landing exactly on the
    // target) until ms have passed; every timer fires at its due time.
    void advance(int64_t ms);
    // Real clock: runs frames at the content frame rate until an exit is requested, then
    // sends "applicationExit".
    int run();
    uint64_t frameNumber() const { return m_frameNumber; }
    // Frames whose render phase drew (with renderEveryFrame): a frame draws only when the
    // stage's draw signature differs from the last drawn one, the window size changed, or a
    // redraw was asked for.
    uint64_t drawnFrames() const { return m_drawnFrames; }
    // The next frame draws even when the stage looks the same (a window uncovered, a picture
    // that finished decoding). Any thread may not call it: game thread only.
    void requestRedraw() { m_redrawRequested = true; }

    // Input entry points (backends and the driver).
    void injectTouch(TouchEvent::Phase phase, double contentX, double contentY, int64_t touchId = 1);
    // The mouse wheel at a content point: dy wheel steps, positive away from the player.
    void injectWheel(double contentX, double contentY, double dy);
    // A key goes through the keyboard (focus, alerts and sheets, text fields) and the game's
    // key listeners; true when something used it.
    bool injectKey(const KeyEvent& ev);
    bool injectKey(const std::string& keyName, const std::string& phase) { return injectKey(KeyEvent{keyName, phase}); }
    // Typed text (UTF-8) for the focused text field.
    void injectText(const std::string& utf8);
    void injectSystem(const std::string& type);
    // The window was resized: the content area follows.
    void setWindowSize(int pixelW, int pixelH);

    bool screenshot(const std::string& path, std::string& error);
    // The frame a screenshot would show, drawn but not written: the driver's measure of how
    // soon a screen is on display, without the PNG encoder's time.
    bool drawNow(std::string& error);

private:
    void runFrameAt(int64_t nowMs);
    // The render phase: draws when something changed since the last drawn frame.
    void renderIfChanged();
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<Backend> m_backend;
    std::unique_ptr<Http> m_http;
    std::unique_ptr<RecordingHttp> m_recordingHttp;
    std::unique_ptr<Audio> m_audio;
    Console m_console;
    Files m_files;
    DeviceInfo m_device;
    nlohmann::json m_config;
    ContentArea m_area;
    Timers m_timers;
    Transitions m_transitions;
    Stage m_stage;
    std::unique_ptr<DisplayFactory> m_display;
    SceneManager m_scenes;
    Input m_input;
    std::unique_ptr<Native> m_native;
    std::unique_ptr<Keyboard> m_keyboard;
    Random m_random;
    uint64_t m_frameNumber = 0;
    double m_virtualMs = 0;  // exact virtual time (frames are 1000/60 ms apart)
    bool m_renderEveryFrame;
    bool m_backgroundInStep;
    uint64_t m_drawnFrames = 0;
    uint64_t m_drawnSignature = 0;
    int m_drawnWidth = 0, m_drawnHeight = 0;
    bool m_redrawRequested = true;  // the first frame always draws
    bool m_lastFrameDrew = false;
    std::shared_ptr<PendingSaves> m_pendingSaves = std::make_shared<PendingSaves>();
    // Last member: stopped (every job run) before anything a job's result may use goes away.
    std::unique_ptr<BackgroundQueue> m_background;
};

}  // namespace engine
