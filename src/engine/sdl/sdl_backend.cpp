// The windowed backend: one resizable SDL window, an accelerated renderer when the machine
// has graphics hardware (else SDL's software renderer; SDL_RENDER_DRIVER in the environment
// picks a renderer by name), the mouse as the finger, keys by SDL's lower-case key names
// (the engine's keyboard turns Escape and Backspace into the hardware back key) and typed
// text for text fields, F11 and Alt+Return for fullscreen, minimise and restore as suspend
// and resume, closing the window as an exit request. The window opens where window_fit.h
// says and its place is remembered when the game ends. Screenshots read back the drawn frame
// before it is presented.
//
// The window opens hidden and is shown with the first frame that has something on it. The
// renderer is made for that frame, not with the window: the pictures it shows are decoding on
// the picture library's worker while the renderer starts (OpenGL's start is the longest step of
// a window's start), and the OpenGL driver has been loading on a thread of its own since before
// the window was made (gl_warmup.h).
//
// Measuring hook: with QUIBBLY_FIRST_FRAME_EXIT set in the environment, the first presented
// frame writes "quibbly: first frame presented" to standard error and asks the engine to end
// (bench/process_bench.py times start-up with it). Nothing else reads the variable.
#include <SDL.h>
#include <dirent.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/draw/font_library.h"
#include "engine/draw/picture_decoder.h"
#include "engine/draw/picture_library.h"
#include "engine/draw/png_writer.h"
#include "engine/draw/render_stats.h"
#include "engine/draw/stage_renderer.h"
#include "engine/sdl/gl_warmup.h"
#include "engine/sdl/sdl_target.h"
#include "engine/sdl/window_module.h"
#include "engine/window_fit.h"

extern char** environ;

namespace engine {

namespace {

// The renderer for a window (below): SDL's accelerated one when asked for, else, or when that
// fails, its software one; nullptr with the reason in error when neither can be made.
SDL_Renderer* createRenderer(SDL_Window* window, bool accelerated, std::string& error);

class SdlBackend : public Backend, public RenderStatsSource {
public:
    SdlBackend(SDL_Window* window, bool accelerated, std::unique_ptr<GlDriverWarmup> warmup,
               std::function<void(const std::string&)> console, std::string placementFile)
        : m_console(std::move(console)),
          m_fonts(m_console),
          m_window(window),
          m_accelerated(accelerated),
          m_warmup(std::move(warmup)),
          m_exitAfterFirstFrame(std::getenv("QUIBBLY_FIRST_FRAME_EXIT") != nullptr),
          m_placementFile(std::move(placementFile)) {
        m_fullscreen = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        rememberWindowedRect();
    }
    ~SdlBackend() override {
        if (!m_placementFile.empty() && m_windowed.w > 0 &&
            !writePlacement(m_placementFile, {m_windowed, m_fullscreen}))
            m_console("window: cannot write " + m_placementFile);
        m_stageRenderer.reset();
        m_target.reset();  // its textures went with the renderer's caches; it goes before its SDL renderer
        if (m_renderer) SDL_DestroyRenderer(m_renderer);
        m_warmup.reset();
        SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // The last subsystem out also closes SDL's D-Bus connection, opened by the video one.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
        reapChildren(false);
    }

    TextMeasurer& textMeasurer() override { return m_fonts; }
    ImageProbe& imageProbe() override { return m_pictures; }
    void registerFont(const std::string& family, const std::string& file) override {
        m_fonts.registerFont(family, file);
    }
    bool isHeadless() const override { return false; }
    void setPackagedDir(const std::string& dir) override { m_pictures.setPackagedDir(dir); }
    bool redrawWanted() override { return m_pictures.decodeFinished(); }
    void finishBackgroundWork() override { m_pictures.finishDecodes(); }
    void prefetchPictures(const std::vector<std::string>& fullPaths, const ContentArea& area) override {
        for (const auto& p : fullPaths) prefetch(p, area);
    }
    RenderStats renderStats() const override { return m_stageRenderer ? m_stageRenderer->stats() : RenderStats{}; }

