/*
 * Carries the player's social actions from request to outcome as a small state machine kept partly
 * on disk. An action such as a post, an invitation or a photo upload is written to savedData as
 * the pending command, and then a login is asked for. The login outcome arrives in onSocialEvent;
 * onLogin stores the token, fetches the profile first when no user id is saved, and otherwise
 * reports the player to the server and starts the pending command. That command's own outcome
 * comes back through onSocialEvent to onRequest or onDialog, which use the still stored code to
 * tell what it answers. Parameters and callbacks must therefore be in place before the login call.
 */
#include "social/fb_utils.h"

#include <cmath>

#include "app/globals.h"
#include "engine/display.h"
#include "engine/engine.h"
#include "engine/image_header.h"
#include "engine/json_util.h"
#include "kit/colors.h"
#include "kit/log.h"
#include "kit/saver.h"
#include "kit/string_extensions.h"
#include "kit/toast.h"
#include "platform/analytics.h"
#include "server/requests.h"
#include "services/appsflyer_utils.h"
#include "services/gamenetwork_utils.h"
#include "services/sharing.h"
#include "social/fb_friends.h"
#include "social/fb_pics.h"

namespace quibbly {

namespace {

// Profile texts longer than this are cut: they travel in every server request.
constexpr size_t kMaxProfileTextBytes = 256;

// Cuts text to at most max bytes without splitting a UTF-8 sequence.
std::string cutUtf8(const std::string& text, size_t max) {
    if (text.size() <= max) return text;
    // text[n] is the first byte that will be dropped. While it is a continuation byte, the cut
    // would fall inside a character, so n moves back to that character's lead byte, which is
    // dropped too. With max 256 and a two-byte character at bytes 255 and 256, n becomes 255.
    // Reading text[max] is in range because shorter texts have already returned.
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

const std::vector<std::string>& permissionList() {
    static const std::vector<std::string> list{"public_profile", "user_friends"};
    return list;
}

}  // namespace

// The identity keys (fb_id, the token, the names) have no default on purpose of the readers: a key
// that is absent means not known yet, and text() then returns nothing.
Json FbUtils::defaults() {
    return Json{{"fbCurrentCommand", 0},
                {"fbCurrentParams", Json::object()},
                {"fbCurrentDialogMethod", "feed"},
                {"fbNumStartup", 0},
                {"fbNumLogin", 0},
                {"fbNumDialogFeed", 0},
                {"fbNumPostInstant", 0},
                {"fbNumPhotoUpload", 0},
                {"fbUploadedToServer", false},
                {"friends_with_app", 0},
                {"numRequestsSent", 0}};
}

FbUtils::FbUtils(engine::Engine& engine, kit::Saver& saver, kit::Log& log, kit::Toast& toast, const Globals& globals,
                 Analytics& analytics, GameAnalytics& gameAnalytics, ServerRequests& requests, const Sharing& sharing,
                 SocialNetwork& social, FbPics& fbPics, FbFriends& fbFriends, GamenetworkUtils& gamenetworkUtils,
                 AppsflyerUtils& appsflyerUtils)
    : m_engine(engine),
      m_saver(saver),
      m_log(log),
      m_toast(toast),
      m_globals(globals),
      m_analytics(analytics),
      m_gameAnalytics(gameAnalytics),
      m_requests(requests),
      m_sharing(sharing),
      m_social(social),
      m_fbPics(fbPics),
      m_fbFriends(fbFriends),
      m_gamenetworkUtils(gamenetworkUtils),
      m_appsflyerUtils(appsflyerUtils) {
    // A missing file, or one whose top level is not an object, starts an empty record, so the key
    // lookups below always work on an object.
    auto loaded = m_saver.Load(kFileName);
    savedData = (loaded && loaded->is_object()) ? *loaded : Json::object();
    Json defs = defaults();
    // Only absent keys are filled in. A saved value of an unexpected type stays, which is why the
    // accessors check types again when they read.
    for (auto it = defs.begin(); it != defs.end(); ++it) {
        if (!savedData.contains(it.key())) savedData[it.key()] = it.value();
    }
    // text() accepts strings only, so an id saved as a number must become text here or GetUserId
    // would report none. Null is skipped because fbUserIdAsString would turn it into the text
    // "null", which would then pass for a real id.
    if (savedData.contains("fb_id") && !savedData["fb_id"].is_null())
        savedData["fb_id"] = fbUserIdAsString(savedData["fb_id"]);

    savedData["fbNumStartup"] = engine::saturatingAdd(engine::getSavedWhole(savedData, "fbNumStartup", 0), 1);
    save();

    // A command left pending by an earlier run is dropped when it is over 180 seconds old.
    if (auto it = savedData.find("fbLastCommandSetTime"); it != savedData.end() && it->is_number()) {
        // A command exactly 180 seconds old is still kept, and at 181 it is dropped. One that is
        // kept waits in the record until a login succeeds.
        const double age = static_cast<double>(m_engine.epochSeconds()) - it->get<double>();
        if (age > kPendingCommandMaxAgeSec && currentCommand() != NO_COMMAND) setPendingCommand(NO_COMMAND);
    }

    // The first plug-in calls are put on a timer so that they run after this constructor has
    // returned. The lambda captures this, hence the lifetime owner; m_lifetime is the last member
    // declared, so it is destroyed before the other members.
    m_engine.timers().after(
        1,
        [this] {
            PublishInstall();
            StartupLogin();
        },
        m_lifetime.owner());
}

void FbUtils::save() { m_saver.Save(savedData, kFileName); }

std::string FbUtils::fbUserIdAsString(const Json& id) {
    if (id.is_string()) return id.get<std::string>();
    if (id.is_number()) {
        double d = id.get<double>();
        // Whole numbers are printed directly because a double cannot hold every large id:
        // 9007199254740993 would come out of the path below as 9007199254740992.
        if (id.is_number_integer()) return id.dump();
        if (std::isfinite(d)) {
            char buf[64];
            // Handles an id that was stored as a floating-point number: 1.5e14 becomes
            // "150000000000000", with no exponent or decimal point.
            std::snprintf(buf, sizeof buf, "%.0f", d);
            return buf;
        }
    }
    m_log.show(std::string("ERROR: fbUserIdAsString had type==") + id.type_name());
    return id.dump();
}

// Returns nothing for an absent key or a value that is not a string. An empty string is returned
// as it is, so callers that need content test for emptiness themselves.
std::optional<std::string> FbUtils::text(const char* key) const {
    auto it = savedData.find(key);
    if (it == savedData.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

int FbUtils::currentCommand() const {
    // A code of another type in an edited file counts as no command.
    const int64_t code = engine::getInt(savedData, "fbCurrentCommand", NO_COMMAND);
    // The range test relies on the FbCommand codes running without gaps from NO_COMMAND to DELETE;
    // a code added after DELETE needs a new upper bound here. It is made on the 64-bit value,
    // before narrowing, so a huge number cannot wrap round to a valid code.
    return (code >= NO_COMMAND && code <= DELETE) ? static_cast<int>(code) : NO_COMMAND;
}

Json FbUtils::currentParams() const {
    auto it = savedData.find("fbCurrentParams");
    return (it != savedData.end() && it->is_object()) ? *it : Json::object();
}

std::string FbUtils::currentDialogMethod() const {
    return engine::getString(savedData, "fbCurrentDialogMethod", "feed");
}

// Looks at the saved record alone, so it can be true at start-up before this run has logged in.
// loggedInThisRun is the flag for the current run.
bool FbUtils::IsLoggedIn() const {
    auto token = text("fb_access_token");
    auto id = text("fb_id");
    return token && !token->empty() && id && !id->empty() && engine::getInt(savedData, "fbNumLogin", 0) > 0;
}

// An empty id counts as none, so callers need only test the optional.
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
    // A saved name "Ann" adds "&fn=Ann", an absent key adds nothing, and a key saved as an empty
    // string still adds "&fn=".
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

// Replaces the whole slot at once, so no parameters of the previous command remain. Clearing goes
// through here as well, with NO_COMMAND and the default arguments. The save lets a command outlive
// the process while the player is away logging in.
void FbUtils::setPendingCommand(int code, const Json& params, const std::string& method) {
    savedData["fbCurrentCommand"] = code;
    savedData["fbCurrentParams"] = params.is_object() ? params : Json::object();
    savedData["fbCurrentDialogMethod"] = method;
    savedData["fbLastCommandSetTime"] = m_engine.epochSeconds();
    save();
}

// The listener handed over here also receives the outcomes of later requests and dialogs, not just
// of the login.
void FbUtils::login(const std::vector<std::string>& permissions) {
    m_social.login(GetAppId(), m_lifetime.bind([this](const SocialEvent& ev) { onSocialEvent(ev); }), permissions);
}

void FbUtils::loginWithPermissions() { login(permissionList()); }

void FbUtils::PublishInstall() { m_social.publishInstall(GetAppId()); }

// Logs in twice: first with no permissions, then, once that login has succeeded and the user id is
// known, with the full list through the afterLoginFn slot. Without a saved token nothing happens,
// so a player who has never logged in is not prompted at start-up.
void FbUtils::StartupLogin() {
    auto token = text("fb_access_token");
    if (!token || token->empty() || loggedInThisRun) return;
    m_analytics.logEvent("Called fb_utils.StartupLogin()");
    m_afterLoginFn = [this] { loginWithPermissions(); };
    login({});
}

void FbUtils::LoginOnly() {
    m_analytics.logEvent("Called fb_utils.LoginOnly()");
    // Without this, the coming login would also start whatever command was still waiting in the
    // slot.
    setPendingCommand(NO_COMMAND);
    loginWithPermissions();
}

void FbUtils::LoginThenRunFunction(std::function<void()> fn) {
    m_analytics.logEvent("Called fb_utils.LoginThenRunFunction()");
    setPendingCommand(NO_COMMAND);
    // Stored before the login is requested, because onLogin takes the function from this slot.
    m_afterLoginFn = std::move(fn);
    loginWithPermissions();
}

void FbUtils::RequestsDialog(const Json& options, std::function<void(int)> callback) {
    m_analytics.logEvent("Called fb_utils.RequestsDialog()");
    m_toast.show("Connecting to Facebook...", kit::timedToast(3000));
    Json o = options.is_object() ? options : Json::object();
    // A null option counts as absent, here and for frictionless, so a caller may pass either and
    // still get the default.
    if (!o.contains("message") || o["message"].is_null()) o["message"] = m_sharing.message;
    if (!o.contains("frictionless") || o["frictionless"].is_null()) o["frictionless"] = "1";
    setPendingCommand(INVITE_FRIENDS, o, "apprequests");
    // The callback lives in memory only. A dialog resumed from the save file after a restart has
    // none, so onDialog tests for it.
    m_requestsCallback = std::move(callback);
    loginWithPermissions();
}

void FbUtils::Delete(const std::string& requestId) {
    m_analytics.logEvent("Called fb_utils.Delete()");
    // The request id is kept as a parameter because the deletion is sent only after the login;
    // runPendingCommand reads it back and uses it as the request path.
    setPendingCommand(DELETE, Json{{"id", requestId}});
    loginWithPermissions();
}

Json FbUtils::feedParams(const Json& options, bool withMessage) const {
    const Json o = options.is_object() ? options : Json::object();
    const std::string host = engine::getString(m_engine.config(), "downloadPageServer", "");
    // Only string options are accepted: a name given as the number 5 falls back to APP_NAME, just
    // like a missing one.
    auto pick = [&](const char* key, const std::string& fallback) {
        auto it = o.find(key);
        return (it != o.end() && it->is_string()) ? it->get<std::string>() : fallback;
    };
    Json p{{"link", pick("link", "http://" + host + "/universal_download.jsp?id=" + APP_ID)},
           {"picture", pick("picture", m_globals.APP_ONLINE_ICON)},
           {"name", pick("name", APP_NAME)},
           {"caption", pick("caption", m_sharing.title)},
           {"description", pick("description", std::string("Try the new hit game ") + APP_NAME)}};
    // Just the instant post carries a message; the feed dialog's parameters leave it out.
    if (withMessage) p["message"] = pick("message", "");
    return p;
}

void FbUtils::PostToFeedViaDialog(const Json& options) {
    m_analytics.logEvent("Called fb_utils.PostToFeedViaDialog()");
    m_toast.show("Connecting to Facebook...", kit::timedToast(3000));
    setPendingCommand(SHOW_DIALOG, feedParams(options, false), "feed");
    loginWithPermissions();
}

void FbUtils::PostToFeedInstantly(const Json& options) {
    m_analytics.logEvent("Called fb_utils.PostToFeedInstantly()");
    setPendingCommand(POST_INSTANT, feedParams(options, true));
    loginWithPermissions();
}

void FbUtils::UploadScreenShot(engine::DisplayObject* object, const std::string& message) {
    m_analytics.logEvent("Called fb_utils.UploadScreenShot()");
    // The engine captures the whole screen; the object is on it.
    (void)object;
    std::string error;
    // The screen is captured before the login begins, so the picture shows what the player saw at
    // the call and not a login page.
    const std::string path = m_engine.files().pathForFile(kUploadFile, engine::BaseDir::documents);
    if (!m_engine.screenshot(path, error))
        m_engine.print("fb_utils: could not save " + std::string(kUploadFile) + ": " + error);
    // The command refers to the picture by file name and directory rather than holding its bytes,
    // which keeps the saved record small and lets the upload find the file after a restart.
    setPendingCommand(PHOTO_UPLOAD,
                      Json{{"message", message},
                           {"source", Json{{"filename", kUploadFile}, {"baseDir", "documents"}, {"type", "image"}}}});
    loginWithPermissions();
}

void FbUtils::storePicURL(const std::string& id, const std::string& url) { m_fbPics.storePicURL(id, url); }

std::string FbUtils::getPicURL(const std::string& id, double width, double height) const {
    return m_fbPics.getPicURL(id, width, height);
}

std::shared_ptr<engine::Group> FbUtils::getFacebookPicAsDisplayObject(const std::string& idOrUrl,
                                                                      std::optional<engine::Color> frameColor,
                                                                      double width, double height,
                                                                      const std::string& displayName) {
    return m_fbPics.getFacebookPicAsDisplayObject(idOrUrl, frameColor, width, height, displayName);
}

// Null means that no usable picture is there yet, not that none will come. The caller is not told
// when the download ends and has to ask again later.
std::shared_ptr<engine::Image> FbUtils::getProfilePicAsDisplayObject(engine::Group* parent) {
    const std::string path = m_engine.files().pathForFile(kOwnPictureFile, engine::BaseDir::documents);
    if (m_engine.files().exists(path) && m_engine.backend().imageProbe().canDecode(path)) {
        // 300 by 300 is the size downloadOwnPicture asks for, used when the header cannot be read.
        // A readable header gives the true size, so a picture that is not square keeps its
        // proportions.
        double w = 300, h = 300;
        if (auto size = engine::readImageHeaderOfFile(path)) {
            w = size->width;
            h = size->height;
        }
        auto image = m_engine.display().newImage(parent, kOwnPictureFile, w, h, engine::BaseDir::documents);
        if (image->loaded()) return image;
        // The failed image was already inserted into parent, so it has to be taken out before null
        // is returned.
        image->removeSelf();
    }
    downloadOwnPicture();
    return nullptr;
}

// done runs on every path, including a missing user id, where it is called before this method
// returns, and a failed download. It signals the end and not success, so a caller that needs the
// picture must check the file.
void FbUtils::downloadOwnPicture(std::function<void()> done) {
    auto id = GetUserId();
    if (!id) {
        m_engine.print("fb_utils: no user id yet; the own picture is not downloaded");
        if (done) done();
        return;
    }
    std::string url = m_fbPics.graphBaseURL() + "/" + kit::StringExtensions::urlEncode(std::string_view(*id)) +
                      "/picture?width=300&height=300";
    if (auto token = text("fb_access_token"); token && !token->empty())
        url += "&access_token=" + kit::StringExtensions::urlEncode(std::string_view(*token));
    const std::string dest = m_engine.files().pathForFile(kOwnPictureFile, engine::BaseDir::documents);
    // The address carries the token: it is never printed.
    m_engine.http().download(url, dest, m_lifetime.bind([this, done](const engine::HttpResponse& r) {
        if (r.isError || r.status < 200 || r.status >= 300)
            m_engine.print("fb_utils: the player's own picture could not be downloaded (status " +
                           std::to_string(r.status) + ")");
        if (done) done();
    }));
}

void FbUtils::uploadInfoToServer() {
    auto req = m_requests.commandPOST("Games_NewUser", generateFbParams() + "&" + m_requests.getParametersForServer());
    m_requests.send(req, m_lifetime.bind([this](const engine::HttpResponse& r) {
        // A failure leaves the flag and the friend count as they were. Nothing is retried here;
        // the next login with a known id sends the information again.
        if (r.isError) return;
        auto reply = ServerRequests::decodeObject(r.body);
        if (!ServerRequests::isGood(reply)) return;
        savedData["fbUploadedToServer"] = true;
        // This count feeds the greeting and the friends achievement in onLogin, so a reply without
        // a numeric value keeps the earlier one.
        if (auto it = reply->find("friends_with_app"); it != reply->end() && it->is_number())
            savedData["friends_with_app"] = engine::getInt(*reply, "friends_with_app", 0);
        save();
    }));
}

void FbUtils::addCount(const char* key) {
    savedData[key] = engine::saturatingAdd(engine::getSavedWhole(savedData, key, 0), 1);
    save();
}

void FbUtils::runAfterLoginFn() {
    // Without a user id the function stays in its slot; onUserInfo calls here again once the
    // profile reply has been handled.
    if (!GetUserId() || !m_afterLoginFn) return;
    // Cleared before it runs: the function may log in again and set a new one.
    auto fn = std::move(m_afterLoginFn);
    // A moved-from std::function is not guaranteed to be empty, so it is reset explicitly for the
    // test above to work next time.
    m_afterLoginFn = nullptr;
    fn();
}

void FbUtils::onSocialEvent(const SocialEvent& ev) {
    switch (ev.type) {
        case SocialEvent::Type::session:
            if (ev.phase == "login") {
                onLogin(ev);
            } else if (ev.phase == "logout") {
                // There is no logout in this game; the outcome changes nothing.
            } else {
                // Any other phase is logged as a failure. The pending command and the after-login
                // function stay in their slots, so a later login can still pick them up unless
                // they are replaced.
                m_analytics.logEvent("FB login failed or canceled");
            }
            break;
        case SocialEvent::Type::request:
            onRequest(ev);
            break;
        case SocialEvent::Type::dialog:
            onDialog(ev);
            break;
    }
}

void FbUtils::onLogin(const SocialEvent& ev) {
    // Login outcomes arrive repeatedly in one run, since every command asks for a login first. The
    // greeting, the analytics and the achievements belong to the first of them only, while the
    // code after this block runs for each one.
    if (!loggedInThisRun) {
        if (auto first = text("fb_first_name"); first && !first->empty()) {
            m_toast.show("Logged into FB as " + *first, kit::colouredToast(kit::Colors::blue(), 3000));
        } else {
            m_toast.show("Logged into FB", kit::colouredToast(kit::Colors::blue(), 3000));
        }
        // This is the count saved from an earlier server reply, as this login has not yet
        // contacted the server.
        const int64_t friendsWithApp = NumFriendsWithAppInstalled();
        if (friendsWithApp >= 2) {
            m_engine.timers().after(
                1000,
                [this, friendsWithApp] {
                    m_toast.show("You have " + std::to_string(friendsWithApp) + " friends currently playing.",
                                 kit::colouredToast(kit::Colors::blue(), 3000));
                },
                m_lifetime.owner());
        }
        m_analytics.logEvent("FB login successful");
        Json user{{"friend_count", friendsWithApp}};
        if (auto id = GetUserId()) user["facebook_id"] = *id;
        // Just the first letter is sent: "female" becomes "f".
        if (auto gender = text("fb_gender"); gender && !gender->empty()) user["gender"] = gender->substr(0, 1);
        m_gameAnalytics.newEvent("user", user);
        m_appsflyerUtils.sendTrackingWithEvent("fblogin");
        // Being inside the first-login block, this counts runs with a login rather than login
        // outcomes. IsLoggedIn needs it to be above zero.
        addCount("fbNumLogin");
        if (GetUserId()) m_fbFriends.possiblyFetchAndSaveFriends();
        m_engine.timers().after(
            kAchievementDelayMs,
            [this] {
                m_gamenetworkUtils.sendAchievementProgress(m_globals.ACH_ID_FB_LOGIN, 100);
                // The count is read again when the timer fires, so a server reply received during
                // the delay is taken into account.
                const double friends = static_cast<double>(NumFriendsWithAppInstalled());
                // Progress is a percentage rounded up. friends is a double, so the division keeps
                // its fraction: with a target of 3, one friend gives 33.3 and 34 is sent.
                m_gamenetworkUtils.sendAchievementProgress(m_globals.ACH_ID_FB_FRIENDS,
                                                           std::ceil(friends * 100 / m_globals.ACH_FB_FRIENDS_NUMBER));
            },
            m_lifetime.owner());
    }
    loggedInThisRun = true;

    // The token is saved before anything below runs, because generateFbParams reads it from the
    // record for the server upload.
    if (ev.token && !ev.token->empty()) {
        savedData["fb_access_token"] = *ev.token;
        save();
    } else {
        m_engine.print("fb_utils: the login outcome carried no access token; the saved one is kept");
    }

    runAfterLoginFn();

    if (!GetUserId()) {
        // The flag makes onRequest treat the next successful reply as the profile, so it is set
        // before the request goes out. Returning here holds back the upload and the pending
        // command; onUserInfo does the upload and logs in again if a command is waiting.
        awaitingUserInfo = true;
        m_social.request("me", "GET", Json{{"fields", kUserInfoFields}});
        return;
    }
    uploadInfoToServer();
    runPendingCommand();
}

// Starts the command but leaves it in the slot, because onRequest and onDialog need its code to
// interpret the outcome and clear it afterwards. The exception is a DELETE without a usable id,
// for which no outcome would ever arrive.
void FbUtils::runPendingCommand() {
    const Json params = currentParams();
    switch (currentCommand()) {
        case PHOTO_UPLOAD:
            m_toast.show("Saving picture to Facebook...", kit::timedToast(3000));
            m_social.request("me/photos", "POST", params);
            break;
        case SHOW_DIALOG:
        // Both dialogs share this branch; the method stored with the command, "feed" or
        // "apprequests", decides which one opens.
        case INVITE_FRIENDS:
            m_toast.hide();
            m_social.showDialog(currentDialogMethod(), params);
            break;
        case POST_INSTANT:
            m_social.request("me/feed", "POST", params);
            break;
        case DELETE: {
            auto it = params.find("id");
            if (it == params.end() || !it->is_string() || it->get<std::string>().empty()) {
                m_engine.print("fb_utils: the pending DELETE has no request id; it is dropped");
                setPendingCommand(NO_COMMAND);
                break;
            }
            m_social.request(it->get<std::string>(), "DELETE", Json::object());
            break;
        }
        default:
            break;
    }
}

void FbUtils::onUserInfo(const std::string& body) {
    awaitingUserInfo = false;
    // Text that cannot be parsed becomes a null value, so it ends in the same branch as valid JSON
    // of the wrong kind.
    Json reply = engine::parseJson(body).value_or(Json());
    if (!reply.is_object()) {
        m_engine.print("fb_utils: the profile reply is not a JSON object; no user id is saved");
        m_analytics.logEvent("FB API call failure. fbCurrentCommand = " + std::to_string(currentCommand()));
        setPendingCommand(NO_COMMAND);
        return;
    }
    if (auto it = reply.find("id"); it != reply.end() && !it->is_null()) {
        savedData["fb_id"] = fbUserIdAsString(*it);
    } else {
        m_engine.print("fb_utils: the profile reply has no id");
    }
    const std::pair<const char*, const char*> fields[] = {
        {"fb_name", "name"},         {"fb_first_name", "first_name"}, {"fb_last_name", "last_name"},
        {"fb_username", "username"}, {"fb_locale", "locale"},         {"fb_gender", "gender"}};
    for (const auto& [key, from] : fields) {
        auto it = reply.find(from);
        // A field that is missing or not text keeps the value saved earlier instead of erasing it.
        if (it == reply.end() || !it->is_string()) continue;
        std::string value = it->get<std::string>();
        if (value.size() > kMaxProfileTextBytes) {
            m_engine.print(std::string("fb_utils: the profile's ") + from + " is " + std::to_string(value.size()) +
                           " bytes long; it is cut to " + std::to_string(kMaxProfileTextBytes));
            value = cutUtf8(value, kMaxProfileTextBytes);
        }
        savedData[key] = value;
    }
    save();
    uploadInfoToServer();
    if (GetUserId()) downloadOwnPicture();
    m_analytics.logEvent("fbCalledMe successful");
    // The command is not started directly: a new login leads back to onLogin, which now finds the
    // user id and goes on to runPendingCommand.
    if (currentCommand() != NO_COMMAND) loginWithPermissions();
    // Runs a function that onLogin had to leave waiting because the user id was not known then.
    runAfterLoginFn();
}

void FbUtils::onRequest(const SocialEvent& ev) {
    const int code = currentCommand();
    // Profile replies leave before the clearing at the end of this method, so a command waiting
    // for the user id survives them.
    if (!ev.isError && awaitingUserInfo) {
        onUserInfo(ev.response);
        return;
    }
    if (!ev.isError) {
        // Success is judged by the text "post_id" in the reply, since a request can be answered
        // without error and still have posted nothing.
        const bool posted = ev.response.find("post_id") != std::string::npos;
        if (code == PHOTO_UPLOAD) {
            m_toast.hide();
            if (posted) {
                m_toast.show("Picture saved to Facebook", kit::colouredToast(kit::Colors::blue(), 3000));
                m_analytics.logEvent("FB PHOTO_UPLOAD successful");
                addCount("fbNumPhotoUpload");
            } else {
                m_toast.show("Picture not saved", kit::colouredToast(kit::Colors::red(), 3000));
                m_analytics.logEvent("FB PHOTO_UPLOAD failed");
            }
        } else if (code == POST_INSTANT) {
            if (posted) {
                m_analytics.logEvent("FB POST_INSTANT successful");
                addCount("fbNumPostInstant");
            } else {
                m_analytics.logEvent("FB POST_INSTANT failed");
            }
        }
    } else {
        // A failed profile request must also lower the flag, or the next successful reply to
        // another request would be read as a profile.
        awaitingUserInfo = false;
        if (code == PHOTO_UPLOAD) m_toast.hide();
        m_analytics.logEvent("FB API call failure. fbCurrentCommand = " + std::to_string(code));
    }
    // Success and failure both end the command here; a failed request is not sent again. A DELETE
    // has no report of its own and is simply cleared.
    setPendingCommand(NO_COMMAND);
}

void FbUtils::onDialog(const SocialEvent& ev) {
    const std::string& reply = ev.response;
    const int code = currentCommand();
    const Json params = currentParams();
    if (code == SHOW_DIALOG) {
        if (reply.find("post_id") != std::string::npos) {
            m_toast.show("Posted successfully to Facebook", kit::colouredToast(kit::Colors::blue(), 3000));
            m_analytics.logEvent("FB SHOW_DIALOG successful");
            addCount("fbNumDialogFeed");
        } else if (reply.find("cancelled") != std::string::npos) {
            m_toast.show("Post not made", kit::colouredToast(kit::Colors::red(), 2000));
        }
    }
    if (code == INVITE_FRIENDS) {
        int64_t count = 0;
        if (reply.find("&to") != std::string::npos || reply.find("?to") != std::string::npos) {
            using kit::StringExtensions;
            // Recipients are counted by their "to" parameters: splitting at a marker gives one
            // piece more than there are markers. For "x?to=5&to=6" each split gives two pieces, so
            // the count is 1 + 1 = 2. Both markers are needed because the first parameter follows
            // "?" and the later ones follow "&".
            count = (static_cast<int64_t>(StringExtensions::split(reply, "&to").size()) - 1) +
                    (static_cast<int64_t>(StringExtensions::split(reply, "?to").size()) - 1);
            if (count < 0) {
                // A reply that is nothing but a marker splits into no pieces at all.
                m_engine.print("fb_utils: the requests dialog's reply counts no recipients: " + reply.substr(0, 80));
                count = 0;
            }
            m_toast.show("Sent", kit::colouredToast(kit::Colors::green(), 3000));
            // The parameters are those stored when the dialog was requested; a data value
            // beginning with "send." marks the request as a gift, which earns the achievement only
            // if somebody received it.
            if (count > 0 && StringExtensions::startsWith(engine::getString(params, "data", ""), "send."))
                m_gamenetworkUtils.sendAchievementProgress(m_globals.ACH_ID_FB_SEND_GIFT, 100);
            savedData["numRequestsSent"] = getNumRequestsSentEver() + count;
            save();
            // The limits are tested from the highest down, so each count lands in a single group:
            // 12 fails the first test and is logged as 10-19.
            if (count >= 20) {
                m_analytics.logEvent("Invite Friends - invited >=20");
            } else if (count >= 10) {
                m_analytics.logEvent("Invite Friends - invited 10-19");
            } else if (count >= 3) {
                m_analytics.logEvent("Invite Friends - invited 3-9");
            } else if (count >= 1) {
                m_analytics.logEvent("Invite Friends - invited 1-2");
            } else {
                m_analytics.logEvent("Invite Friends - invited 0");
            }
        } else {
            m_analytics.logEvent("Invite Friends - canceled at fb step");
        }
        if (m_requestsCallback) {
            auto callback = std::move(m_requestsCallback);
            // The slot is emptied before the call, so the same callback cannot run again for a
            // later dialog outcome.
            m_requestsCallback = nullptr;
            callback(static_cast<int>(count));
        }
    }
    // In NSURLErrorDomain, -999 is the code for a cancelled load. The dialog is opened again with
    // the same method and parameters, and the command stays pending so that the next outcome is
    // still matched to it. With kMaxDialogRetries at 2, the first two such outcomes reopen it and
    // the third shows the error toast.
    if (reply.find("NSURLErrorDomain") != std::string::npos && reply.find("-999") != std::string::npos) {
        ++dialogRetryCount;
        if (dialogRetryCount <= kMaxDialogRetries) {
            m_social.showDialog(currentDialogMethod(), params);
        } else {
            m_toast.show("Post error; please try again", kit::colouredToast(kit::Colors::red(), 3000));
        }
    } else {
        setPendingCommand(NO_COMMAND);
    }
}

}  // namespace quibbly
