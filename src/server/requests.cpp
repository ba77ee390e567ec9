/*
 * Builds the requests to the command and content servers, and runs timed ones so that either the
 * reply or the time-out is handled. ServerRequests assembles addresses, bodies and headers from
 * the device profile, the usage counters and the check-in record; sending and decoding are
 * separate steps. TimedRequest stamps each send with a generation number, and its timer, HTTP and
 * background callbacks compare that stamp with m_generation before they touch the shared flags, so
 * callbacks of an older send drop out.
 */
#include "server/requests.h"

#include "app/device_profile.h"
#include "app/globals.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/log.h"
#include "kit/string_extensions.h"
#include "server/bsi.h"

namespace quibbly {

using kit::StringExtensions;

TimedRequest::~TimedRequest() { m_engine.timers().cancel(m_timer); }

uint64_t TimedRequest::begin(int64_t timeoutMs, std::function<void()> onTimeout) {
    // Retiring comes first because it raises m_generation; the number read below then belongs to
    // this send alone. If a second send begins while the first is pending, the first one's
    // callbacks hold 1, find 2 and return.
    supersede();
    m_replySeen = false;
    m_timedOut = false;
    m_waiting = true;
    uint64_t gen = m_generation;
    m_timer = m_engine.timers().after(
        timeoutMs,
        [this, gen, onTimeout] {
            if (gen != m_generation) return;
            // A reply does not cancel the timer, so it can still fire afterwards and must find the
            // reply marked as seen.
            if (m_replySeen) return;
            m_timedOut = true;
            m_waiting = false;
            if (onTimeout) onTimeout();
        },
        m_lifetime.owner());
    return gen;
}

void TimedRequest::send(const engine::HttpRequest& request, int64_t timeoutMs,
                        std::function<void(const engine::HttpResponse&)> onReply, std::function<void()> onTimeout) {
    const uint64_t gen = begin(timeoutMs, std::move(onTimeout));
    m_engine.http().request(request, m_lifetime.bind([this, gen, onReply](const engine::HttpResponse& resp) {
        if (!current(gen)) return;
        // The flags are settled before the handler runs, because onReply may start the next send
        // on this object, whose fresh flags must not be overwritten.
        m_replySeen = true;
        m_waiting = false;
        if (onReply) onReply(resp);
    }));
}

void TimedRequest::sendPrepared(const engine::HttpRequest& request, int64_t timeoutMs,
                                std::function<PreparedStep(engine::HttpResponse&)> prepare,
                                std::function<void()> onTimeout) {
    const uint64_t gen = begin(timeoutMs, onTimeout);
    m_engine.http().request(request, m_lifetime.bind([this, gen, prepare, onTimeout](engine::HttpResponse& resp) {
        // The reply goes to the job whole: the body is not copied.
        auto reply = std::make_shared<engine::HttpResponse>(std::move(resp));
        if (!current(gen)) {
            releaseLater(std::move(reply));
            return;
        }
        m_engine.background().compute<PreparedStep>(
            [reply, prepare] { return prepare(*reply); },
            m_lifetime.bind([this, gen, onTimeout](std::optional<PreparedStep> step) {
                // Checked a second time because the time-out stays armed while the job runs:
                // m_replySeen is still false, so a slow job can lose to the timer.
                if (!current(gen)) {
                    if (step) releaseLater(std::make_shared<PreparedStep>(std::move(*step)));
                    return;
                }
                // An empty optional is a job without a result; an empty function inside it is a
                // prepare that returned no step.
                if (!step || !*step) {
                    // Nothing usable came of the reply: the time-out's handling, now.
                    m_engine.timers().cancel(m_timer);
                    m_timer = 0;
                    m_timedOut = true;
                    m_waiting = false;
                    if (onTimeout) onTimeout();
                    return;
                }
                // As in send(), the flags come before the step, which may itself start a new
                // request here.
                m_replySeen = true;
                m_waiting = false;
                (*step)();
            }));
    }));
}

void TimedRequest::releaseLater(std::shared_ptr<void> dropped) {
    // The job takes over this reference, and the memory goes with the last holder. Callers
    // therefore move their pointer in; a copy kept on the game thread could end up doing the
    // freeing there.
    m_engine.background().post([dropped = std::move(dropped)]() mutable { dropped.reset(); });
}

void TimedRequest::supersede() {
    // Raising the number disarms completions already under way, which cancelling the timer cannot
    // reach. m_replySeen and m_timedOut keep their last values until the next begin().
    ++m_generation;
    m_waiting = false;
    // The earlier request's timer can no longer act; drop it so it does not linger.
    m_engine.timers().cancel(m_timer);
    m_timer = 0;
}

// The method must be set before this call, since the form content type is added only for "POST".
void addStandardHeaders(engine::HttpRequest& request) {
    request.headers.emplace_back("Accept-Language", "en-US");
    if (request.method == "POST") request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
}

ServerRequests::ServerRequests(engine::Engine& engine, const DeviceProfile& device, kit::Log& log, Bsi& bsi,
                               const CheckInRecord& checkIn)
    : m_engine(engine), m_device(device), m_log(log), m_bsi(bsi), m_checkIn(checkIn) {
    commandHost = engine::getString(engine.config(), "commandServer", "127.0.0.1:9");
    contentHost = engine::getString(engine.config(), "contentServer", "127.0.0.1:9");
}

std::string ServerRequests::getURL(const std::string& method) {
    std::string scheme = m_checkIn.useSSL() ? "https://" : "http://";
    std::string base = scheme + commandHost + "/es/s/";
    if (method == "GET") return base + "Ctrl";
    if (method == "POST") return base + "CP";
    // An unknown method is logged and gets the bare path, without "Ctrl" or "CP".
    m_log.show("ERROR in call to getURL()!");
    return base;
}

// The string starts without a separator, so the caller writes the "?" or "&" in front of it.
std::string ServerRequests::getParametersForServer() {
    auto enc = [](const std::string& s) { return StringExtensions::urlEncode(std::string_view(s)); };
    auto num = [](int64_t v) { return std::to_string(v); };
    const CheckInRecord::Counters sd = m_checkIn.serverCallCounters();
    std::string s;
    s.reserve(512);
    s += "av=" + num(APP_VERSION);
    s += "&platform=" + enc(m_device.platform.name);
    s += "&model=" + enc(m_device.MODEL);
    s += "&platformVersion=" + enc(m_device.platform.version);
    s += "&ctry=" + enc(m_device.COUNTRY);
    s += "&lang=" + enc(m_device.LANGUAGE);
    s += "&ftu=" + num(m_bsi.getFirstTimeUse());
    s += "&avwi=" + num(m_bsi.getVersionWhenInstalled());
    s += "&tslu=" + num(m_bsi.getTimeSinceLastUse());
    s += "&nsc=" + num(sd.numServerCalls);
    s += "&ltsd=" + num(sd.lastTimeShowedDialog);
    s += "&nds=" + num(sd.noDialogStreak);
    s += std::string("&kindle=") + (m_device.KINDLE ? "true" : "false");
    s += std::string("&nook=") + (m_device.NOOK ? "true" : "false");
    s += "&ifa=" + enc(m_device.IFA);
    s += "&ifate=" + m_device.IFATE;
    s += "&ifv=" + enc(m_device.IFV);
    if (adId) {
        s += "&Ad_Id=" + enc(*adId);
        s += std::string("&Ad_Tracking_Enabled=") + (adTrackingEnabled ? "true" : "false");
    }
    s += "&fps=" + num(m_device.FPS);
    s += "&did=" + enc(m_device.UUID);
    s += "&realAppLovinPlugin=true";
    s += "&realChartboostPlugin=true";
    return s;
}

std::string ServerRequests::contentURL(const std::string& path) {
    return "http://" + contentHost + path + "?" + getParametersForServer();
}

// params is appended as it stands, so it must start with "&" and hold values that are already
// encoded: command "X" with "&a=1" gives "?Command=X&a=1".
engine::HttpRequest ServerRequests::commandGET(const std::string& command, const std::string& params) {
    engine::HttpRequest req;
    req.method = "GET";
    req.url = getURL("GET") + "?Command=" + command + params;
    addStandardHeaders(req);
    return req;
}

engine::HttpRequest ServerRequests::commandPOST(const std::string& command, const std::string& params) {
    engine::HttpRequest req;
    req.method = "POST";
    req.url = getURL("POST");
    req.body = "Command=" + command + params;
    addStandardHeaders(req);
    return req;
}

engine::HttpRequest ServerRequests::contentGET(const std::string& path) {
    engine::HttpRequest req;
    req.method = "GET";
    req.url = contentURL(path);
    addStandardHeaders(req);
    return req;
}

engine::RequestId ServerRequests::send(const engine::HttpRequest& request, engine::HttpCallback done) {
    return m_engine.http().request(request, std::move(done));
}

// An array, number or text is refused although it is valid JSON, so callers can look up keys in
// the result without testing its type.
std::optional<Json> ServerRequests::decodeObject(const std::string& body) {
    auto j = engine::parseJson(body);
    if (!j || !j->is_object()) return std::nullopt;
    return j;
}

bool ServerRequests::isGood(const std::optional<Json>& reply) {
    if (!reply || !reply->is_object()) return false;
    auto it = reply->find("status");
    // The status must be a number: 0 and 0.0 pass, while "0", false or a missing status fail.
    if (it == reply->end() || !it->is_number()) return false;
    return it->get<double>() == 0;
}

}  // namespace quibbly
