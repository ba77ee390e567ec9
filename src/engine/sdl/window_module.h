#pragma once
// The window module ("quibbly-window.so"): the SDL window backend and SDL audio, built as a
// shared module that the game opens when it opens a window (engine/backends.h's makeSdlBackend,
// makeSdlAudio and makeSdlAudioOnFirstPlay), so that the program itself links no SDL and a
// headless run loads none of SDL's libraries.
//
// The module holds only the window's own code; the engine's code it uses (the stage renderer,
// pictures, fonts, the display tree) is the program's, which exports exactly the symbols the
// module refers to (the list is made from the module at build time). One copy of the engine's
// code and state in the process; the module exports its entry point alone, so its own
// definitions never stand in for the program's, nor the program's for its.
//
// The module and the program are built from one tree and installed together; the entry point
// says which build of the interface the module was made for.
#include <functional>
#include <memory>
#include <string>

#include "engine/backends.h"

namespace engine {

using ConsoleLine = std::function<void(const std::string&)>;

// The module's factories (the definitions are in sdl_backend.cpp and sdl_audio.cpp). The
// program reaches them through the module; tests linked with the window's code call them
// directly.
std::unique_ptr<Backend> makeSdlWindowBackend(const WindowOptions& window, ConsoleLine console, std::string& error);
std::unique_ptr<Audio> makeSdlMixerAudio(ConsoleLine console);
std::unique_ptr<Audio> makeSdlMixerAudioOnFirstPlay(ConsoleLine console);

// What the module's entry point hands the program.
struct WindowModule {
    // Changed with every change of this table or of the types it passes.
    static constexpr int kInterface = 1;
    int interface = kInterface;
    decltype(&makeSdlWindowBackend) makeBackend = nullptr;
    decltype(&makeSdlMixerAudio) makeAudio = nullptr;
    decltype(&makeSdlMixerAudioOnFirstPlay) makeAudioOnFirstPlay = nullptr;
};

// The module's file name, and where the program looks for it (window_module_loader.cpp).
inline constexpr const char* kWindowModuleFile = "quibbly-window.so";

}  // namespace engine

// The one symbol the module exports.
extern "C" const engine::WindowModule* quibbly_window_module();
