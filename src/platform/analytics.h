#pragma once
// Analytics services: Flurry (named events) and GameAnalytics (design, business and user
// events). The game talks to the two facades below (`analytics` and `GameAnalytics` in the
// system's words); each facade keeps the list of every event the game logged, in order, for
// the driver's `events` command, and passes the event on to its service backend.
//
// A service that has not been started (no check-in reply in this run) receives the events
// all the same and decides what to do with them: the real clients drop them. The facade
// records whether the service had been started when the event was logged ("delivered").
//
// Backends: a desktop sandbox that appends every call as one JSON line to "analytics.log" in
// the documents directory, and a test double that keeps the calls in memory.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "kit/sounds.h"

namespace engine {
class Files;
}

namespace quibbly {

using Json = nlohmann::json;

// The Flurry client as the platform offers it.
class FlurryService {
public:
    virtual ~FlurryService() = default;
    virtual void init(const std::string& apiKey) = 0;
    virtual void logEvent(const std::string& name, const Json& params) = 0;
};

// The GameAnalytics client as the platform offers it.
class GameAnalyticsService {
public:
    virtual ~GameAnalyticsService() = default;
    virtual void setOptions(const Json& options) = 0;
    virtual void init(const std::string& gameKey, const std::string& secretKey, const std::string& build) = 0;
    // category: "design", "business", "user"; params as the event needs them.
    virtual void newEvent(const std::string& category, const Json& params) = 0;
};

// One logged event as the driver shows it.
struct AnalyticsEvent {
    std::string service;     // "flurry" or "gameanalytics"
    std::string name;        // Flurry: the event name; GameAnalytics: the category
    Json params;             // Flurry: optional parameters; GameAnalytics: the event fields
    bool delivered = false;  // the service had been started
    Json toJson() const;
};

// Shared log of every event of both facades, in the order logged.
class AnalyticsLog {
public:
    void add(AnalyticsEvent ev) { m_events.push_back(std::move(ev)); }
    const std::vector<AnalyticsEvent>& events() const { return m_events; }
    Json toJson() const;
    // Events of one service with that name (Flurry) or event_id (GameAnalytics).
    size_t count(const std::string& service, const std::string& nameOrEventId) const;

private:
    std::vector<AnalyticsEvent> m_events;
};

// The facade `analytics`: Flurry named events. It also takes the kit's named events (the
// sound and music switches).
class Analytics : public kit::NamedEventLog {
public:
    Analytics(FlurryService& service, AnalyticsLog& log) : m_service(service), m_log(log) {}
    void init(const std::string& apiKey);
    void logEvent(const std::string& name, const Json& params = Json());
    void logNamedEvent(const std::string& name) override { logEvent(name); }
    bool started() const { return m_started; }

private:
    FlurryService& m_service;
    AnalyticsLog& m_log;
    bool m_started = false;
};

// The facade `GameAnalytics`.
class GameAnalytics {
public:
    GameAnalytics(GameAnalyticsService& service, AnalyticsLog& log) : m_service(service), m_log(log) {}
    void setOptions(const Json& options) { m_service.setOptions(options); }
    void init(const std::string& gameKey, const std::string& secretKey, const std::string& build);
    void newEvent(const std::string& category, const Json& params);
    // Shorthand for a design event with only an event id.
    void designEvent(const std::string& eventId) { newEvent("design", Json{{"event_id", eventId}}); }
    bool started() const { return m_started; }

private:
    GameAnalyticsService& m_service;
    AnalyticsLog& m_log;
    bool m_started = false;
};

// "analytics.log" in the documents directory: one JSON line per call, owner-only (0600)
// like the save files. When a line would take it past kRotateBytes (1 MiB) it becomes
// "analytics.log.1" (replacing the one before) and a new file starts, so the sandbox keeps
// at most about 2 MiB of lines.
class SandboxAnalyticsFile {
public:
    static constexpr size_t kRotateBytes = 1024 * 1024;
    explicit SandboxAnalyticsFile(const engine::Files& files, size_t rotateBytes = kRotateBytes);
    void append(const Json& line);

private:
    std::string m_path;
    size_t m_rotateBytes;
};

class SandboxFlurry : public FlurryService {
public:
    explicit SandboxFlurry(std::shared_ptr<SandboxAnalyticsFile> file) : m_file(std::move(file)) {}
    void init(const std::string& apiKey) override;
    void logEvent(const std::string& name, const Json& params) override;

private:
    std::shared_ptr<SandboxAnalyticsFile> m_file;
    bool m_started = false;
};

class SandboxGameAnalytics : public GameAnalyticsService {
public:
    explicit SandboxGameAnalytics(std::shared_ptr<SandboxAnalyticsFile> file) : m_file(std::move(file)) {}
    void setOptions(const Json& options) override;
    void init(const std::string& gameKey, const std::string& secretKey, const std::string& build) override;
    void newEvent(const std::string& category, const Json& params) override;

private:
    std::shared_ptr<SandboxAnalyticsFile> m_file;
    bool m_started = false;
};

// Test doubles: keep every call.
class TestFlurry : public FlurryService {
public:
    void init(const std::string& apiKey) override { inits.push_back(apiKey); }
    void logEvent(const std::string& name, const Json& params) override { events.push_back({name, params}); }
    std::vector<std::string> inits;
    std::vector<std::pair<std::string, Json>> events;
};

class TestGameAnalytics : public GameAnalyticsService {
public:
    void setOptions(const Json& o) override { options = o; }
    void init(const std::string& gameKey, const std::string& secretKey, const std::string& build) override {
        inits.push_back(Json{{"gameKey", gameKey}, {"secretKey", secretKey}, {"build", build}});
    }
    void newEvent(const std::string& category, const Json& params) override { events.push_back({category, params}); }
    Json options;
    std::vector<Json> inits;
    std::vector<std::pair<std::string, Json>> events;
};

}  // namespace quibbly