    void pumpEvents(Engine& engine) override {
        if (!m_native) {
            // The engine exists only after the backend, so its hooks are wired on the first pump.
            m_native = &engine.native();
            if (!m_native->urlOpener) m_native->urlOpener = [this](const std::string& url) { openInBrowser(url); };
            // The window opened at the size that fits the screen, not the engine's default.
            int pw = 0, ph = 0;
            SDL_GetWindowSizeInPixels(m_window, &pw, &ph);
            if (pw > 0 && ph > 0) engine.setWindowSize(pw, ph);
        }
        reapChildren(true);
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(engine, e);
    }

    void waitForInput(int maxMs) override {
        if (maxMs > 0) SDL_WaitEventTimeout(nullptr, maxMs);
    }

    void render(Stage& stage, const ContentArea& area) override {
        // The window is shown with its first frame that has something on it, so the player
        // never sees an empty black window while the game starts.
        if (!m_presentedOnce && !stage.showsAnything()) return;
        if (!openRenderer(stage, area)) return;
        m_stageRenderer->draw(stage, area);
        if (!m_presentedOnce) SDL_ShowWindow(m_window);
        SDL_RenderPresent(m_renderer);
        if (m_exitAfterFirstFrame && !m_presentedOnce) {
            static const char line[] = "quibbly: first frame presented\n";
            ssize_t ignored = write(STDERR_FILENO, line, sizeof line - 1);
            (void)ignored;
            if (m_native) m_native->requestExit();
        }
        m_presentedOnce = true;
    }

    bool screenshot(Stage& stage, const ContentArea& area, const std::string& path, std::string& error) override {
        if (!openRenderer(stage, area)) {
            error = "the window has no renderer";
            return false;
        }
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_renderer, &w, &h);
        m_stageRenderer->draw(stage, area);
        Pixels shot(w, h);
        bool ok = !shot.empty() &&
                  SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot.data(), w * 4) == 0;
        if (!ok) error = std::string("cannot read the window: ") + (shot.empty() ? "out of memory" : SDL_GetError());
        if (ok && !writePngFile(shot.source(), path, error)) ok = false;
        return ok;
    }

private:
    // Makes the renderer for the first frame drawn; the pictures that frame shows start
    // decoding first, beside the renderer's start. False when no renderer can be made (said on
    // the console, and the game is asked to end: a window that cannot draw is no game).
    bool openRenderer(Stage& stage, const ContentArea& area) {
        if (m_stageRenderer) return true;
        if (m_rendererFailed) return false;
        forEachShownImage(stage.root(), [&](const Image& img) { prefetch(img.fullPath(), area); });
        std::string error;
        m_renderer = createRenderer(m_window, m_accelerated, error);
        // The renderer holds the driver now (or never will): the warm-up's connection can go.
        if (m_warmup) m_warmup->release();
        if (!m_renderer) {
            m_rendererFailed = true;
            m_console(error);
            if (m_native) m_native->requestExit(1);
            return false;
        }
        m_target = std::make_unique<SdlTarget>(m_renderer);
        m_stageRenderer = std::make_unique<StageRenderer>(*m_target, m_fonts, m_pictures, m_console);
        return true;
    }

    // Before the renderer exists the picture library fetches ahead by itself (nothing is held yet).
    void prefetch(const std::string& fullPath, const ContentArea& area) {
        if (m_stageRenderer)
            m_stageRenderer->prefetch(fullPath, area);
        else
            m_pictures.prefetch(m_pictures.variantFor(fullPath, area.imageSuffix()), 0);
    }

    template <typename F>
    static void forEachShownImage(const DisplayObject& obj, const F& f) {
        if (!obj.isVisible || obj.alpha <= 0) return;
        if (obj.kind() == ObjectKind::group) {
            for (const auto& child : static_cast<const Group&>(obj).children()) forEachShownImage(*child, f);
        } else if (obj.kind() == ObjectKind::image) {
            const auto& img = static_cast<const Image&>(obj);
            if (img.loaded()) f(img);
        }
    }

