#pragma once
// Usage counters of the installation: first use, installed version, number of starts, and
// when and with which version it last started. All work happens once, in the constructor
// (module load, before any server request): "bsi.txt" is read, counted and written back.
// The values then stay fixed for the run; suspend and resume change nothing.
#include <cstdint>
#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}
namespace kit {
class Saver;
}

namespace quibbly {

struct BsiSavedData {
    int64_t firstTimeUse = 0;
    int64_t sessionNumber = 0;
    int64_t versionWhenInstalled = 0;
    int64_t timeOfLastUse = 0;
    int64_t versionLastRun = 0;
};
void to_json(nlohmann::json& j, const BsiSavedData& d);

class Bsi {
public:
    static constexpr const char* kFileName = "bsi.txt";
    Bsi(engine::Engine& engine, kit::Saver& saver, int64_t appVersion);

    // The saved record; other modules read versionWhenInstalled and firstTimeUse directly.
    BsiSavedData savedData;

    int64_t getFirstTimeUse() const { return savedData.firstTimeUse; }
    int64_t getVersionWhenInstalled() const { return savedData.versionWhenInstalled; }
    int64_t getSessionNumber() const { return savedData.sessionNumber; }
    int64_t getTimeSinceLastUse() const { return m_timeSinceLastUse; }
    int64_t getVersionLastRun() const { return m_versionLastRun; }
    int64_t getTimeOfThisSessionStartup() const { return m_timeOfThisSessionStartup; }

private:
    int64_t m_timeSinceLastUse = 0;
    int64_t m_versionLastRun = 0;
    int64_t m_timeOfThisSessionStartup = 0;
};

}  // namespace quibbly
