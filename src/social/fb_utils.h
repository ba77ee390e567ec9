#pragma once
// `fb_utils`: the game's only door to the social network. It keeps the player's social
// identity (user id, names, locale, gender, access token) in the guarded save file "fb.txt",
// logs in through the social-network plug-in, runs the one pending social command (a
// requests dialog, the deletion of a request, a feed post, a photo upload) once a login has
// succeeded, tells the command server who the player is (Games_NewUser), counts the requests
// the player sent, and serves the players' pictures (through fb_pics).
//
// Single slots: one pending command, one afterLoginFn, one requestsCallback; a second call
// before the first completes replaces them and the earlier callback is never called.
//
// Everything runs on the game thread; plug-in outcomes arrive in onSocialEvent. The access
// token is a secret: it goes to the save file and, as `ftok`, to the command server, and
// nowhere else (no console line, on-screen log or analytics event carries it).
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/lifetime.h"
#include "engine/types.h"
#include "platform/social_network.h"
#include "server/player_identity.h"

namespace engine {
class DisplayObject;
class Engine;
class Group;
class Image;
}  // namespace engine
namespace kit {
class Log;
class Saver;
class Toast;
}  // namespace kit

namespace quibbly {

using Json = nlohmann::json;

class Analytics;
class AppsflyerUtils;
class FbFriends;
class FbPics;
class GameAnalytics;
class GamenetworkUtils;
class Globals;
class ServerRequests;
class Sharing;

// Codes of the pending social command, as stored in "fb.txt".
enum FbCommand : int {
    NO_COMMAND = 0,
    PHOTO_UPLOAD = 1,
    SHOW_DIALOG = 2,
    POST_INSTANT = 3,
    INVITE_FRIENDS = 4,
    DELETE = 5,
};

class FbUtils : public PlayerIdentity {
public:
    static constexpr const char* kFileName = "fb.txt";
    static constexpr const char* kUploadFile = "fb_upload.jpg";
    static constexpr const char* kOwnPictureFile = "me.jpg";
    static constexpr const char* kUserInfoFields = "id,name,first_name,last_name,locale,gender";
    // A pending command older than this at start-up is dropped.
    static constexpr int64_t kPendingCommandMaxAgeSec = 180;
    static constexpr int kMaxDialogRetries = 2;
    static constexpr int64_t kAchievementDelayMs = 3000;

    // The modules it calls at a login (fb_friends, gamenetwork_utils, appsflyer_utils,
    // fb_pics) may be declared after it in the Game: they are used only once a login
    // succeeds, long after every module is loaded.
    FbUtils(engine::Engine& engine, kit::Saver& saver, kit::Log& log, kit::Toast& toast, const Globals& globals,
            Analytics& analytics, GameAnalytics& gameAnalytics, ServerRequests& requests, const Sharing& sharing,
            SocialNetwork& social, FbPics& fbPics, FbFriends& fbFriends, GamenetworkUtils& gamenetworkUtils,
            AppsflyerUtils& appsflyerUtils);
    FbUtils(const FbUtils&) = delete;
    FbUtils& operator=(const FbUtils&) = delete;

    // The saved record with its defaults filled in.
    Json savedData;

    // True when an access token and a user id are saved and a login succeeded before.
    bool IsLoggedIn() const override;
    // The saved user id, or nothing.
    std::optional<std::string> GetUserId() const;
    std::string GetAppId() const;
    Json& GetfbSavedData() { return savedData; }
    int64_t NumFriendsWithAppInstalled() const;
    int64_t getNumRequestsSentEver() const;
    // "&faid=<app id>" then "&fid=", "&fn=", "&fun=", "&floc=", "&fgen=", "&ftok=" for what the
    // session holds.
    std::string generateFbParams() const override;

    // The plug-in's install notice.
    void PublishInstall();
    // At start-up: logs in again (no permissions asked) while a token is saved.
    void StartupLogin();
    void LoginOnly();
    // Logs in, then runs fn once the login succeeded and the user id is known.
    void LoginThenRunFunction(std::function<void()> fn);
    // Opens the requests dialog after a login. options: `message`, `title`, `data`, `to`
    // (comma-separated ids), `frictionless`; callback gets the number of recipients (0 when
    // the player cancelled).
    void RequestsDialog(const Json& options = Json::object(), std::function<void(int)> callback = {});
    // Deletes an app request (by its id) after a login.
    void Delete(const std::string& requestId);
    void PostToFeedViaDialog(const Json& options = Json::object());
    void PostToFeedInstantly(const Json& options = Json::object());
    // Saves a picture of the screen as "fb_upload.jpg" and uploads it with message after a login.
    void UploadScreenShot(engine::DisplayObject* object, const std::string& message);

    // Pictures: see fb_pics.
    void storePicURL(const std::string& id, const std::string& url);
    std::string getPicURL(const std::string& id, double width, double height) const;
    std::shared_ptr<engine::Group> getFacebookPicAsDisplayObject(const std::string& idOrUrl,
                                                                 std::optional<engine::Color> frameColor = std::nullopt,
                                                                 double width = 50, double height = 50,
                                                                 const std::string& displayName = "");
    // The player's own picture "me.jpg" in parent, or null after starting its download.
    std::shared_ptr<engine::Image> getProfilePicAsDisplayObject(engine::Group* parent = nullptr);
    // Downloads the player's picture (300 by 300) into "me.jpg"; done runs when it ends.
    void downloadOwnPicture(std::function<void()> done = {});

    // A user id as text: text stays, a number becomes its whole-number text, any other type
    // is reported on the on-screen log and its plain text form is used.
    std::string fbUserIdAsString(const Json& id);

    // The plug-in's listener.
    void onSocialEvent(const SocialEvent& ev);

    // Stores the pending command (code, parameters, dialog method) with the time, and saves.
    void setPendingCommand(int code, const Json& params = Json::object(), const std::string& method = "feed");

    static Json defaults();

    // Run-time state (not saved).
    bool loggedInThisRun = false;
    bool awaitingUserInfo = false;
    int dialogRetryCount = 0;
    bool hasAfterLoginFn() const { return static_cast<bool>(m_afterLoginFn); }
    bool hasRequestsCallback() const { return static_cast<bool>(m_requestsCallback); }

private:
    std::optional<std::string> text(const char* key) const;
    int currentCommand() const;
    Json currentParams() const;
    std::string currentDialogMethod() const;
    void save();
    void login(const std::vector<std::string>& permissions);
    void loginWithPermissions();
    void onLogin(const SocialEvent& ev);
    void onRequest(const SocialEvent& ev);
    void onDialog(const SocialEvent& ev);
    void onUserInfo(const std::string& body);
    void runPendingCommand();
    void runAfterLoginFn();
    void uploadInfoToServer();
    Json feedParams(const Json& options, bool withMessage) const;
    void addCount(const char* key);

    engine::Engine& m_engine;
    kit::Saver& m_saver;
    kit::Log& m_log;
    kit::Toast& m_toast;
    const Globals& m_globals;
    Analytics& m_analytics;
    GameAnalytics& m_gameAnalytics;
    ServerRequests& m_requests;
    const Sharing& m_sharing;
    SocialNetwork& m_social;
    FbPics& m_fbPics;
    FbFriends& m_fbFriends;
    GamenetworkUtils& m_gamenetworkUtils;
    AppsflyerUtils& m_appsflyerUtils;
    std::function<void()> m_afterLoginFn;
    std::function<void(int)> m_requestsCallback;
    engine::Lifetime m_lifetime;
};

}  // namespace quibbly