    void handle(Engine& engine, const SDL_Event& e) {
        const ContentArea& area = engine.contentArea();
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button != SDL_BUTTON_LEFT || m_mouseDown) break;
                m_mouseDown = true;
                m_lastX = area.toContentX(e.button.x);
                m_lastY = area.toContentY(e.button.y);
                engine.injectTouch(TouchEvent::Phase::began, m_lastX, m_lastY);
                break;
            case SDL_MOUSEMOTION:
                if (!m_mouseDown) break;
                m_lastX = area.toContentX(e.motion.x);
                m_lastY = area.toContentY(e.motion.y);
                engine.injectTouch(TouchEvent::Phase::moved, m_lastX, m_lastY);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button != SDL_BUTTON_LEFT || !m_mouseDown) break;
                m_mouseDown = false;
                engine.injectTouch(TouchEvent::Phase::ended, area.toContentX(e.button.x), area.toContentY(e.button.y));
                break;
            case SDL_MOUSEWHEEL: {
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                double dy = e.wheel.preciseY;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
                engine.injectWheel(area.toContentX(mx), area.toContentY(my), dy);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const SDL_Keycode sym = e.key.keysym.sym;
                const bool down = e.type == SDL_KEYDOWN;
                const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                // The window's own keys: F11 and Alt+Return switch fullscreen.
                if (sym == SDLK_F11 || ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && alt)) {
                    if (down && !e.key.repeat) toggleFullscreen();
                    break;
                }
                // A held key repeats only where that means something: deleting typed text.
                if (e.key.repeat && sym != SDLK_BACKSPACE) break;
                std::string name = SDL_GetKeyName(sym);
                if (name.empty()) break;
                for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                KeyEvent ev{name, down ? "down" : "up"};
                ev.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
                engine.injectKey(ev);
                break;
            }
            case SDL_TEXTINPUT:
                engine.injectText(e.text.text);
                break;
            case SDL_WINDOWEVENT:
                handleWindow(engine, e.window);
                break;
            case SDL_QUIT:
                engine.native().requestExit();
                break;
            default:
                break;
        }
    }

    void handleWindow(Engine& engine, const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                if (m_suspended) break;
                m_suspended = true;
                if (m_mouseDown) {
                    // The finger cannot stay down on a window that is gone.
                    m_mouseDown = false;
                    engine.injectTouch(TouchEvent::Phase::cancelled, m_lastX, m_lastY);
                }
                engine.injectSystem("applicationSuspend");
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
                if (!m_suspended) break;
                m_suspended = false;
                engine.injectSystem("applicationResume");
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                engine.requestRedraw();
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                int pw = 0, ph = 0;
                SDL_GetWindowSizeInPixels(m_window, &pw, &ph);
                if (pw > 0 && ph > 0) engine.setWindowSize(pw, ph);
                rememberWindowedRect();
                break;
            }
            case SDL_WINDOWEVENT_MOVED:
                rememberWindowedRect();
                break;
            default:
                break;
        }
    }

    // The windowed place, kept while fullscreen so that it is the one remembered.
    void rememberWindowedRect() {
        Uint32 flags = SDL_GetWindowFlags(m_window);
        if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
        ScreenRect r;
        SDL_GetWindowPosition(m_window, &r.x, &r.y);
        SDL_GetWindowSize(m_window, &r.w, &r.h);
        if (r.w > 0 && r.h > 0) m_windowed = r;
    }

    void toggleFullscreen() {
        if (!m_fullscreen) rememberWindowedRect();
        bool want = !m_fullscreen;
        if (SDL_SetWindowFullscreen(m_window, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            m_console(std::string("window: cannot switch fullscreen: ") + SDL_GetError());
            return;
        }
        m_fullscreen = want;
    }

    // Opens an address in the system browser. The address is one argument of xdg-open,
    // never a shell command line; the child's output goes to standard error.
    void openInBrowser(const std::string& url) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
        std::string program = "xdg-open";
        std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = 0;
        int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            if (m_console) m_console(std::string("native: cannot start xdg-open: ") + std::strerror(rc));
            return;
        }
        m_children.push_back(pid);
    }

    void reapChildren(bool noHang) {
        for (auto it = m_children.begin(); it != m_children.end();) {
            int status = 0;
            pid_t r = waitpid(*it, &status, noHang ? WNOHANG : 0);
            if (r == 0)
                ++it;
            else
                it = m_children.erase(it);
        }
    }

    std::function<void(const std::string&)> m_console;
    FontLibrary m_fonts;
    PictureLibrary m_pictures;
    SDL_Window* m_window;
    bool m_accelerated;                              // the renderer to make: SDL's accelerated one, else software
    std::unique_ptr<GlDriverWarmup> m_warmup;        // until the renderer is made; nullptr without OpenGL
    SDL_Renderer* m_renderer = nullptr;              // made for the first frame drawn
    std::unique_ptr<SdlTarget> m_target;             // on the renderer
    std::unique_ptr<StageRenderer> m_stageRenderer;  // with the renderer
    bool m_rendererFailed = false;
    Native* m_native = nullptr;
    std::vector<pid_t> m_children;
    bool m_mouseDown = false;
    double m_lastX = 0, m_lastY = 0;  // content coordinates of the finger
    bool m_suspended = false;
    bool m_exitAfterFirstFrame;
    bool m_presentedOnce = false;
    std::string m_placementFile;
    ScreenRect m_windowed;  // the last place and size in a window (not fullscreen)
    bool m_fullscreen = false;
};

