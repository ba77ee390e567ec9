/*
 * Shows an SMS request as a sandbox sheet and passes it on with a JSON record of the message and
 * the completion callback.
 */
#include "platform/sms.h"

#include "platform/share_sheet.h"

namespace quibbly {

nlohmann::json SmsRequest::toJson() const { return {{"to", to}, {"body", body}}; }

void SandboxSms::compose(const SmsRequest& request, std::function<void(bool)> done) {
    SandboxSheet::Fields fields;
    if (!request.to.empty()) {
        std::string to;
        // Recipients "a" and "b" give "a, b"; the first gets no separator.
        for (const auto& a : request.to) to += (to.empty() ? "" : ", ") + a;
        fields.push_back({"To", to});
    }
    fields.push_back({"Message", request.body});
    nlohmann::json record = request.toJson();
    record["kind"] = "sms";
    m_sheet.open("New Message", fields, std::move(record), std::move(done), {{"Message", "body"}});
}

}  // namespace quibbly
