/*
 * Keeps two records of what the game reports: an in-memory list of the facades' events, and one
 * JSON line per call in the sandbox log. A facade stamps the event with its own started flag, adds
 * it to the list, then hands it to its service. The sandbox services hold a second flag of their
 * own and stamp their lines from that. Both flags are set by init and nothing here resets them, so
 * events logged before init stay marked undelivered.
 */
#include "platform/analytics.h"

#include "engine/files.h"
#include "engine/json_util.h"

namespace quibbly {

Json AnalyticsEvent::toJson() const {
    Json j{{"service", service}, {"name", name}, {"delivered", delivered}};
    // logEvent's default argument is a null Json, so an event without parameters gets no "params"
    // key instead of a null one.
    if (!params.is_null()) j["params"] = params;
    return j;
}

Json AnalyticsLog::toJson() const {
    Json out = Json::array();
    for (const auto& e : m_events) out.push_back(e.toJson());
    return out;
}

size_t AnalyticsLog::count(const std::string& service, const std::string& nameOrEventId) const {
    size_t n = 0;
    for (const auto& e : m_events) {
        if (e.service != service) continue;
        // The else below keeps an event from counting twice: a design event whose event_id is also
        // "design" adds one, not two.
        if (e.name == nameOrEventId) {
            ++n;
        } else if (e.params.is_object() && e.params.contains("event_id") && e.params["event_id"].is_string() &&
                   e.params["event_id"].get<std::string>() == nameOrEventId) {
            ++n;
        }
    }
    return n;
}

void Analytics::init(const std::string& apiKey) {
    m_started = true;
    m_service.init(apiKey);
}

void Analytics::logEvent(const std::string& name, const Json& params) {
    // Filled by position, so the order here must follow the fields of AnalyticsEvent. The event is
    // kept even before init, with delivered false.
    m_log.add({"flurry", name, params, m_started});
    m_service.logEvent(name, params);
}

void GameAnalytics::init(const std::string& gameKey, const std::string& secretKey, const std::string& build) {
    m_started = true;
    m_service.init(gameKey, secretKey, build);
}

void GameAnalytics::newEvent(const std::string& category, const Json& params) {
    m_log.add({"gameanalytics", category, params, m_started});
    m_service.newEvent(category, params);
}

// The path is resolved once here; later appends reuse it.
SandboxAnalyticsFile::SandboxAnalyticsFile(const engine::Files& files, size_t rotateBytes)
    : m_path(files.pathForFile("analytics.log", engine::BaseDir::documents)), m_rotateBytes(rotateBytes) {}

void SandboxAnalyticsFile::append(const Json& line) {
    // Opened per line: the sandbox holds no file between events, and a line is complete
    // on disk when the call returns.
    engine::Files::appendPrivateFile(m_path, engine::toJson(line) + '\n', m_rotateBytes);
}

void SandboxFlurry::init(const std::string& apiKey) {
    m_started = true;
    // Keys are credentials: the log only says that one was given.
    m_file->append(Json{{"service", "flurry"}, {"call", "init"}, {"keyGiven", !apiKey.empty()}});
}

void SandboxFlurry::logEvent(const std::string& name, const Json& params) {
    Json line{{"service", "flurry"}, {"call", "logEvent"}, {"event", name}, {"delivered", m_started}};
    if (!params.is_null()) line["params"] = params;
    m_file->append(line);
}

void SandboxGameAnalytics::setOptions(const Json& options) {
    m_file->append(Json{{"service", "gameanalytics"}, {"call", "setOptions"}, {"options", options}});
}

void SandboxGameAnalytics::init(const std::string& gameKey, const std::string& /*secretKey*/,
                                const std::string& build) {
    m_started = true;
    // Keys are credentials: the log only says that they were given.
    m_file->append(
        Json{{"service", "gameanalytics"}, {"call", "init"}, {"keyGiven", !gameKey.empty()}, {"build", build}});
}

// Unlike the Flurry line, params is written even when null.
void SandboxGameAnalytics::newEvent(const std::string& category, const Json& params) {
    m_file->append(Json{{"service", "gameanalytics"},
                        {"call", "newEvent"},
                        {"category", category},
                        {"params", params},
                        {"delivered", m_started}});
}

}  // namespace quibbly
