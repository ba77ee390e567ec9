/*
 * Records the device language on disk, then starts one asynchronous download of the language
 * table, all from the constructor. The reply arrives later through a callback bound to m_lifetime.
 */
#include "server/language.h"

#include "app/device_profile.h"
#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/saver.h"
#include "server/requests.h"

namespace quibbly {

Language::Language(engine::Engine& engine, kit::Saver& saver, const DeviceProfile& device) {
    auto loaded = saver.Load(kFileName);
    savedData = (loaded && loaded->is_object()) ? *loaded : nlohmann::json::object();
    // Written only when no string is stored, so the first value survives later changes: stored
    // "en" on a device now set to "fr" gives languageAtInstall "en" and lastLanguage "fr".
    if (!savedData.contains("languageAtInstall") || !savedData["languageAtInstall"].is_string())
        savedData["languageAtInstall"] = device.LANGUAGE;
    savedData["lastLanguage"] = device.LANGUAGE;
    saver.Save(savedData, kFileName);

    // The table comes from the content server, plain HTTP, with the common header.
    engine::HttpRequest req;
    req.url = "http://" + engine::getString(engine.config(), "contentServer", "127.0.0.1:9") + "/quibbly/language.jsp";
    req.timeoutMs = kDownloadTimeoutMs;
    addStandardHeaders(req);
    engine.http().request(req, m_lifetime.bind([this](const engine::HttpResponse& resp) {
        // Set on failure too, so a true flag with a null table means that no usable reply came.
        downloadEnded = true;
        if (!resp.isError && resp.status >= 200 && resp.status < 300) {
            auto j = engine::parseJson(resp.body);
            if (j) table = std::move(*j);
        }
    }));
}

}  // namespace quibbly
