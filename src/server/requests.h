#pragma once
// Requests to the game's own servers: the command URL (`getURL`), the server parameter string
// (`getParametersForServer`), the request forms with their headers, the reply convention,
// and the timed request that every loader a player waits for uses.
//
// In the system's words `getURL` and `getParametersForServer` are operations of the kit's
// `utils`; they read the check-in's record, the usage counters and the device profile, which
// live above the kit, so they are a module of the server floor here, reached as
// game.requests. What they read of the check-in comes through CheckInRecord, which the
// settings implement: the settings send through this module, never the other way round.
// Every request goes through the engine's recording HTTP, so the driver lists it.
//
// Everything runs on the game thread; completions and time-outs arrive as events in turn.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/http.h"
#include "engine/lifetime.h"
#include "engine/timers.h"

namespace engine {
class Engine;
}
namespace kit {
class Log;
}

namespace quibbly {

using Json = nlohmann::json;

class Bsi;
class DeviceProfile;

// What the command URL and the server parameter string read of the check-in's side, at the
// time of each call: the setting useSSL and the saved call counters. The settings implement
// it and the Game hands them in.
class CheckInRecord {
public:
    struct Counters {
        int64_t numServerCalls = 0;
        int64_t lastTimeShowedDialog = 0;
        int64_t noDialogStreak = 0;
    };
    virtual ~CheckInRecord() = default;
    virtual bool useSSL() const = 0;
    virtual Counters serverCallCounters() const = 0;
};

// A request that a player waits for: exactly one of reply and time-out acts.
//
// Sending clears the reply-seen and timed-out flags and starts a one-shot timer. A completion
// that comes after the time-out is ignored entirely; a time-out that comes after the reply
// does nothing. The flags belong to the loader; a newer send (or supersede) also retires the
// earlier request, so its late completion or time-out can never act for the newer one and
// every send's handlers run at most once.
class TimedRequest {
public:
    explicit TimedRequest(engine::Engine& engine) : m_engine(engine) {}
    ~TimedRequest();
    TimedRequest(const TimedRequest&) = delete;
    TimedRequest& operator=(const TimedRequest&) = delete;

    void send(const engine::HttpRequest& request, int64_t timeoutMs,
              std::function<void(const engine::HttpResponse&)> onReply, std::function<void()> onTimeout);
    // The same, with the reply made ready off the game thread: prepare(reply) runs as a job
    // on the engine's background queue (it may take the body) and returns the step that
    // applies what it made; that step runs on the game thread when the job is done, and only
    // then does the reply count as seen. Until then the time-out can still act, and a step
    // that finds the time-out acted (or the request retired) is dropped entirely, so a reply
    // is either applied in one step or not at all. A prepare that fails (throws, or returns
    // no step) leaves the time-out's handler to act at once, so the loader always ends. A reply
    // or a step that no longer counts is freed by the background queue (a content reply and
    // what was built from it are hundreds of megabytes at the largest).
    using PreparedStep = std::function<void()>;
    void sendPrepared(const engine::HttpRequest& request, int64_t timeoutMs,
                      std::function<PreparedStep(engine::HttpResponse&)> prepare, std::function<void()> onTimeout);
    // Retires the request under way: neither its reply nor its time-out acts any more.
    void supersede();

    bool replySeen() const { return m_replySeen; }
    bool timedOut() const { return m_timedOut; }
    // A request was sent and neither its reply nor its time-out has acted yet.
    bool waiting() const { return m_waiting; }

private:
    // Clears the flags, retires the earlier request and starts the time-out; gives the send's
    // generation.
    uint64_t begin(int64_t timeoutMs, std::function<void()> onTimeout);
    // Whether a completion of the send of generation gen may still act.
    bool current(uint64_t gen) const { return gen == m_generation && !m_timedOut; }
    void releaseLater(std::shared_ptr<void> dropped);
    engine::Engine& m_engine;
    bool m_replySeen = false;
    bool m_timedOut = false;
    bool m_waiting = false;
    uint64_t m_generation = 0;
    engine::TimerId m_timer = 0;
    engine::Lifetime m_lifetime;
};

class ServerRequests {
public:
    ServerRequests(engine::Engine& engine, const DeviceProfile& device, kit::Log& log, Bsi& bsi,
                   const CheckInRecord& checkIn);

    // Scheme, command-server host and path: "/es/s/Ctrl" for "GET", "/es/s/CP" for "POST".
    std::string getURL(const std::string& method);
    // The server parameter string, built afresh at every call.
    std::string getParametersForServer();
    // "http://" content host, the path, "?" and the server parameter string.
    std::string contentURL(const std::string& path);

    // A GET command: getURL("GET") + "?Command=" + command + params.
    engine::HttpRequest commandGET(const std::string& command, const std::string& params);
    // A POST command to getURL("POST") with the body "Command=" + command + params.
    engine::HttpRequest commandPOST(const std::string& command, const std::string& params);
    // A GET of a content file ("/quibbly/master.jsp").
    engine::HttpRequest contentGET(const std::string& path);
    // Sends through the engine's recording HTTP.
    engine::RequestId send(const engine::HttpRequest& request, engine::HttpCallback done);

    // Decodes a reply body; nothing unless it is a JSON object.
    static std::optional<Json> decodeObject(const std::string& body);
    // A good command reply: a JSON object whose `status` is the number 0.
    static bool isGood(const std::optional<Json>& reply);

    // Host (and port) of each server, from the configuration keys "commandServer" and
    // "contentServer".
    std::string commandHost;
    std::string contentHost;

    // The advertising id obtained by the ad-mediation module when it loaded, if any; it then
    // sets these two, and the server parameter string carries Ad_Id and Ad_Tracking_Enabled.
    std::optional<std::string> adId;
    bool adTrackingEnabled = false;

private:
    engine::Engine& m_engine;
    const DeviceProfile& m_device;
    kit::Log& m_log;
    Bsi& m_bsi;
    const CheckInRecord& m_checkIn;
};

// The two headers of every request.
void addStandardHeaders(engine::HttpRequest& request);

}  // namespace quibbly
