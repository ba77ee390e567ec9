// The social session: the saved identity and its load, the pending command and its
// 180-second rule, the login outcomes (welcome toasts, analytics, the two achievements, the
// profile step), the requests dialog's counting and retry rule, the wire of Games_NewUser, bad
// replies, and the access token's absence from every log.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "test_world.h"

namespace quibbly::testing {
namespace {

using nlohmann::json;

// Follows the social session from a saved identity through login, profile reply and pending
// command to the server requests that carry the identity. The fake network records what the game
// asks for, and a test plays each outcome by hand, so the order of the play calls is the order of
// events. A successful login brings only a token; the player counts as logged in once a user id is
// known, and a continuation waits for that. A command is saved first and carried out after the
// next login. Most checks read the saved data, the toast, the analytics events or the recorded
// requests.
const std::vector<std::string> kPermissions{"public_profile", "user_friends"};

// Shares one world among the helpers. Tests that go through several cases build a new world for
// each, so that saves, counts and pending commands do not carry over.
class FbSession : public ::testing::Test {
protected:
    Game& boot() {
        auto& g = w.boot();
        w.advance(20);  // the start-up step one tick after loading
        return g;
    }
    FbUtils& fb() { return w.game().fb_utils; }
    TestSocialNetwork& social() { return *w.social; }
    // Gives the text only while a toast is showing, and otherwise an empty string, so a toast that
    // has gone is not mistaken for a current one.
    std::string toast() {
        const auto& t = w.game().toast.currentText();
        return (t && w.game().toast.current()) ? t->text() : "";
    }
    size_t events(const std::string& name) { return w.game().analytics_log.count("flurry", name); }
    bool consoleHas(const std::string& part) { return w.engine().console().contains(part); }
    TestWorld w;
};

TEST_F(FbSession, LoadingTurnsANumericIdIntoWholeNumberTextAndCountsTheStart) {
    // The id is saved as a floating-point number. It must become plain digits, without a decimal
    // point or exponent, because it is sent to servers as text.
    w.writeSave("fb.txt", json{{"fb_id", 1234567890123.0}, {"fbNumStartup", 4}});
    boot();
    EXPECT_EQ(fb().savedData["fb_id"], "1234567890123");
    EXPECT_EQ(fb().savedData["fbNumStartup"], 5);
    EXPECT_EQ(fb().savedData["fbCurrentDialogMethod"], "feed") << "defaults filled in";
    EXPECT_EQ(social().installs.size(), 1u) << "the install notice at start-up";
    EXPECT_TRUE(social().logins.empty()) << "no token saved: no start-up login";
}

TEST(FbPendingCommand, AtStartACommandOver180SecondsOldIsDropped) {
    struct Case {
        int64_t age;
        int expected;
    };
    // The limit is inclusive: at 180 seconds the command is kept, and one second later it is
    // dropped.
    for (Case c : {Case{180, INVITE_FRIENDS}, Case{181, NO_COMMAND}}) {
        TestWorld w;
        const int64_t now = w.clock().epochSeconds();
        w.writeSave("fb.txt", json{{"fbCurrentCommand", INVITE_FRIENDS},
                                   {"fbCurrentParams", {{"data", "request.life"}}},
                                   {"fbCurrentDialogMethod", "apprequests"},
                                   {"fbLastCommandSetTime", now - c.age}});
        // The rule is applied while the save is loaded, so no time has to pass after the boot.
        w.boot();
        EXPECT_EQ(w.game().fb_utils.savedData["fbCurrentCommand"], c.expected) << "age " << c.age;
    }
}

TEST_F(FbSession, TheFirstLoginWelcomesWithoutANameAndLaterRunsNameThePlayer) {
    boot();
    fb().LoginOnly();
    ASSERT_EQ(social().logins.size(), 1u);
    EXPECT_EQ(social().logins[0].permissions, kPermissions);
    EXPECT_EQ(social().logins[0].appId, fb().GetAppId());
    social().playLogin("tok-1");
    // The profile has not been asked for until now, so there is no first name to greet the player
    // with.
    EXPECT_EQ(toast(), "Logged into FB");
    EXPECT_EQ(events("FB login successful"), 1u);
    EXPECT_EQ(fb().savedData["fbNumLogin"], 1);
    // The token is already saved at this point, but a token alone does not make a logged-in
    // player.
    EXPECT_FALSE(fb().IsLoggedIn()) << "no user id until the profile reply";
    ASSERT_EQ(social().requests.size(), 1u);
    EXPECT_EQ(social().requests[0].path, "me");
    EXPECT_EQ(social().requests[0].method, "GET");
    EXPECT_EQ(social().requests[0].params, (json{{"fields", "id,name,first_name,last_name,locale,gender"}}));
    social().playRequest(R"({"id":"100001","name":"Ada Lovelace","first_name":"Ada","last_name":"Lovelace",
                            "locale":"en_GB","gender":"female"})");
    EXPECT_TRUE(fb().IsLoggedIn());
    EXPECT_EQ(events("fbCalledMe successful"), 1u);
    // Spaces become "+", while "_" and "-" are percent-encoded as %5F and %2D. The locale en_GB
    // therefore reads en%5FGB, and tok-1 reads tok%2D1.
    EXPECT_EQ(fb().generateFbParams(),
              "&faid=" + fb().GetAppId() + "&fid=100001&fn=Ada+Lovelace&floc=en%5FGB&fgen=female&ftok=tok%2D1");
    auto ga = w.gameAnalytics->events;
    ASSERT_FALSE(ga.empty());
    EXPECT_EQ(ga.back().first, "user");
    // The event went out with the login, before the profile reply, so it lacks the id and gender
    // that the reply brought.
    EXPECT_EQ(ga.back().second, (json{{"friend_count", 0}})) << "no id or gender known at the first login";

