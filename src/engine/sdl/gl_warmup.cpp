#include "engine/sdl/gl_warmup.h"

#include <dlfcn.h>

namespace engine {

namespace {

// Xlib's and GLX's entry points used here, taken with dlsym (displays are opaque pointers).
using OpenDisplayFn = void* (*)(const char*);
using CloseDisplayFn = int (*)(void*);
using DefaultScreenFn = int (*)(void*);
using QueryExtensionsFn = const char* (*)(void*, int);

}  // namespace

GlDriverWarmup::GlDriverWarmup() : m_thread([this] { run(); }) {}

GlDriverWarmup::~GlDriverWarmup() {
    release();
    m_thread.join();
}

bool GlDriverWarmup::eglThere() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_released.wait(lock, [this] { return m_egl >= 0; });
    return m_egl == 1;
}

void GlDriverWarmup::release() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
    }
    m_released.notify_all();
}

void GlDriverWarmup::run() {
    // EGL is there when its library loads (SDL opens the same one); a renderer that then fails
    // through it falls back to SDL's software renderer.
    void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    const bool eglThere = egl && dlsym(egl, "eglGetDisplay") && dlsym(egl, "eglInitialize");
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_egl = eglThere ? 1 : 0;
    }
    m_released.notify_all();
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    void* gl = x11 ? dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL) : nullptr;
    void* display = nullptr;
    CloseDisplayFn closeDisplay = nullptr;
    if (gl) {
        auto openDisplay = reinterpret_cast<OpenDisplayFn>(dlsym(x11, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<CloseDisplayFn>(dlsym(x11, "XCloseDisplay"));
        auto defaultScreen = reinterpret_cast<DefaultScreenFn>(dlsym(x11, "XDefaultScreen"));
        auto queryExtensions = reinterpret_cast<QueryExtensionsFn>(dlsym(gl, "glXQueryExtensionsString"));
        if (openDisplay && closeDisplay && defaultScreen && queryExtensions) {
            // DISPLAY names the display, as for SDL.
            display = openDisplay(nullptr);
            // GLX sets the screen up on its first use: the DRI driver is loaded and started.
            if (display) queryExtensions(display, defaultScreen(display));
        }
    }
    // The connection stays open until the renderer has its own hold on the driver: closing it
    // earlier would unload the driver again.
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_released.wait(lock, [this] { return m_done; });
    }
    if (display) closeDisplay(display);
    if (gl) dlclose(gl);
    if (x11) dlclose(x11);
    if (egl) dlclose(egl);
}

}  // namespace engine