// A GPU shows up as a DRM device (or, with NVIDIA's own driver, as /dev/nvidia0).
bool hasGraphicsHardware() {
    struct stat st {};
    if (stat("/dev/nvidia0", &st) == 0) return true;
    DIR* dri = opendir("/dev/dri");
    if (!dri) return false;
    bool found = false;
    while (dirent* e = readdir(dri)) {
        if (std::strncmp(e->d_name, "card", 4) == 0 || std::strncmp(e->d_name, "renderD", 7) == 0) {
            found = true;
            break;
        }
    }
    closedir(dri);
    return found;
}

// Where the window opens: the remembered place when it still lies on a screen (and no size
// was asked for), else a window fitted to the usable area of the display under the mouse.
WindowPlacement choosePlacement(const WindowOptions& opts) {
    std::vector<ScreenRect> usable;
    int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) != 0 && SDL_GetDisplayBounds(i, &r) != 0) continue;
        usable.push_back({r.x, r.y, r.w, r.h});
    }
    WindowPlacement p;
    p.fullscreen = opts.fullscreen;
    if (!opts.sizeGiven && !opts.placementFile.empty()) {
        if (auto saved = readPlacement(opts.placementFile); saved && placementFits(saved->rect, usable)) {
            p.rect = saved->rect;
            p.fullscreen = opts.fullscreen || saved->fullscreen;
            return p;
        }
    }
    int display = 0;
    int mx = 0, my = 0;
    SDL_GetGlobalMouseState(&mx, &my);
    for (int i = 0; i < int(usable.size()); ++i) {
        const auto& u = usable[size_t(i)];
        if (mx >= u.x && my >= u.y && mx < u.x + u.w && my < u.y + u.h) display = i;
    }
    ScreenRect area = usable.empty() ? ScreenRect{0, 0, opts.width, opts.height} : usable[size_t(display)];
    float ddpi = 0, hdpi = 0, vdpi = 0;
    double scale = SDL_GetDisplayDPI(display, &ddpi, &hdpi, &vdpi) == 0 ? dpiScale(hdpi) : 1.0;
    // A size given on the command line is taken as pixels, not scaled for the display.
    if (opts.sizeGiven) scale = 1.0;
    p.rect = fitWindow(area, scale, opts.width, opts.height);
    return p;
}

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// SDL's accelerated renderer where there is a GPU or a renderer is named (SDL_RENDER_DRIVER),
// else its software one.
bool wantsAccelerated() { return hasGraphicsHardware() || envSet("SDL_RENDER_DRIVER"); }

