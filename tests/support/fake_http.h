#pragma once
// The HTTP test double: records every request and answers from a script at chosen virtual
// times. A request with no matching rule stays pending until a rule is added or it is
// answered by hand (a server that never answers).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/http.h"

namespace engine {

class Clock;

class FakeHttp : public Http {
public:
    explicit FakeHttp(const Clock& clock) : m_clock(clock) {}

    struct Rule {
        std::string urlContains;  // matches when the URL contains this text
        HttpResponse response;
        int64_t delayMs = 0;          // virtual time from the request to its completion
        bool once = false;            // used up by the first match
        std::string downloadContent;  // for downloads: written to the destination
    };
    void addRule(Rule rule);
    // Convenience rules.
    void respond(const std::string& urlContains, int status, const std::string& body, int64_t delayMs = 0);
    void fail(const std::string& urlContains, int64_t delayMs = 0);  // transport error
    void clearRules() { m_rules.clear(); }

    RequestId request(const HttpRequest& req, HttpCallback done) override;
    RequestId download(const std::string& url, const std::string& destPath, HttpCallback done,
                       int64_t timeoutMs = 30000) override;
    void cancel(RequestId id) override;
    void poll() override;
    size_t pendingCount() const override;
    void waitForActivity(int) override {}
    bool completesInVirtualTime() const override { return true; }

    const std::vector<HttpRequest>& requests() const { return m_log; }
    // Answers a pending request by hand (delivered on the next poll).
    bool answer(RequestId id, const HttpResponse& resp, const std::string& downloadContent = "");
    std::vector<RequestId> pendingIds() const;
    const HttpRequest* pendingRequest(RequestId id) const;

private:
    struct Pending {
        RequestId id;
        HttpRequest req;
        HttpCallback done;
        std::optional<int64_t> dueMs;
        HttpResponse resp;
        std::string downloadContent;
    };
    void match(Pending& p);
    const Clock& m_clock;
    std::vector<Rule> m_rules;
    std::vector<Pending> m_pending;
    std::vector<HttpRequest> m_log;
    RequestId m_next = 1;
};

}  // namespace engine
