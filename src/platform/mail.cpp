/*
 * Shows a mail request in the sandbox sheet, with the request's JSON plus a kind as the record
 * behind it.
 */
#include "platform/mail.h"

#include "platform/share_sheet.h"

namespace quibbly {

nlohmann::json MailRequest::toJson() const { return {{"to", to}, {"subject", subject}, {"body", body}}; }

void SandboxMail::compose(const MailRequest& request, std::function<void(bool)> done) {
    std::string to;
    for (const auto& a : request.to) to += (to.empty() ? "" : ", ") + a;
    SandboxSheet::Fields fields{{"To", to}, {"Subject", request.subject}, {"Message", request.body}};
    nlohmann::json record = request.toJson();
    record["kind"] = "mail";
    // Each editable label maps to the record key that typing overwrites; "To" has no entry, so
    // addressees stay fixed.
    m_sheet.open("New Mail", fields, std::move(record), std::move(done), {{"Subject", "subject"}, {"Message", "body"}});
}

}  // namespace quibbly
