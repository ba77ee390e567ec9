// The window module's entry point (see window_module.h).
#include "engine/sdl/window_module.h"

extern "C" __attribute__((visibility("default"))) const engine::WindowModule* quibbly_window_module() {
    // Static, so the returned pointer stays valid after the call. Values follow WindowModule's
    // field order; both audio factories share one type, so swapping them would still compile.
    static const engine::WindowModule module{engine::WindowModule::kInterface, &engine::makeSdlWindowBackend,
                                             &engine::makeSdlMixerAudio, &engine::makeSdlMixerAudioOnFirstPlay};
    return &module;
}
