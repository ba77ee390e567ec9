#include "platform/analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/files.h"
#include "engine/json_util.h"

namespace quibbly {

Json AnalyticsEvent::toJson() const {
    Json j{{"service", service}, {"name", name}, {"delivered", delivered}};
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

SandboxAnalyticsFile::SandboxAnalyticsFile(const engine::Files& files, size_t rotateBytes)
    : m_path(files.pathForFile("analytics.log", engine::BaseDir::documents)), m_rotateBytes(rotateBytes) {}

namespace {

// Opens the log for appending: owner-only, never through a link, never waiting on a FIFO;
// -1 when the name holds anything but a regular file.
int openLog(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    // A log left by an earlier version may be readable by others.
    if ((st.st_mode & 077) != 0) ::fchmod(fd, 0600);
    return fd;
}

}  // namespace

void SandboxAnalyticsFile::append(const Json& line) {
    // Opened per line: the sandbox holds no file between events, and a line is complete
    // on disk when the call returns.
    const std::string text = engine::toJson(line) + '\n';
    int fd = openLog(m_path);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && static_cast<uint64_t>(st.st_size) + text.size() > m_rotateBytes) {
        ::close(fd);
        if (::rename(m_path.c_str(), (m_path + ".1").c_str()) != 0) return;
        fd = openLog(m_path);
        if (fd < 0) return;
    }
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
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

void SandboxGameAnalytics::init(const std::string& gameKey, const std::string& /*secretKey*/, const std::string& build) {
    m_started = true;
    // Keys are credentials: the log only says that they were given.
    m_file->append(Json{{"service", "gameanalytics"}, {"call", "init"}, {"keyGiven", !gameKey.empty()}, {"build", build}});
}

void SandboxGameAnalytics::newEvent(const std::string& category, const Json& params) {
    m_file->append(Json{{"service", "gameanalytics"},
                        {"call", "newEvent"},
                        {"category", category},
                        {"params", params},
                        {"delivered", m_started}});
}

}  // namespace quibbly
