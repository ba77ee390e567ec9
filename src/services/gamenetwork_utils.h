#pragma once
// `gamenetwork_utils`: signs the player in to the platform's game network (Game Center on
// iOS, Google Play Games on Android), reports the score and achievement progress, and opens
// the network's own screens. It decides when a call is made and filters out calls that
// cannot or need not be made; the calls themselves go to the GameNetwork service. It listens
// to the player's progress (lies identified, quizzes completed) and reports it as the score
// and the achievements.
//
// "gn.txt" keeps loggedInBefore. The memories of values sent live for the run only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/lifetime.h"
#include "engine/timers.h"
#include "model/progress.h"

namespace engine {
class Engine;
}
namespace kit {
class Saver;
}

namespace quibbly {

class DeviceProfile;
class GameNetwork;
class Globals;
class Settings;

class GamenetworkUtils : public ProgressListener {
public:
    static constexpr const char* kFileName = "gn.txt";
    static constexpr int64_t kRetryIntervalMs = 10000;
    static constexpr int kRetryCount = 3;
    static constexpr int64_t kOpenScreenDelayMs = 1000;

    GamenetworkUtils(engine::Engine& engine, kit::Saver& saver, const DeviceProfile& device, const Globals& globals,
                     const Settings& settings, GameNetwork& network);
    ~GamenetworkUtils();

    void initGC(const std::string& caller);
    // screen: "leaderboards", "achievements" or "" for none.
    void loginGPGS(const std::string& screenAfter);
    void showLeaderboards(bool signInWhenNeeded);
    void showAchievements(bool signInWhenNeeded);
    void sendHighScore(const std::string& leaderboardId, int64_t score);
    void sendLowScore(const std::string& leaderboardId, int64_t score);
    void sendAchievementProgress(const std::string& achievementId, double percent);

    // The score on the platform's leaderboard ("gc_android_leaderboard_id" on Android, else
    // "gc_ios_leaderboard_id") and the five correct-answer achievements.
    void lieIdentified(int64_t identifiedInAll) override;
    // The quiz-making achievement: five completed quizzes make 100%.
    void templateCompleted(int64_t completedInAll) override;

    bool loggedIntoGN = false;
    bool loggedInBefore = false;
    bool isFirstRun() const { return m_firstRun; }

    // An id that can be used: present, not empty, no placeholder.
    static bool usableId(const std::string& id);

private:
    void saveLoggedInBefore();
    void startRetries();
    engine::Engine& m_engine;
    kit::Saver& m_saver;
    const DeviceProfile& m_device;
    const Globals& m_globals;
    const Settings& m_settings;
    GameNetwork& m_network;
    bool m_firstRun = false;
    std::string m_screenAfter;
    std::map<std::string, int64_t> m_bestScores;
    std::map<std::string, int64_t> m_lowestScores;
    std::map<std::string, double> m_progressSent;
    engine::TimerId m_retryTimer = 0;
    engine::Lifetime m_lifetime;
};

}  // namespace quibbly
