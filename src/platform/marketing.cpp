/*
 * Turns calls to the three marketing services into JSON records appended to a
 * SandboxAnalyticsFile, each marked with the service and the call so that the lines of different
 * services can be told apart. The file is held by shared pointer, so several sandboxes can write
 * to one log. Push and attribution calls end with the append, while the rewards sandbox also
 * answers its listener through an engine timer, after the calling method has queued it.
 */
#include "platform/marketing.h"

#include "engine/engine.h"
#include "platform/analytics.h"

namespace quibbly {

void SandboxPush::init(const std::string& appKey, const std::string& googleProjectNumber, PushHandler handler) {
    m_handler = std::move(handler);
    // Keys are identifiers at the service: the log only says that they were given.
    m_file->append(Json{{"service", "gamethrive"},
                        {"call", "init"},
                        {"keyGiven", !appKey.empty()},
                        {"projectNumberGiven", !googleProjectNumber.empty()}});
}

void SandboxPush::sendTag(const std::string& key, const Json& value) {
    // The single pair is wrapped as an object, so key "level" with value 3 is logged as {"level":
    // 3}, the same shape that sendTags passes through.
    m_file->append(Json{{"service", "gamethrive"}, {"call", "sendTag"}, {"tags", Json{{key, value}}}});
}

void SandboxPush::sendTags(const Json& tags) {
    m_file->append(Json{{"service", "gamethrive"}, {"call", "sendTags"}, {"tags", tags}});
}

void SandboxPush::sendPurchase(double amount) {
    m_file->append(Json{{"service", "gamethrive"}, {"call", "sendPurchase"}, {"amount", amount}});
}

void SandboxAttribution::init(const std::string& devKey, const std::string& appleAppId) {
    m_file->append(Json{{"service", "appsflyer"},
                        {"call", "init"},
                        {"keyGiven", !devKey.empty()},
                        {"appleAppIdGiven", !appleAppId.empty()}});
}

void SandboxAttribution::setCurrencyCode(const std::string& code) {
    m_file->append(Json{{"service", "appsflyer"}, {"call", "setCurrencyCode"}, {"code", code}});
}

void SandboxAttribution::setUseHTTPS(bool useHTTPS, bool allowHTTPFallback) {
    m_file->append(Json{{"service", "appsflyer"},
                        {"call", "setUseHTTPS"},
                        {"https", useHTTPS},
                        {"allowHTTPFallback", allowHTTPFallback}});
}

void SandboxAttribution::trackLaunch() { m_file->append(Json{{"service", "appsflyer"}, {"call", "trackLaunch"}}); }

void SandboxAttribution::trackEvent(const std::string& name, const std::string& value) {
    m_file->append(Json{{"service", "appsflyer"}, {"call", "trackEvent"}, {"event", name}, {"value", value}});
}

SandboxRewards::SandboxRewards(engine::Engine& engine, std::shared_ptr<SandboxAnalyticsFile> file)
    : m_engine(engine), m_file(std::move(file)) {}

void SandboxRewards::init(bool testMode, const std::string& appKey, const std::string& appSecret,
                          InitListener listener) {
    m_file->append(Json{{"service", "kiip"},
                        {"call", "init"},
                        {"testMode", testMode},
                        {"keyGiven", !appKey.empty()},
                        {"secretGiven", !appSecret.empty()}});
    // The answer goes through a zero-delay timer so that the listener does not run inside init,
    // while the caller may still be setting itself up. The lambda holds its own copy of the
    // listener and nothing of this object, and an empty listener is skipped.
    m_engine.timers().after(
        0,
        [listener] {
            if (listener) listener("valid", "valid");
        },
        m_lifetime.owner());
}

void SandboxRewards::saveMoment(const std::string& name, double value, MomentListener listener) {
    m_file->append(Json{{"service", "kiip"}, {"call", "saveMoment"}, {"moment", name}, {"value", value}});
    // Each moment queues its own timer with its own listener, so moments saved in quick succession
    // are each answered. The name and value reach the log but do not affect the answer.
    m_engine.timers().after(
        0,
        [listener] {
            if (listener) listener("noReward");
        },
        m_lifetime.owner());
}

}  // namespace quibbly
