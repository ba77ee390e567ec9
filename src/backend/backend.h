#pragma once
// The application of quibbly-server: turns one request into one reply. It serves the command
// server (/es/s/Ctrl and /es/s/CP), the content files, and the sandbox social network, and
// lets the sandbox friends act when their time has come. It keeps no per-connection state:
// everything lives in the store, so several fronts can share one database.
//
// handle() is called from the HTTP front's threads at the same time; it is safe for that
// (the store hands each call its own connection, the rest is read-only after construction).
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "backend/store.h"
#include "backend/wire.h"

namespace backend {

// Epoch seconds. The server's own clock by default; tests pass one they move by hand.
using Clock = std::function<int64_t()>;
int64_t systemClock();

struct BackendOptions {
    // Where "master.jsp", "templates.jsp", "language.jsp" and the rating page are.
    std::string contentDir;
    // The settings file's object: "checkin" (what the check-in replies) and "sandbox" (the
    // sandbox friends' delays in seconds). Missing parts take the packaged defaults.
    nlohmann::json settings = nlohmann::json::object();
    // The front serves HTTPS: the check-in then switches useSSL on.
    bool tls = false;
    Clock clock = systemClock;
    ListLimits limits;
};

// Limits on what a request may carry.
struct RequestLimits {
    static constexpr size_t maxCommandBody = 64 * 1024;
    static constexpr size_t maxPhotoBody = 4 * 1024 * 1024;
    static constexpr size_t maxFactsPerSave = 100;
    static constexpr size_t maxFactBytes = 1000;
    static constexpr size_t maxTextBytes = 2000;  // messages, titles, profile fields, post fields
    static constexpr size_t maxDataBytes = 256;
    static constexpr size_t maxNameChars = 64;
    static constexpr size_t maxRecipients = 50;
    static constexpr size_t maxIds = 100;
};

class Backend {
public:
    // Reads the content files and, on a new database, creates the sandbox friends.
    Backend(Store& store, BackendOptions options);

    Response handle(const RawRequest& request);

    // The largest body a request to this path may carry.
    static size_t bodyLimitFor(const std::string& method, const std::string& path);

    const SandboxTiming& timing() const { return m_timing; }

    // The sandbox friends a new database starts with, built from the templates.
    static std::vector<Store::SandboxFriend> sandboxFriends(const nlohmann::json& templates);

private:
    Response command(const RawRequest& request);
    Response content(const RawRequest& request);
    Response graph(const RawRequest& request);
    void runDueActs();
    void refreshNextDue();

    Store& m_store;
    BackendOptions m_options;
    SandboxTiming m_timing;
    nlohmann::json m_checkin;
    std::string m_checkinBody;
    nlohmann::json m_templates;
    std::map<std::string, std::pair<std::string, std::string>> m_content;  // path: type, body
    std::atomic<int64_t> m_nextDue{INT64_MAX};
};

// Fresh 128-bit tokens (32 lower-case hex digits) and their stored SHA-256 digests.
std::string newAccessToken();
std::string tokenDigest(const std::string& token);
// Constant-time comparison of two digests.
bool sameDigest(const std::string& a, const std::string& b);
// The part of a digest the store looks tokens up by; the rest is compared in constant time.
inline std::string tokenSelector(const std::string& digest) { return digest.substr(0, 12); }

}  // namespace backend
