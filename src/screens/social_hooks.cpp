/*
 * Forwards each social operation to a std::function slot when one is set, and otherwise falls back
 * to a fixed outcome. The slots are tested at every call, so a hook installed after construction
 * takes effect from the next call on. showFriendsMenu and loadLeaderboards turn the presence of
 * their slot into the return value, which lets a caller choose another path.
 */
#include "screens/social_hooks.h"

#include "engine/engine.h"
#include "platform/analytics.h"
#include "social/fb_utils.h"

namespace quibbly {

SocialHooks::SocialHooks(engine::Engine& engine, FbUtils& fb_utils, Analytics& analytics)
    : m_engine(engine), m_fbUtils(fb_utils), m_analytics(analytics) {}

void SocialHooks::LoginThenRunFunction(std::function<void()> fn) {
    if (loginThenRunFunction) {
        loginThenRunFunction(std::move(fn));
        return;
    }
    // No social network in this build: the call is logged as fb_utils logs it, and the login
    // it would start cannot succeed, so fn never runs (as after a cancelled login).
    m_analytics.logEvent("Called fb_utils.LoginThenRunFunction()");
    m_engine.print("fb_utils: no social network in this build; the login does not start");
}

bool SocialHooks::getAppRequests(engine::Group* parent, const AppRequestsOptions& options) {
    if (getAppRequestsFn) return getAppRequestsFn(parent, options);
    if (!m_fbUtils.IsLoggedIn() || !m_fbUtils.GetUserId()) return false;
    return false;
}

void SocialHooks::askFriends(engine::Group* parent, std::function<void()> onAsk, const std::string& buttonGraphicFile,
                             const nlohmann::json& buttonOptions) {
    // The test is needed because calling an empty std::function throws std::bad_function_call.
    if (askFriendsFn) askFriendsFn(parent, std::move(onAsk), buttonGraphicFile, buttonOptions);
}

std::string SocialHooks::generateToParameter() { return generateToParameterFn ? generateToParameterFn() : ""; }

void SocialHooks::RequestsDialog(const nlohmann::json& options, std::function<void(int)> callback) {
    if (requestsDialogFn) requestsDialogFn(options, std::move(callback));
}

bool SocialHooks::showFriendsMenu(engine::Group* parent) {
    if (!showFriendsMenuFn) return false;
    showFriendsMenuFn(parent);
    return true;
}

bool SocialHooks::loadLeaderboards(std::function<void()> done) {
    // True tells the caller only that the hook was handed done; the end of the load is reported by
    // done itself.
    if (!loadLeaderboardsFn) return false;
    loadLeaderboardsFn(std::move(done));
    return true;
}

}  // namespace quibbly
