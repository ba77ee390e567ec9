#pragma once
// The platform's text-message window: a body (and optional recipients) handed to the
// messaging application, which the player then sends or cancels. Devices without telephony
// cannot open one, and the game asks first.
//
// Backends: a desktop sandbox that shows the message in the sandbox sheet (share_sheet.h)
// with "Send" and "Cancel"; and a test double that keeps every message.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quibbly {

class SandboxSheet;

struct SmsRequest {
    std::vector<std::string> to;
    std::string body;
    nlohmann::json toJson() const;
};

class Sms {
public:
    virtual ~Sms() = default;
    virtual bool canSendSms() = 0;
    // done (may be empty) runs once: true when sent, false when cancelled.
    virtual void compose(const SmsRequest& request, std::function<void(bool sent)> done = {}) = 0;
};

class SandboxSms : public Sms {
public:
    explicit SandboxSms(SandboxSheet& sheet, bool available = true) : m_sheet(sheet), m_available(available) {}
    bool canSendSms() override { return m_available; }
    void compose(const SmsRequest& request, std::function<void(bool)> done = {}) override;

private:
    SandboxSheet& m_sheet;
    bool m_available;
};

class TestSms : public Sms {
public:
    bool canSendSms() override { return available; }
    void compose(const SmsRequest& request, std::function<void(bool)> done = {}) override {
        composed.push_back(request);
        if (done) done(sends);
    }
    bool available = true;
    bool sends = true;
    std::vector<SmsRequest> composed;
};

}  // namespace quibbly
