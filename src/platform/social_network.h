#pragma once
// The social network's plug-in as the game reaches it: a login with the app id, a listener
// and a permission list; graph requests (GET, POST, DELETE on a path such as "me",
// "me/feed", "me/photos" or a request id); the dialogs "apprequests" and "feed"; the install
// notice. Every outcome arrives later, on the game thread, at the listener of the last login,
// as a SocialEvent; never from inside the call that asked.
//
// Backends:
// - SandboxSocialNetwork: the desktop sandbox. It talks to the sandbox network of
//   quibbly-server (or of the embedded world) through the engine's Http (the wire is
//   docs/sandbox_network.md) and draws its login sheet and dialogs with the engine, in the
//   system layer above everything. It keeps its own session in "sandbox_network.txt" in the
//   documents directory: once the player has logged in, later logins succeed at once without
//   a sheet, until the network refuses the token.
// - TestSocialNetwork: the test double. It keeps every call; a test plays each outcome.
//
// Access tokens are secrets: no backend prints, logs or shows one.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/lifetime.h"

namespace engine {
class Engine;
class Group;
class RoundedRect;
class Text;
struct Color;
struct HttpResponse;
}  // namespace engine

namespace quibbly {

struct SocialEvent {
    enum class Type { session, request, dialog };
    Type type = Type::session;
    // session: "login", "loginFailed", "loginCancelled" or "logout".
    std::string phase;
    // session "login": the access token (a plug-in may leave it out).
    std::optional<std::string> token;
    // request and dialog: a failure (network error, non-2xx status, refused token).
    bool isError = false;
    // request: the reply body; dialog: the reply text ("request=R1&to%5B0%5D=ID1",
    // "post_id=P1", "cancelled"); an error message for errors.
    std::string response;
};
using SocialListener = std::function<void(const SocialEvent&)>;

class SocialNetwork {
public:
    virtual ~SocialNetwork() = default;
    // Logs in; the outcome (a session event) goes to listener, which also receives every
    // later request and dialog outcome until the next login names another.
    virtual void login(const std::string& appId, SocialListener listener,
                       const std::vector<std::string>& permissions) = 0;
    // A graph request: method "GET", "POST" or "DELETE"; params as the request takes them (a
    // POST to "me/photos" takes `source` as {"filename": NAME, "baseDir": "documents",
    // "type": "image"}). The outcome is a request event.
    virtual void request(const std::string& path, const std::string& method, const nlohmann::json& params) = 0;
    // A dialog: action "apprequests" or "feed". The outcome is a dialog event.
    virtual void showDialog(const std::string& action, const nlohmann::json& params) = 0;
    // Tells the network that the app was installed and opened.
    virtual void publishInstall(const std::string& appId) = 0;
};

// The desktop sandbox.
class SandboxSocialNetwork : public SocialNetwork {
public:
    static constexpr const char* kSessionFile = "sandbox_network.txt";

    // playerName: the account the login sheet offers (--player NAME). graphBaseURL gives
    // scheme and host of the sandbox network at the time of each call (it follows useSSL);
    // empty means there is no network to reach.
    SandboxSocialNetwork(engine::Engine& engine, std::string playerName, std::function<std::string()> graphBaseURL);
    ~SandboxSocialNetwork() override;

    void login(const std::string& appId, SocialListener listener, const std::vector<std::string>& permissions) override;
    void request(const std::string& path, const std::string& method, const nlohmann::json& params) override;
    void showDialog(const std::string& action, const nlohmann::json& params) override;
    void publishInstall(const std::string& appId) override;

    bool isSheetShowing() const { return m_sheet != nullptr; }
    const std::string& playerName() const { return m_playerName; }

private:
    struct Friend {
        std::string id, name;
    };
    void deliver(SocialEvent ev);
    void loadSession();
    void saveSession();
    void dropSession();
    bool refused(const engine::HttpResponse& r) const;
    void sendLogin();
    void showLoginSheet();
    void showRequestsDialog(const nlohmann::json& params, std::vector<Friend> recipients);
    void showFeedDialog(const nlohmann::json& params);
    void sendAppRequests(const nlohmann::json& params, const std::vector<Friend>& recipients);
    void fetchNames(const nlohmann::json& params, std::vector<std::string> ids);
    // The sheet frame (dim, panel, "Sandbox network" header, title); returns the y below it.
    // The content is stacked downwards from there (sheetText gives the y below each text);
    // finishSheet then fits the panel to it and centres it on the screen.
    double openSheet(const std::string& title);
    double sheetText(const std::string& text, double y, double size, const engine::Color& color, double width = 0);
    void finishSheet(double contentBottom);
    void addSheetButton(const std::string& text, double x, double y, double width, bool primary,
                        std::function<void()> action);
    void closeSheet();
    std::string base() const;
    void http(const std::string& method, const std::string& pathAndQuery, const std::string& body,
              std::function<void(const engine::HttpResponse&)> done);

    engine::Engine& m_engine;
    std::string m_playerName;
    std::function<std::string()> m_graphBaseURL;
    SocialListener m_listener;
    std::string m_appId;
    // The saved session: account id, name and token of the last login the network accepted.
    std::string m_accountId, m_accountName, m_token;
    std::shared_ptr<engine::Group> m_sheet;
    std::shared_ptr<engine::Group> m_sheetPanel;  // everything but the dim, moved as one to centre it
    std::shared_ptr<engine::RoundedRect> m_sheetPanelBox;
    double m_sheetPanelTop = 0;
    std::function<void()> m_sheetCancel;  // the cancelled outcome of the open sheet
    engine::Lifetime m_lifetime;
};

// Test double: keeps every call; the play* operations report an outcome to the listener of
// the last login, at once (the test's call is itself an event on the game thread).
class TestSocialNetwork : public SocialNetwork {
public:
    struct Login {
        std::string appId;
        std::vector<std::string> permissions;
    };
    struct Request {
        std::string path, method;
        nlohmann::json params;
    };
    struct Dialog {
        std::string action;
        nlohmann::json params;
    };

    void login(const std::string& appId, SocialListener listener, const std::vector<std::string>& permissions) override;
    void request(const std::string& path, const std::string& method, const nlohmann::json& params) override;
    void showDialog(const std::string& action, const nlohmann::json& params) override;
    void publishInstall(const std::string& appId) override { installs.push_back(appId); }

    // Outcomes; false when no login has given a listener yet.
    bool playLogin(std::optional<std::string> token = std::string("test-token"));
    bool playLoginFailed();
    bool playLoginCancelled();
    bool playLogout();
    bool playRequest(const std::string& body);
    bool playRequestError(const std::string& message = "network error");
    bool playDialog(const std::string& reply);
    bool play(const SocialEvent& ev);

    // When set, every login succeeds with this token and every GET "me" answers with
    // autoUser, through `defer` (TestWorld makes it a 0 ms timer), so a screen test can log
    // a player in by tapping alone.
    std::optional<std::string> autoLoginToken;
    nlohmann::json autoUser;
    std::function<void(std::function<void()>)> defer;

    std::vector<Login> logins;
    std::vector<Request> requests;
    std::vector<Dialog> dialogs;
    std::vector<std::string> installs;

private:
    SocialListener m_listener;
};

}  // namespace quibbly