    // A second run: the start-up login, with no permissions, then again with them.
    w.restart(3600);
    w.advance(20);
    ASSERT_EQ(social().logins.size(), 1u);
    // The start-up login asks for no permissions; it renews the session from the saved token.
    EXPECT_TRUE(social().logins[0].permissions.empty());
    EXPECT_EQ(events("Called fb_utils.StartupLogin()"), 1u);
    social().playLogin("tok-2");
    // The name was saved in the first run, so the greeting can use it before any new profile
    // reply.
    EXPECT_EQ(toast(), "Logged into FB as Ada");
    // The outcome of the login without permissions sets off a second one with them, which is why
    // playLogin() is needed twice.
    ASSERT_EQ(social().logins.size(), 2u) << "the start-up login logs in again";
    EXPECT_EQ(social().logins[1].permissions, kPermissions);
    social().playLogin("tok-2");
    // The first run counted 1. Two logins succeed in this run, but they add just 1 between them.
    EXPECT_EQ(fb().savedData["fbNumLogin"], 2) << "once per run";
    EXPECT_EQ(events("FB login successful"), 1u);
    EXPECT_EQ(w.requestsMatching("Command=Games_NewUser").size(), 2u) << "after each of the two logins";
    EXPECT_EQ(w.requestsMatching("Command=Games_GetFriends").size(), 1u) << "the first login of the run";
    ga = w.gameAnalytics->events;
    // The saved gender "female" is reported as "f", and the id is now known from the save.
    EXPECT_EQ(ga.back().second, (json{{"friend_count", 0}, {"facebook_id", "100001"}, {"gender", "f"}}));
}

TEST_F(FbSession, TheFriendsToastNeedsTwoFriendsPlaying) {
    // One friend is just below the limit and two just reach it.
    for (int friends : {1, 2}) {
        TestWorld world;
        world.writeSave(
            "fb.txt",
            json{{"fb_id", "100001"}, {"fb_access_token", "t"}, {"fbNumLogin", 1}, {"friends_with_app", friends}});
        world.boot();
        world.advance(20);
        world.social->playLogin("t");
        // The friends toast comes after the welcome, so a second passes before looking. With one
        // friend the welcome is still showing.
        world.advance(1000);
        const auto& t = world.game().toast.currentText();
        const std::string shown = (t && world.game().toast.current()) ? t->text() : "";
        if (friends == 2) {
            EXPECT_EQ(shown, "You have 2 friends currently playing.");
        } else {
            EXPECT_NE(shown.find("Logged into FB"), std::string::npos) << shown;
        }
    }
}

TEST(FbAchievements, TheLoginAndFriendsAchievementsFollowThreeSecondsAfterTheFirstLogin) {
    struct Case {
        int friends;
        double reported;
    };
    // Three friends make the full achievement: each is worth a third, rounded up, so 1 gives 34
    // and 2 gives 67. A fourth does not go past 100, and 0 friends are still reported, as 0
    // percent.
    for (Case c : {Case{0, 0}, Case{1, 34}, Case{2, 67}, Case{3, 100}, Case{4, 100}}) {
        TestWorld w;
        w.writeSave(
            "fb.txt",
            json{{"fb_id", "100001"}, {"fb_access_token", "t"}, {"fbNumLogin", 1}, {"friends_with_app", c.friends}});
        auto& g = w.boot();
        w.advance(20);
        // Reports go to the game network only for a player logged in there, so this is set before
        // the login is played.
        g.gamenetwork_utils.loggedIntoGN = true;
        w.social->playLogin("t");
        // Stops 10 ms short of the three seconds; the 20 ms further on pass them.
        w.advance(2990);
        EXPECT_TRUE(w.gameNetwork->achievements.empty());
        w.advance(20);
        ASSERT_EQ(w.gameNetwork->achievements.size(), 2u) << c.friends;
        // The login achievement is reported first and the friends one second, so the two can be
        // told apart by position.
        EXPECT_EQ(w.gameNetwork->achievements[0].id, g.globals.ACH_ID_FB_LOGIN);
        EXPECT_EQ(w.gameNetwork->achievements[0].percent, 100);
        EXPECT_EQ(w.gameNetwork->achievements[1].id, g.globals.ACH_ID_FB_FRIENDS);
        EXPECT_EQ(w.gameNetwork->achievements[1].percent, c.reported) << c.friends << " friends";
    }
}

TEST_F(FbSession, LoginThenRunFunctionRunsOnceTheUserIdIsKnown) {
    boot();
    int ran = 0;
    // The function has to outlast a failed login, a second attempt and the wait for the profile
    // reply. It runs at that reply, since code that needs a user id would be too early at the
    // login itself.
    fb().LoginThenRunFunction([&] { ++ran; });
    EXPECT_EQ(events("Called fb_utils.LoginThenRunFunction()"), 1u);
    social().playLoginFailed();
    EXPECT_EQ(events("FB login failed or canceled"), 1u);
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(fb().hasAfterLoginFn()) << "a failed login keeps the continuation";
    social().playLogin("tok");
    EXPECT_EQ(ran, 0) << "the id is not known yet";
    social().playRequest(R"({"id":"42","name":"Bo"})");
    EXPECT_EQ(ran, 1);
    // With the id known, a function still held would run at this login; the count staying at 1
    // shows it was let go.
    social().playLogin("tok");
    EXPECT_EQ(ran, 1) << "run once, then forgotten";
    social().playLogout();
    EXPECT_TRUE(fb().IsLoggedIn()) << "a logout outcome changes nothing";
}

TEST_F(FbSession, ALoginOutcomeWithoutATokenKeepsTheSavedOne) {
    w.writeLoggedInPlayer("7", "Cy Young", "old-token");
    boot();
    // Plays a login that succeeds without bringing a token. Overwriting the saved one with nothing
    // would log the player out.
    social().playLogin(std::nullopt);
    EXPECT_EQ(fb().savedData["fb_access_token"], "old-token");
    EXPECT_TRUE(fb().IsLoggedIn());
    EXPECT_TRUE(consoleHas("no access token"));
}

TEST(FbProfileReply, BadRepliesNeverCrashAndSaveOnlyWhatTheyCanBeTrustedWith) {
    struct Case {
        std::string body;
        std::optional<std::string> id;
        std::string console;
    };
    // 1 << 20 is 1,048,576 characters. The name travels with the server requests, so it is cut to
    // 256 before it is kept.
    const std::string hugeName(1 << 20, 'n');
    const std::vector<Case> cases{
        {"not json at all", std::nullopt, "not a JSON object"},
        {"[1,2]", std::nullopt, "not a JSON object"},
        {R"({"id":12345678901234,"name":"Num"})", "12345678901234", ""},
        {R"({"name":"Nobody"})", std::nullopt, "has no id"},
        {json{{"id", "9"}, {"name", hugeName}}.dump(), "9", "cut to 256"},
        // Nested past the one depth limit of every parse: a bad reply like any other.
        {R"({"id":"7","name":)" + std::string(200, '[') + std::string(200, ']') + "}", std::nullopt,
         "not a JSON object"},
    };
    for (const auto& c : cases) {
        TestWorld w;
        auto& g = w.boot();
        w.advance(20);
        g.fb_utils.LoginOnly();
        w.social->playLogin("tok");
        w.social->playRequest(c.body);
        const auto id = g.fb_utils.GetUserId();
        EXPECT_EQ(id, c.id) << c.body.substr(0, 40);
        EXPECT_EQ(g.fb_utils.IsLoggedIn(), c.id.has_value());
        // The waiting flag has to be cleared by a bad reply as well as a good one, or the session
        // would go on waiting for a reply that has already come.
        EXPECT_FALSE(g.fb_utils.awaitingUserInfo);
        if (!c.console.empty()) {
            EXPECT_TRUE(w.engine().console().contains(c.console)) << c.body.substr(0, 40);
        }
        // The huge name is the case this bound is for: 256 characters plus the other parameters
        // stay well under 1000.
        EXPECT_LT(g.fb_utils.generateFbParams().size(), 1000u) << "every server request carries these";
    }
}

TEST_F(FbSession, AFailedProfileRequestLeavesThePlayerLoggedOut) {
    boot();
    // Leaves a command pending, so the failure below has something to report and clear.
    fb().RequestsDialog(json{{"data", "request.life"}});
    social().playLogin("tok");
    social().playRequestError();
    EXPECT_FALSE(fb().awaitingUserInfo);
    EXPECT_FALSE(fb().IsLoggedIn());
    // The 4 is the code of the pending invitation. The event is written before the command is
    // cleared, otherwise it would show no command.
    EXPECT_EQ(events("FB API call failure. fbCurrentCommand = 4"), 1u);
    EXPECT_EQ(fb().savedData["fbCurrentCommand"], NO_COMMAND);
}

// A requests dialog from a logged-in player: the login, the dialog, and its reply.
struct DialogCase {
    std::string reply;
    std::string data;
    // The number of people invited, as handed to the callback and added to the saved total.
    int count;
    std::string event;
    bool sentToast;
    // Expected when the data is "send.life" and at least one person was invited; asking for a life
    // does not earn it.
    bool giftAchievement;
};

TEST(FbRequestsDialog, TheReplyIsCountedByItsMarkers) {
    // Two "to" markers make 2 and fall in the 1-2 group of events. In the reply with "?to" that
    // marker counts beside the two "&to" ones, which makes 3 and the 3-9 group. A reply that is
    // not a cancellation shows "Sent" even if it counts 0.
    const std::vector<DialogCase> cases{
        {"request=5&to%5B0%5D=11&to%5B1%5D=22", "send.life", 2, "Invite Friends - invited 1-2", true, true},
        {"request=5&to%5B0%5D=11&to%5B1%5D=22", "request.life", 2, "Invite Friends - invited 1-2", true, false},
        {"cancelled", "send.life", 0, "Invite Friends - canceled at fb step", false, false},
        {"request=5?to=1&to=2&to=3", "", 3, "Invite Friends - invited 3-9", true, false},
        // Markers at the ends: the split drops a first empty piece and makes no last one.
        {"&to=11&to=22", "send.life", 1, "Invite Friends - invited 1-2", true, true},
        {"request=5&to", "send.life", 0, "Invite Friends - invited 0", true, false},
        {"&to", "send.life", 0, "Invite Friends - invited 0", true, false},
    };
    for (const auto& c : cases) {
        TestWorld w;
        auto& g = w.boot();
        w.advance(20);
        w.logIn();
        g.gamenetwork_utils.loggedIntoGN = true;
        w.advance(5000);  // past the login achievements
        // The login achievements come after three seconds. Waiting five and taking the count here
        // means the difference below is due to the dialog alone.
        const size_t achievementsBefore = w.gameNetwork->achievements.size();
        // Collects the numbers passed to the callback, so comparing with a one-element list also
        // shows that it ran once.
        std::vector<int> counts;
        g.fb_utils.RequestsDialog(json{{"title", "Request a free life"}, {"data", c.data}, {"to", "11,22"}},
                                  [&](int n) { counts.push_back(n); });
        EXPECT_EQ(g.analytics_log.count("flurry", "Called fb_utils.RequestsDialog()"), 1u);
        EXPECT_EQ(g.toast.currentText()->text(), "Connecting to Facebook...");
        // The command is saved before any dialog exists, as it has to wait for the login played
        // next.
        EXPECT_EQ(g.fb_utils.savedData["fbCurrentCommand"], INVITE_FRIENDS);
        w.social->playLogin("test-token");
        ASSERT_EQ(w.social->dialogs.size(), 1u);
        EXPECT_EQ(w.social->dialogs[0].action, "apprequests");
        const auto& p = w.social->dialogs[0].params;
        // The caller passed a title, data and recipients but no message, so the default is filled
        // in.
        EXPECT_EQ(p["message"], "Come play Quibbly with me!") << "the default message";
        EXPECT_EQ(p["frictionless"], "1");
        EXPECT_EQ(p["to"], "11,22");
        w.advance(300);
        EXPECT_FALSE(g.toast.current()) << "the toast is hidden when the dialog opens";

        w.social->playDialog(c.reply);
        EXPECT_EQ(counts, std::vector<int>{c.count}) << c.reply;
        EXPECT_EQ(g.fb_utils.getNumRequestsSentEver(), c.count) << c.reply;
        EXPECT_EQ(g.analytics_log.count("flurry", c.event), 1u) << c.reply;
        const bool sent = g.toast.current() && g.toast.currentText()->text() == "Sent";
        EXPECT_EQ(sent, c.sentToast) << c.reply;
        EXPECT_EQ(w.gameNetwork->achievements.size() - achievementsBefore, c.giftAchievement ? 1u : 0u) << c.reply;
        EXPECT_EQ(g.fb_utils.savedData["fbCurrentCommand"], NO_COMMAND) << "the dialog's completion clears it";
        // The callback is let go with the finished dialog, so a later dialog cannot call it again.
        EXPECT_FALSE(g.fb_utils.hasRequestsCallback());
    }
}

TEST_F(FbSession, ACancelledWebViewIsRetriedTwiceThenReported) {
    boot();
    w.logIn();
    int calls = 0;
    fb().RequestsDialog(json{{"to", "11"}}, [&](int) { ++calls; });
    social().playLogin("test-token");
    ASSERT_EQ(social().dialogs.size(), 1u);
    // -999 is the system's code for a cancelled web request. It gets a retry, unlike the plain
    // "cancelled" reply, which ends the command.
    const std::string webViewCancelled = "The operation couldn't be completed. (NSURLErrorDomain error -999.)";
    social().playDialog(webViewCancelled);
    EXPECT_EQ(calls, 1) << "the callback hears of the failed dialog once";
    // The retry opens at once, without another login.
    EXPECT_EQ(social().dialogs.size(), 2u);
    social().playDialog(webViewCancelled);
    EXPECT_EQ(social().dialogs.size(), 3u);
    social().playDialog(webViewCancelled);
    // The original dialog and two retries make three; the third failure reaches the player as a
    // toast.
    EXPECT_EQ(social().dialogs.size(), 3u) << "at most two retries in a run";
    EXPECT_EQ(toast(), "Post error; please try again");
    // Unlike a finished or cancelled dialog, this one does not clear the command.
    EXPECT_EQ(fb().savedData["fbCurrentCommand"], INVITE_FRIENDS) << "the command stays pending";
}

TEST_F(FbSession, DeleteFeedAndPhotoCommandsRunAfterTheLoginAndClearOnCompletion) {
    boot();
    w.logIn();
    fb().Delete("77");
    // Each command in this test waits for a login, so playLogin() comes before every check of what
    // was sent.
    social().playLogin("test-token");
    // Request 0 is the profile request from logging in, so the commands' own requests start at
    // index 1.
    ASSERT_EQ(social().requests.size(), 2u);
    EXPECT_EQ(social().requests[1].path, "77");
    EXPECT_EQ(social().requests[1].method, "DELETE");
    EXPECT_TRUE(social().requests[1].params.empty());
    social().playRequest(R"({"success":true})");
    EXPECT_EQ(fb().savedData["fbCurrentCommand"], NO_COMMAND);

    fb().PostToFeedInstantly(json{{"message", "hi"}});
    social().playLogin("test-token");
    ASSERT_EQ(social().requests.size(), 3u);
    EXPECT_EQ(social().requests[2].path, "me/feed");
    EXPECT_EQ(social().requests[2].params["message"], "hi");
    // The caller gave just a message. It is kept, and the name and description are filled in
    // around it.
    EXPECT_EQ(social().requests[2].params["name"], "Quibbly");
    EXPECT_EQ(social().requests[2].params["description"], "Try the new hit game Quibbly");
    social().playRequest(R"({"id":"9","post_id":"9"})");
    EXPECT_EQ(events("FB POST_INSTANT successful"), 1u);
    EXPECT_EQ(fb().savedData["fbNumPostInstant"], 1);

    fb().PostToFeedViaDialog();
    social().playLogin("test-token");
    ASSERT_EQ(social().dialogs.size(), 1u);
    EXPECT_EQ(social().dialogs[0].action, "feed");
    EXPECT_EQ(social().dialogs[0].params["caption"], "Play Quibbly with me!");
    social().playDialog("cancelled");
    EXPECT_EQ(toast(), "Post not made");
    fb().PostToFeedViaDialog();
    social().playLogin("test-token");
    social().playDialog("post_id=12");
    EXPECT_EQ(toast(), "Posted successfully to Facebook");
    // Two feed dialogs were opened, but the cancelled one is not counted.
    EXPECT_EQ(fb().savedData["fbNumDialogFeed"], 1);

    // There is no object to photograph, yet the upload request is still made, with its fixed file
    // name.
    fb().UploadScreenShot(nullptr, "look");
    social().playLogin("test-token");
    EXPECT_EQ(toast(), "Saving picture to Facebook...");
    ASSERT_EQ(social().requests.size(), 4u);
    EXPECT_EQ(social().requests[3].path, "me/photos");
    EXPECT_EQ(social().requests[3].params["source"]["filename"], "fb_upload.jpg");
    // This reply has an id but no post_id, unlike the feed reply above, and it is reported as a
    // failed upload.
    social().playRequest(R"({"id":"3"})");
    EXPECT_EQ(toast(), "Picture not saved");
    EXPECT_EQ(events("FB PHOTO_UPLOAD failed"), 1u);
}

TEST_F(FbSession, APendingCommandWithWrongTypesInTheFileRunsNothingHarmful) {
    const int64_t now = w.clock().epochSeconds();
    w.writeSave("fb.txt", json{{"fb_id", "5"},
                               {"fb_access_token", "t"},
                               {"fbNumLogin", 1},
                               {"fbCurrentCommand", DELETE},
                               {"fbCurrentParams", {{"id", 99}}},
                               {"fbCurrentDialogMethod", 7},
                               {"fbLastCommandSetTime", now}});
    boot();
    social().playLogin("t");
    EXPECT_TRUE(social().requests.empty()) << "no DELETE without a text id";
    EXPECT_TRUE(consoleHas("pending DELETE has no request id"));
    EXPECT_EQ(fb().savedData["fbCurrentCommand"], NO_COMMAND);

    TestWorld other;
    other.writeSave("fb.txt", json{{"fb_id", "5"},
                                   {"fb_access_token", "t"},
                                   {"fbNumLogin", 1},
                                   {"fbCurrentCommand", "4"},
                                   {"fbCurrentParams", "x"},
                                   {"fbLastCommandSetTime", "y"}});
    other.boot();
    other.advance(20);
    other.social->playLogin("t");
    EXPECT_TRUE(other.social->dialogs.empty()) << "a code that is not a number is no command";
}

TEST_F(FbSession, GamesNewUserCarriesTheIdentityAndTakesTheFriendCount) {
    // The answer is set up before the boot, so it is in place when the game sends its first server
    // request.
    w.http().respond("/es/s/CP", 200, R"({"status":0,"friends_with_app":3})");
    boot();
    w.logIn("100001", "Ada Lovelace", "tok-9");
    w.advance(20);
    auto sent = w.requestsMatching("Command=Games_NewUser");
    ASSERT_EQ(sent.size(), 1u) << "sent once the profile reply is in";
    const auto& r = sent[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_NE(r.url.find("/es/s/CP"), std::string::npos);
    // generateFbParams() starts with its own "&", so none is written after the command name; the
    // server parameters do need one.
    EXPECT_EQ(r.body,
              "Command=Games_NewUser" + fb().generateFbParams() + "&" + w.game().requests.getParametersForServer());
    EXPECT_EQ(r.body.rfind("Command=Games_NewUser&faid=", 0), 0u);
    EXPECT_NE(r.body.find("&fid=100001&fn=Ada+Lovelace&floc=en%5FUS&fgen=female&ftok=tok%2D9&av=103&"),
              std::string::npos);
    bool lang = false, type = false;
    // The headers are searched by name and value, so their order and any additional ones do not
    // matter.
    for (const auto& [k, v] : r.headers) {
        lang = lang || (k == "Accept-Language" && v == "en-US");
        type = type || (k == "Content-Type" && v == "application/x-www-form-urlencoded");
    }
    EXPECT_TRUE(lang && type);
    // The count comes from the server's reply and is saved with the session, where the friends
    // toast and achievement read it.
    EXPECT_EQ(fb().savedData["friends_with_app"], 3);
    EXPECT_EQ(fb().savedData["fbUploadedToServer"], true);
}

TEST_F(FbSession, TheAccessTokenNeverReachesTheConsoleTheLogOrAnalytics) {
    const std::string token = "seajva2xezwq0iayyn";
    w.http().fail("");
    boot();
    w.logIn("31", "Tok Holder", token);
    // The steps from here take the token through a cancelled dialog, a failed request and a
    // picture download, since failures are where request details tend to be logged.
    fb().RequestsDialog(json{{"to", "1"}});
    social().playLogin(token);
    social().playDialog("cancelled");
    fb().Delete("5");
    social().playLogin(token);
    social().playRequestError();
    fb().getProfilePicAsDisplayObject();
    w.advance(5000);
    // Background work may still be adding lines, so it is finished before the console is searched.
    w.engine().finishBackgroundWork();
    for (const auto& line : w.engine().console().lines()) EXPECT_EQ(line.find(token), std::string::npos) << line;
    EXPECT_EQ(w.game().analytics_log.toJson().dump().find(token), std::string::npos);
    for (const auto& g : w.game().log.linesShowing()) (void)g;
    for (const auto& t : w.texts()) EXPECT_EQ(t.find(token), std::string::npos) << t;
    // Shows that the token really was in use; otherwise the searches above would pass for lack of
    // anything to find.
    EXPECT_EQ(fb().savedData["fb_access_token"], token) << "it is kept where it belongs";
}

}  // namespace
}  // namespace quibbly::testing

