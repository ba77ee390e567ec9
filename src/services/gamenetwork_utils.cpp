/*
 * Signs the player in and passes scores and achievement progress on to the network, holding back
 * what cannot or need not go out. initGC starts the service and, on Android, may go on to
 * loginGPGS, whose failure starts a timed check of the connection. A successful sign-in sets
 * loggedIntoGN and saves loggedInBefore, which lets a later Android run sign in by itself. The
 * send methods drop values while loggedIntoGN is false and do not queue them, so initGC has to
 * come first.
 */
#include "services/gamenetwork_utils.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/device_profile.h"
#include "app/globals.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/saver.h"
#include "platform/game_network.h"
#include "server/settings.h"

namespace quibbly {

GamenetworkUtils::GamenetworkUtils(engine::Engine& engine, kit::Saver& saver, const DeviceProfile& device,
                                   const Globals& globals, const Settings& settings, GameNetwork& network)
    : m_engine(engine), m_saver(saver), m_device(device), m_globals(globals), m_settings(settings), m_network(network) {
    // A missing or unusable file marks the first run. An empty object is saved at once, so the
    // next start finds a file and is not a first run, even if the player never signed in.
    auto loaded = m_saver.Load(kFileName);
    if (!loaded || !loaded->is_object()) {
        m_firstRun = true;
        m_saver.Save(nlohmann::json::object(), kFileName);
    } else {
        loggedInBefore = engine::getBool(*loaded, "loggedInBefore", false);
    }
}

GamenetworkUtils::~GamenetworkUtils() { m_engine.timers().cancel(m_retryTimer); }

// The placeholder run may stand anywhere in the id: "abxxxxx1" is refused as well as "xxxxx".
bool GamenetworkUtils::usableId(const std::string& id) { return !id.empty() && id.find("xxxxx") == std::string::npos; }

void GamenetworkUtils::saveLoggedInBefore() {
    loggedInBefore = true;
    m_saver.Save(nlohmann::json{{"loggedInBefore", true}}, kFileName);
}

void GamenetworkUtils::initGC(const std::string&) {
    if (m_device.platform.ios) {
        // The reply can also be false, which clears loggedIntoGN and stops later reports;
        // loggedInBefore stays set once it is true.
        m_network.init("gamecenter", m_lifetime.bind([this](bool signedIn) {
            loggedIntoGN = signedIn;
            if (signedIn) saveLoggedInBefore();
        }));
    } else if (m_device.platform.android) {
        m_network.init("google", nullptr);
        // After the first run only an earlier successful sign-in leads to a login here, so a
        // player who never signed in is not asked again at each start.
        if ((m_firstRun && !m_globals.DONT_LOGIN_TO_GPGS_ON_FIRST_RUN) || loggedInBefore) loginGPGS("");
    }
}

void GamenetworkUtils::loginGPGS(const std::string& screenAfter) {
    m_screenAfter = screenAfter;
    m_network.login(true, m_lifetime.bind([this] {
        loggedIntoGN = m_network.isConnected();
        if (loggedIntoGN) {
            saveLoggedInBefore();
            if (!m_screenAfter.empty()) {
                // Copied because another loginGPGS call may change m_screenAfter before the delay
                // is over.
                std::string what = m_screenAfter;
                m_engine.timers().after(
                    kOpenScreenDelayMs, [this, what] { m_network.show(what); }, m_lifetime.owner());
            }
        } else {
            startRetries();
        }
    }));
}

void GamenetworkUtils::startRetries() {
    // Cancelling first keeps a single check running when logins fail repeatedly. The timer never
    // logs in again; it only asks whether the connection has come up, 3 times at 10000 ms, so for
    // about 30 seconds.
    m_engine.timers().cancel(m_retryTimer);
    m_retryTimer = m_engine.timers().performWithDelay(
        kRetryIntervalMs,
        [this](const engine::TimerEvent&) {
            if (m_network.isConnected()) {
                loggedIntoGN = true;
                saveLoggedInBefore();
                m_engine.timers().cancel(m_retryTimer);
                m_retryTimer = 0;
            }
        },
        kRetryCount, m_lifetime.owner());
}

void GamenetworkUtils::showLeaderboards(bool signInWhenNeeded) {
    if (m_device.platform.android) {
        if (loggedIntoGN) {
            m_network.show("leaderboards");
        } else if (signInWhenNeeded) {
            loginGPGS("leaderboards");
        }
    } else if (m_device.platform.ios) {
        m_network.show("leaderboards");
    }
}

void GamenetworkUtils::showAchievements(bool signInWhenNeeded) {
    if (loggedIntoGN) {
        m_network.show("achievements");
    } else if (signInWhenNeeded) {
        loginGPGS("achievements");
    }
}

void GamenetworkUtils::sendHighScore(const std::string& leaderboardId, int64_t score) {
    if (!loggedIntoGN) return;
    if (!usableId(leaderboardId)) return;
    auto it = m_bestScores.find(leaderboardId);
    // Equal scores stop here too: after 40 has been sent, 40 and 35 are dropped and 41 goes out.
    if (it != m_bestScores.end() && it->second >= score) return;
    m_bestScores[leaderboardId] = score;
    m_network.setHighScore(leaderboardId, score);
}

void GamenetworkUtils::sendLowScore(const std::string& leaderboardId, int64_t score) {
    if (!loggedIntoGN) return;
    if (!usableId(leaderboardId)) return;
    auto it = m_lowestScores.find(leaderboardId);
    // The mirror of sendHighScore, with its own map so that highest and lowest values do not block
    // each other: after 40, 45 is dropped and 35 goes out.
    if (it != m_lowestScores.end() && it->second <= score) return;
    m_lowestScores[leaderboardId] = score;
    m_network.setHighScore(leaderboardId, score);
}

void GamenetworkUtils::sendAchievementProgress(const std::string& achievementId, double percent) {
    if (!loggedIntoGN) return;
    // Android gets no partial progress, only completed achievements. The cap below then turns 120
    // into 100, so once 100 is recorded every later call for that id ends at the map check.
    if (m_device.platform.android && percent < 100) return;
    if (percent > 100) percent = 100;
    if (!usableId(achievementId)) return;
    auto it = m_progressSent.find(achievementId);
    if (it != m_progressSent.end() && it->second >= percent) return;
    m_progressSent[achievementId] = percent;
    m_network.unlockAchievement(achievementId, percent, true);
}

void GamenetworkUtils::lieIdentified(int64_t n) {
    std::string board =
        m_settings.getString(m_device.platform.android ? "gc_android_leaderboard_id" : "gc_ios_leaderboard_id");
    sendHighScore(board, n);
    // All five goals are sent on every call and sendAchievementProgress filters them. With n = 60
    // the goals 10 and 50 give 600 and 120, both capped to 100; the others give 60, 30 and 12,
    // which Android drops.
    auto percent = [n](int64_t goal) { return std::ceil(static_cast<double>(n) * 100.0 / static_cast<double>(goal)); };
    sendAchievementProgress(m_globals.ACH_ID_CORRECT_10, percent(10));
    sendAchievementProgress(m_globals.ACH_ID_CORRECT_50, percent(50));
    sendAchievementProgress(m_globals.ACH_ID_CORRECT_100, percent(100));
    sendAchievementProgress(m_globals.ACH_ID_CORRECT_200, percent(200));
    sendAchievementProgress(m_globals.ACH_ID_CORRECT_500, percent(500));
}

void GamenetworkUtils::templateCompleted(int64_t n) {
    sendAchievementProgress(m_globals.ACH_ID_MAKE_QUIZZES, std::ceil(static_cast<double>(n) * 100.0 / 5.0));
}

}  // namespace quibbly
