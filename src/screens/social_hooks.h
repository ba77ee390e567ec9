#pragma once
// The screens' door to the parts of the social network that arrive with the social module:
// the login (fb_utils.LoginThenRunFunction), the life-requests check and popup
// (fb_apprequests_popup.getAppRequests), the friend picker (fb_askfriends_popup), the
// requests dialog (fb_utils.RequestsDialog), the friends menu (popup_friends_menu.show) and
// the friends' leaderboards (leaderboard.loadLeaderboards).
//
// Each operation goes to the hook that module sets. Until then it does what the system does
// without a social network: the login does not succeed (so the continuation never runs),
// the life-request check returns false for a player who is not logged in (and false
// otherwise too: nothing can be fetched), and the other flows, which only a logged-in
// player reaches, open nothing. Nothing is faked. Game thread only.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
class Group;
}  // namespace engine

namespace quibbly {

class Analytics;
class FbUtils;

// Options of getAppRequests as both callers pass them.
struct AppRequestsOptions {
    std::function<void()> acceptLifeFn;
    std::string buttonGraphicFileAccept, buttonGraphicFileSend;
    nlohmann::json buttonOptionsAccept, buttonOptionsSend;  // text, fontSize, font, colour name
    bool forceCheck = false;
};

class SocialHooks {
public:
    SocialHooks(engine::Engine& engine, FbUtils& fb_utils, Analytics& analytics);

    void LoginThenRunFunction(std::function<void()> fn);
    // True when a fetch was started.
    bool getAppRequests(engine::Group* parent, const AppRequestsOptions& options);
    void askFriends(engine::Group* parent, std::function<void()> onAsk, const std::string& buttonGraphicFile,
                    const nlohmann::json& buttonOptions);
    std::string generateToParameter();
    void RequestsDialog(const nlohmann::json& options, std::function<void(int)> callback = {});
    // Opens the friends menu; false when this build has none.
    bool showFriendsMenu(engine::Group* parent);
    // Loads the friends' leaderboards and calls done once; false (done not called) when this
    // build has none.
    bool loadLeaderboards(std::function<void()> done);

    // Set by the social module.
    std::function<void(std::function<void()>)> loginThenRunFunction;
    std::function<bool(engine::Group*, const AppRequestsOptions&)> getAppRequestsFn;
    std::function<void(engine::Group*, std::function<void()>, const std::string&, const nlohmann::json&)> askFriendsFn;
    std::function<std::string()> generateToParameterFn;
    std::function<void(const nlohmann::json&, std::function<void(int)>)> requestsDialogFn;
    std::function<void(engine::Group*)> showFriendsMenuFn;
    std::function<void(std::function<void()>)> loadLeaderboardsFn;

private:
    engine::Engine& m_engine;
    FbUtils& m_fbUtils;
    Analytics& m_analytics;
};

}  // namespace quibbly