// Whether the renderer made will be SDL's OpenGL one on X11 (SDL's own choice when none is
// named, the first of its list): the case the driver warm-up serves.
bool wantsOpenGlOnX11(bool accelerated, bool driverChosen) {
    if (!accelerated) return false;
    const char* video = std::getenv("SDL_VIDEODRIVER");
    if (driverChosen ? strcasecmp(video, "x11") != 0 : envSet("WAYLAND_DISPLAY") || !envSet("DISPLAY")) return false;
    const char* named = std::getenv("SDL_RENDER_DRIVER");
    return !named || !*named || strcasecmp(named, "opengl") == 0;
}

SDL_Renderer* createRenderer(SDL_Window* window, bool accelerated, std::string& error) {
    SDL_Renderer* renderer = nullptr;
    // SDL's software renderer asked for by name draws on the window surface, which SDL would
    // otherwise put through an OpenGL texture (Mesa's start-up and a copy per frame, where
    // there is no GPU): the surface goes straight to the display, as without a GPU.
    const char* named = std::getenv("SDL_RENDER_DRIVER");
    if (named && strcasecmp(named, "software") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (accelerated) {
        // Presents wait for the display's refresh: no frame is drawn that is never seen.
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    } else {
        // Without a GPU, OpenGL is Mesa's software rasteriser: no faster than SDL's own
        // software renderer, and its start-up alone costs some 60 ms. The window surface then
        // goes straight to the X server rather than through a GL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) error = std::string("window: cannot create a renderer: ") + SDL_GetError();
    return renderer;
}

}  // namespace

std::unique_ptr<Backend> makeSdlWindowBackend(const WindowOptions& opts,
                                              std::function<void(const std::string&)> console, std::string& error) {
    // Without a display SDL would fall back to its offscreen driver and run an invisible
    // window for ever. A driver named in SDL_VIDEODRIVER is taken as asked.
    const bool driverChosen = envSet("SDL_VIDEODRIVER");
    if (!driverChosen) {
        if (!envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY")) {
            error =
                "no display (neither DISPLAY nor WAYLAND_DISPLAY is set); run with --headless to play without a window";
            return nullptr;
        }
        // Only the display that is named is tried, so a dead one is an error, not a fallback.
        if (!envSet("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    const bool accelerated = wantsAccelerated();
    // The OpenGL driver loads from now on, beside SDL's own start and the window's.
    std::unique_ptr<GlDriverWarmup> warmup;
    if (wantsOpenGlOnX11(accelerated, driverChosen)) {
        warmup = std::make_unique<GlDriverWarmup>();
        // SDL's OpenGL renderer makes its context through EGL where there is EGL (sooner than
        // through GLX; the same driver and pixels). SDL_VIDEO_X11_FORCE_EGL in the environment wins.
        if (warmup->eglThere()) SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const char* display = std::getenv("DISPLAY");
        error = std::string("no display") + (display && *display ? std::string(" at DISPLAY=") + display : "") + " (" +
                SDL_GetError() + "); run with --headless to play without a window";
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverChosen && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        error = "no display; run with --headless to play without a window";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    WindowPlacement place = choosePlacement(opts);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | (place.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_Window* window = SDL_CreateWindow("Quibbly", place.rect.x, place.rect.y, place.rect.w, place.rect.h, flags);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window, 160, 240);
    if (!opts.iconFile.empty()) {
        bool iconHasAlpha = false;
        std::string iconError;
        Pixels icon = decodePictureFile(opts.iconFile, iconHasAlpha, iconError);
        if (SDL_Surface* surface =
                icon.empty() ? nullptr
                             : SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), icon.width(), icon.height(), 32,
                                                                  icon.width() * 4, SDL_PIXELFORMAT_ARGB8888)) {
            SDL_SetWindowIcon(window, surface);  // copied by SDL
            SDL_FreeSurface(surface);
        }
    }
    return std::make_unique<SdlBackend>(window, accelerated, std::move(warmup), std::move(console), opts.placementFile);
}

}  // namespace engine
