#include "social/fb_utils.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/log.h"
#include "kit/saver.h"
#include "kit/string_extensions.h"
#include "shell/globals.h"

namespace quibbly {

Json FbUtils::defaults() {
    return Json{{"fbCurrentCommand", 0},   {"fbCurrentParams", Json::object()},
                {"fbCurrentDialogMethod", "feed"}, {"fbNumStartup", 0},
                {"fbNumLogin", 0},         {"fbNumDialogFeed", 0},
                {"fbNumPostInstant", 0},   {"fbNumPhotoUpload", 0},
                {"fbUploadedToServer", false}, {"friends_with_app", 0},
                {"numRequestsSent", 0}};
}

FbUtils::FbUtils(engine::Engine& engine, kit::Saver& saver, kit::Log& log, const Globals& globals)
    : m_engine(engine), m_saver(saver), m_log(log), m_globals(globals) {
    auto loaded = m_saver.Load(kFileName);
    savedData = (loaded && loaded->is_object()) ? *loaded : Json::object();
    Json defs = defaults();
    for (auto it = defs.begin(); it != defs.end(); ++it) {
        if (!savedData.contains(it.key())) savedData[it.key()] = it.value();
    }
    if (savedData.contains("fb_id") && !savedData["fb_id"].is_null())
        savedData["fb_id"] = fbUserIdAsString(savedData["fb_id"]);
}

std::string FbUtils::fbUserIdAsString(const Json& id) {
    if (id.is_string()) return id.get<std::string>();
    if (id.is_number()) {
        double d = id.get<double>();
        if (id.is_number_integer()) return id.dump();
        if (std::isfinite(d)) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.0f", d);
            return buf;
        }
    }
    m_log.show(std::string("ERROR: fbUserIdAsString had type==") + id.type_name());
    return id.dump();
}

std::optional<std::string> FbUtils::text(const char* key) const {
    auto it = savedData.find(key);
    if (it == savedData.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool FbUtils::IsLoggedIn() const {
    auto token = text("fb_access_token");
    auto id = text("fb_id");
    return token && !token->empty() && id && !id->empty() && engine::getInt(savedData, "fbNumLogin", 0) > 0;
}

std::optional<std::string> FbUtils::GetUserId() const {
    auto id = text("fb_id");
    if (!id || id->empty()) return std::nullopt;
    return id;
}

std::string FbUtils::GetAppId() const { return m_globals.FB_API_KEY; }

int64_t FbUtils::NumFriendsWithAppInstalled() const { return engine::getInt(savedData, "friends_with_app", 0); }

int64_t FbUtils::getNumRequestsSentEver() const { return engine::getInt(savedData, "numRequestsSent", 0); }

std::string FbUtils::generateFbParams() const {
    using kit::StringExtensions;
    // The app id and the user id are digits, which encode to themselves; encoding them
    // anyway keeps an edited or odd id from adding parameters of its own.
    std::string s = "&faid=" + StringExtensions::urlEncode(std::string_view(GetAppId()));
    if (auto id = GetUserId()) s += "&fid=" + StringExtensions::urlEncode(std::string_view(*id));
    auto add = [&](const char* param, const char* key) {
        if (auto v = text(key)) s += std::string("&") + param + "=" + StringExtensions::urlEncode(std::string_view(*v));
    };
    add("fn", "fb_name");
    add("fun", "fb_username");
    add("floc", "fb_locale");
    add("fgen", "fb_gender");
    add("ftok", "fb_access_token");
    return s;
}

}  // namespace quibbly