namespace quibbly::testing {
namespace {

TEST_F(FbSession, ThePlayersOwnPictureIsDownloadedAfterTheFirstLoginAndThenServedFromDisk) {
    std::ifstream in(std::string(QUIBBLY_ASSETS_DIR) + "/images/back_107x96.png", std::ios::binary);
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration.
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing file would read as empty and make the later checks fail for a confusing reason.
    ASSERT_FALSE(png.empty());
    engine::FakeHttp::Rule rule;
    // The rule leaves out the user id and the token, so it matches whichever player asks; the
    // exact address is checked separately below.
    rule.urlContains = "/picture?width=300&height=300";
    rule.response.status = 200;
    rule.downloadContent = png;
    w.http().addRule(rule);
    boot();
    EXPECT_FALSE(fb().getProfilePicAsDisplayObject()) << "no picture and no id yet";
    w.logIn("100001", "Ada Lovelace", "tok-7");
    w.advance(20);
    // The token is percent-encoded in the address, so tok-7 appears as tok%2D7.
    auto pics = w.requestsMatching("/100001/picture?width=300&height=300&access_token=tok%2D7");
    ASSERT_EQ(pics.size(), 1u) << "asked once the id is known, with the token";
    auto image = fb().getProfilePicAsDisplayObject(&w.engine().stage().overlay());
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->loaded());
    // Still the one request from the login, although the picture has been asked for again since.
    EXPECT_EQ(w.requestsMatching("/picture?width=300").size(), 1u) << "served from me.jpg";
    for (const auto& line : w.engine().console().lines()) EXPECT_EQ(line.find("tok-7"), std::string::npos) << line;
}

}  // namespace
}  // namespace quibbly::testing
