#include "server/bsi.h"

#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/saver.h"

namespace quibbly {

void to_json(nlohmann::json& j, const BsiSavedData& d) {
    j = nlohmann::json{{"firstTimeUse", d.firstTimeUse},
                       {"sessionNumber", d.sessionNumber},
                       {"versionWhenInstalled", d.versionWhenInstalled},
                       {"timeOfLastUse", d.timeOfLastUse},
                       {"versionLastRun", d.versionLastRun}};
}

namespace {

// A stored whole number, or nothing when the field is missing or not a number.
std::optional<int64_t> storedInt(const nlohmann::json& obj, const char* key) {
    if (!obj.is_object()) return std::nullopt;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_number()) return std::nullopt;
    return engine::getSavedWhole(obj, key, 0);
}

}  // namespace

Bsi::Bsi(engine::Engine& engine, kit::Saver& saver, int64_t appVersion) {
    const int64_t now = engine.epochSeconds();
    nlohmann::json stored = saver.Load(kFileName).value_or(nlohmann::json::object());
    if (!stored.is_object()) stored = nlohmann::json::object();

    savedData.firstTimeUse = storedInt(stored, "firstTimeUse").value_or(now);
    savedData.sessionNumber = storedInt(stored, "sessionNumber").value_or(0);
    savedData.versionWhenInstalled = storedInt(stored, "versionWhenInstalled").value_or(appVersion);

    // Both within +-2^53, so the difference cannot overflow.
    m_timeSinceLastUse = now - storedInt(stored, "timeOfLastUse").value_or(0);
    m_versionLastRun = storedInt(stored, "versionLastRun").value_or(0);
    m_timeOfThisSessionStartup = now;

    savedData.sessionNumber = engine::saturatingAdd(savedData.sessionNumber, 1);
    savedData.timeOfLastUse = now;
    savedData.versionLastRun = appVersion;

    // Members of the stored record that this module does not know stay in the file.
    nlohmann::json out = stored;
    const nlohmann::json fields = savedData;  // named: items() must not outlive its object
    for (auto& [k, v] : fields.items()) out[k] = v;
    saver.Save(out, kFileName);
}

}  // namespace quibbly
