#pragma once
// Loads the X display's OpenGL driver on a thread of its own while the window is being made.
//
// An OpenGL window's first frame waits on the driver: libGL, the DRI driver the X server names
// and, with Mesa's software rasterisers (a machine without a GPU, Xvfb), LLVM, some tens of
// milliseconds of loading and relocating before SDL's renderer can make its context. Nothing of
// that needs the game's window, so this thread opens a connection of its own to the display and
// asks GLX for the screen's extensions, which loads and starts the driver; the renderer made on
// the game thread a little later finds it loaded (and LLVM set up). The connection is closed
// once the renderer exists (release); the driver stays loaded, held by the renderer's context.
//
// The thread first looks for EGL's library (eglThere, asked before SDL's video starts): SDL's
// OpenGL renderer on X11 then makes its context through EGL, which here takes some 10-25 ms less
// than through GLX (the same driver and renderer, the same pixels); without it, GLX.
//
// Libraries are opened with dlopen, so a program that never opens a window (headless) loads
// none of them. Any failure (no libGL, a display that does not answer) only ends the warm-up:
// SDL's renderer then loads the driver itself, as without it.
#include <condition_variable>
#include <mutex>
#include <thread>

namespace engine {

class GlDriverWarmup {
public:
    // Starts the thread at once.
    GlDriverWarmup();
    // Releases and waits for the thread.
    ~GlDriverWarmup();
    GlDriverWarmup(const GlDriverWarmup&) = delete;
    GlDriverWarmup& operator=(const GlDriverWarmup&) = delete;

    // Whether EGL's library is there (waiting the moment the thread takes to look).
    bool eglThere();
    // The renderer exists (or will never be made): the thread closes its connection and ends.
    void release();

private:
    void run();
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_done = false;
    int m_egl = -1;        // -1 not known yet, 0 no, 1 yes
    std::thread m_thread;  // last: started once the rest exists
};

}  // namespace engine
