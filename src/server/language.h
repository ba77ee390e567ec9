#pragma once
// `language`: per-language text tables. Of its work only the load-time steps are used by
// this game: it writes "language.txt" (the device language at installation and the last
// language seen) every time it loads, and downloads the table "language.jsp" from the
// content server once per run with an 8-second limit. Nothing reads the result.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/lifetime.h"

namespace engine {
class Engine;
}
namespace kit {
class Saver;
}

namespace quibbly {

class DeviceProfile;

class Language {
public:
    static constexpr const char* kFileName = "language.txt";
    static constexpr int64_t kDownloadTimeoutMs = 8000;

    Language(engine::Engine& engine, kit::Saver& saver, const DeviceProfile& device);
    nlohmann::json savedData;  // languageAtInstall, lastLanguage
    // The downloaded table (null until a good reply).
    nlohmann::json table;
    bool downloadEnded = false;

private:
    engine::Lifetime m_lifetime;
};

}  // namespace quibbly
