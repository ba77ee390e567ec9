#pragma once
// Factories of the concrete backends; their headers (SDL, curl) stay inside their .cpp files.
#include <functional>
#include <memory>
#include <string>

#include "audio.h"
#include "engine.h"
#include "http.h"

namespace engine {

// Offscreen software rendering (PNG screenshots), real fonts and picture decoding, no window.
std::unique_ptr<Backend> makeHeadlessBackend(int windowWidth, int windowHeight,
                                             std::function<void(const std::string&)> console);
// How the window opens (see window_fit.h for the rules).
struct WindowOptions {
    int width = 640, height = 960;  // at 96 DPI; the window fits the screen
    bool sizeGiven = false;         // --window: this size (still shrunk to fit), nothing remembered read
    bool fullscreen = false;
    std::string placementFile;  // "window.json" in the documents directory; "" remembers nothing
    std::string iconFile;       // full path of the window icon; "" for none
};
// A resizable window, hardware-accelerated when available, else software. Nothing when no
// display is available, or when the window module cannot be used (error says why in one line).
// The window and its audio are the window module's (engine/sdl/window_module.h), opened by the
// first of these three; a headless run never opens it.
std::unique_ptr<Backend> makeSdlBackend(const WindowOptions& window, std::function<void(const std::string&)> console,
                                        std::string& error);
// libcurl's multi interface, polled each frame.
std::unique_ptr<Http> makeCurlHttp();
// libcurl's own look-ups go to its own dependencies first (base::RuntimeLibrary's ownFirst):
// its load takes about half the time. For a program that replaces none of the C library's
// functions curl's chain calls (a test that stands in for getaddrinfo does); called before the
// first client or load.
void bindCurlToItsOwnDependencies();
// Begins loading libcurl on a thread of its own (the first makeCurlHttp does too): called at
// the start of the program, the load runs beside the window's and the game's set-up.
void startLoadingCurl();
// Waits for a load begun by either, if any: the program must not end while it runs (OpenSSL's
// clean-up at exit would meet its set-up on the loading thread).
void finishLoadingCurl();
// --offline: every request and download fails at the next poll; nothing leaves the process.
std::unique_ptr<Http> makeOfflineHttp();
// SDL_mixer: 32 channels. Falls back to NullAudio when no audio device opens (or the window
// module cannot be used).
std::unique_ptr<Audio> makeSdlAudio(std::function<void(const std::string&)> console);
// The same mixer opened when a sound first plays, off the game thread (engine/lazy_audio.h).
std::unique_ptr<Audio> makeSdlAudioOnFirstPlay(std::function<void(const std::string&)> console);

}  // namespace engine
