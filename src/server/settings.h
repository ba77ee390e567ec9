#pragma once
// `settings`: the settings table `t` (every tunable value with its default; saved server
// values and this run's check-in reply override the defaults), "settings.txt", and the
// start-up check-in `Games_GetSettings2` with its 3500 ms time-out.
//
// Load order matters: the constructor fills the defaults and reads "settings.txt", and
// registers the deferred step (a 1 ms timer) that adds the game's keys and the saved server
// values. Readers of those keys read them no earlier than that step. The check-in is sent by
// start-up before the deferred step has run.
//
// The check-in has three ways to its outcome (reply, transport failure, time-out); the first
// hides the toast and runs the continuation once. A reply, even a late one, is applied,
// saved, and starts analytics, the ad providers, rewards and attribution through the hooks.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/lifetime.h"
#include "engine/timers.h"
#include "server/ltv.h"
#include "server/requests.h"
#include "server/service_hooks.h"

namespace engine {
class Engine;
}
namespace engine {
class Group;
}
namespace kit {
class Log;
class Saver;
class Toast;
struct ToastOptions;
}  // namespace kit

namespace quibbly {

using Json = nlohmann::json;

class Analytics;
class DeviceProfile;
class GameAnalytics;

struct SettingsSavedData {
    int64_t numServerCalls = 0;
    int64_t numServerResponses = 0;
    int64_t lastTimeOfGoodResponse = 0;
    int64_t lastTimeShowedDialog = 0;
    int64_t noDialogStreak = 0;
    Json t = Json::object();
};
void to_json(Json& j, const SettingsSavedData& d);
// Missing or wrongly typed fields start at 0 (t as an empty object).
SettingsSavedData settingsSavedDataFrom(const Json& j);

// The check-in sends through the server link and reads the lifetime-value counters; both
// read back what they need of the check-in through the small interfaces they own
// (CheckInRecord, ConnectionLatency), which the settings implement.
class Settings : public CheckInRecord, public ConnectionLatency {
public:
    static constexpr const char* kFileName = "settings.txt";
    static constexpr int64_t kCheckInTimeoutMs = 3500;
    static constexpr int64_t kNoLatency = 9999999;

    // A check-in reply starts the ad mediation (and may ask for its start-up ad), then the
    // rewards and the attribution services.
    Settings(engine::Engine& engine, kit::Saver& saver, kit::Toast& toast, kit::Log& log, const DeviceProfile& device,
             ServerRequests& requests, Ltv& ltv, Analytics& analytics, GameAnalytics& gameAnalytics, AdMediation& ads,
             StartedAfterCheckIn& rewards, StartedAfterCheckIn& attribution);

    // The settings table: one flat object of named values.
    Json t = Json::object();
    SettingsSavedData savedData;

    // Typed reads at the time of use. A value of another type than asked for (the server
    // may send anything) reads as the fallback; a text holding a number reads as that number.
    double getNumber(const std::string& key, double fallback) const;
    int64_t getInt(const std::string& key, int64_t fallback) const;
    bool getBool(const std::string& key, bool fallback) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;

    // Sends the check-in. options.initMsg is the toast text ("Initializing..." by default).
    struct CallOptions {
        std::string initMsg = "Initializing...";
    };
    void callServer(std::function<void()> continuation, const CallOptions& options);
    void callServer(std::function<void()> continuation) { callServer(std::move(continuation), CallOptions{}); }
    // Milliseconds from sending the check-in to its reply, or 9999999 while there is none.
    int64_t getInternetLatency() const override { return m_latency.value_or(kNoLatency); }
    // The setting useSSL and the saved call counters, for the command URL and the server
    // parameter string.
    bool useSSL() const override { return getBool("useSSL", false); }
    Counters serverCallCounters() const override {
        return {savedData.numServerCalls, savedData.lastTimeShowedDialog, savedData.noDialogStreak};
    }
    bool hasOutcome() const { return m_hadOutcome; }
    // The decoded check-in reply (null until one came).
    const Json& reply() const { return m_reply; }

    // Runs the deferred step now if it has not run yet (it runs once).
    void runDeferredStep();
    bool deferredStepDone() const { return m_deferredDone; }

    // The defaults of every key of the table (without the game's keys).
    static Json defaults(const Json& config);

    void save();

private:
    enum class Outcome { reply, noReply };
    void onCheckInResponse(bool isError, const std::string& body);
    void report(Outcome outcome);
    void startAnalytics();
    void showServerDialog();
    void sendAppTrailersReport();

    engine::Engine& m_engine;
    kit::Saver& m_saver;
    kit::Toast& m_toast;
    kit::Log& m_log;
    const DeviceProfile& m_device;
    ServerRequests& m_requests;
    Ltv& m_ltv;
    Analytics& m_analytics;
    GameAnalytics& m_gameAnalytics;
    AdMediation& m_ads;
    StartedAfterCheckIn& m_rewards;
    StartedAfterCheckIn& m_attribution;

    Json m_reply;
    std::function<void()> m_continuation;
    bool m_hadOutcome = false;
    bool m_reported = false;
    bool m_deferredDone = false;
    int64_t m_startMs = 0;
    std::optional<int64_t> m_latency;
    engine::TimerId m_timeoutTimer = 0;
    std::weak_ptr<engine::Group> m_toastGroup;
    engine::Lifetime m_lifetime;
};

}  // namespace quibbly
