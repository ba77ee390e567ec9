#pragma once
// The platform's new-mail window: addressees, a subject and a body handed to the mail
// application, which the player then sends or cancels. Some devices cannot open one (no
// mail account), and the game asks first.
//
// Backends: a desktop sandbox that shows the mail in the sandbox sheet (share_sheet.h) with
// "Send" and "Cancel"; and a test double that keeps every mail.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quibbly {

class SandboxSheet;

struct MailRequest {
    std::vector<std::string> to;
    std::string subject;
    std::string body;
    nlohmann::json toJson() const;
};

class Mail {
public:
    virtual ~Mail() = default;
    // Whether this device can open a new-mail window.
    virtual bool canSendMail() = 0;
    // done (may be empty) runs once: true when sent, false when cancelled.
    virtual void compose(const MailRequest& request, std::function<void(bool sent)> done = {}) = 0;
};

class SandboxMail : public Mail {
public:
    explicit SandboxMail(SandboxSheet& sheet, bool available = true) : m_sheet(sheet), m_available(available) {}
    bool canSendMail() override { return m_available; }
    void compose(const MailRequest& request, std::function<void(bool)> done = {}) override;

private:
    SandboxSheet& m_sheet;
    bool m_available;
};

class TestMail : public Mail {
public:
    bool canSendMail() override { return available; }
    void compose(const MailRequest& request, std::function<void(bool)> done = {}) override {
        composed.push_back(request);
        if (done) done(sends);
    }
    bool available = true;
    bool sends = true;
    std::vector<MailRequest> composed;
};

}  // namespace quibbly
