// The program's side of the window module: finding it, opening it, and the factories of
// engine/backends.h that hand over to it.
#include "engine/window_module_loader.h"

#include <sys/stat.h>

#include <filesystem>
#include <mutex>

#include "base/runtime_library.h"
#include "engine/backends.h"
#include "engine/sdl/window_module.h"

namespace engine {

namespace fs = std::filesystem;

std::vector<std::string> windowModulePlaces(const std::string& programDir) {
    std::vector<std::string> places;
#ifdef QUIBBLY_MODULES_FROM_BIN
    // The path is normalised as text only, without reading the disk: from /opt/bin, a relative
    // part of ../lib/quibbly gives a place under /opt/lib/quibbly. Without the macro, the
    // program's own directory is the one place.
    places.push_back((fs::path(programDir) / QUIBBLY_MODULES_FROM_BIN / kWindowModuleFile).lexically_normal().string());
#endif
    places.push_back((fs::path(programDir) / kWindowModuleFile).lexically_normal().string());
    return places;
}

const WindowModule* openWindowModule(const std::string& path, std::string& error) {
    // Bound as the program's own libraries are: the module's references to the engine's code
    // are the program's exports, found first.
    base::RuntimeLibrary lib(path.c_str());
    decltype(&quibbly_window_module) entry = nullptr;
    lib.bind(entry, "quibbly_window_module");
    // Asked after bind(), so that entry is called only once the library reports no error; its own
    // words go into the message.
    if (!lib.ok()) {
        error = "cannot load the window module " + path + ": " + lib.error();
        return nullptr;
    }
    const WindowModule* module = entry();
    // The order of the tests matters: the interface number is compared before the factories are
    // read, since a module with another number may lay out the rest of the structure differently.
    if (!module || module->interface != WindowModule::kInterface || !module->makeBackend || !module->makeAudio ||
        !module->makeAudioOnFirstPlay) {
        error = "the window module " + path + " was built for another version of the game";
        return nullptr;
    }
    return module;
}

// The outcome of the first call is kept for the life of the process, failure included: a module
// installed later is not noticed until a restart. module and why are written only inside
// call_once, so later callers read them without a lock. error is left alone on success.
const WindowModule* windowModule(std::string& error) {
    static std::once_flag once;
    static const WindowModule* module = nullptr;
    static std::string why;
    std::call_once(once, [] {
        std::error_code ec;
        // On Linux this link names the running executable itself, so the search depends neither on
        // the working directory nor on how the program was started.
        fs::path program = fs::read_symlink("/proc/self/exe", ec);
        if (ec) {
            why = "cannot find the window module: the program's own path is unknown (" + ec.message() + ")";
            return;
        }
        std::vector<std::string> places = windowModulePlaces(program.parent_path().string());
        for (const std::string& place : places) {
            struct stat st {};
            if (stat(place.c_str(), &st) == 0) {
                // The first place that exists decides. If the module there cannot be used, why
                // says so and the next place is not tried, so a broken installation is reported
                // instead of being hidden by another copy.
                module = openWindowModule(place, why);
                return;
            }
        }
        why = "the window module " + std::string(kWindowModuleFile) + " is missing (looked for";
        // Two places A and B come out as "(looked for A, B)".
        for (size_t i = 0; i < places.size(); ++i) why += (i ? ", " : " ") + places[i];
        why += ")";
    });
    if (!module) error = why;
    return module;
}

std::unique_ptr<Backend> makeSdlBackend(const WindowOptions& window, std::function<void(const std::string&)> console,
                                        std::string& error) {
    const WindowModule* module = windowModule(error);
    if (!module) {
        // The way out of a window that cannot open, as without a display.
        error += "; run with --headless to play without a window";
        return nullptr;
    }
    return module->makeBackend(window, std::move(console), error);
}

namespace {

// Sounds are silent without the module, as without an audio device.
std::unique_ptr<Audio> silentAudio(const std::string& why, std::function<void(const std::string&)> console) {
    // The console is used here before it is moved into NullAudio below; an empty one is skipped.
    if (console) console("audio: no audio device (" + why + "), sounds are silent");
    // Only a regular file counts as an existing sound, directly or through a symbolic link; a
    // directory does not.
    auto exists = [](const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    };
    return std::make_unique<NullAudio>(exists, std::move(console));
}

}  // namespace

std::unique_ptr<Audio> makeSdlAudio(std::function<void(const std::string&)> console) {
    std::string error;
    const WindowModule* module = windowModule(error);
    // A missing module does not make this fail: the caller still gets an Audio object, and the
    // reason goes to the console instead of an error string.
    if (!module) return silentAudio(error, std::move(console));
    return module->makeAudio(std::move(console));
}

std::unique_ptr<Audio> makeSdlAudioOnFirstPlay(std::function<void(const std::string&)> console) {
    std::string error;
    // The module is looked up at this call, not at the first sound, so the fallback to silence is
    // decided here.
    const WindowModule* module = windowModule(error);
    if (!module) return silentAudio(error, std::move(console));
    return module->makeAudioOnFirstPlay(std::move(console));
}

}  // namespace engine
