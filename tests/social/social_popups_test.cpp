// The life-requests popup (the throttle, the fake asks, the reply's outcomes, the rows by
// marker, Send and Accept with their deletions and gift dialog, closing) and the friend
// picker (who is listed, the checks, the ask and close buttons), with the requests that a
// server may send malformed.
#include <gtest/gtest.h>

#include <set>

#include "screens_world.h"
#include "social/fb_apprequests_popup.h"
#include "social/fb_askfriends_popup.h"

namespace quibbly::testing {
namespace {

using nlohmann::json;

// Runs both popups inside a simulated game. SocialWorld boots it from prepared saves up to the
// title screen, a reply is registered for the POST address, and the popup is then asked to fetch
// or open. Replies, taps, deletions and dialogs take effect as a test advances the clock, so the
// milliseconds between two checks are part of what is checked. Results are read back from the
// recorded HTTP requests, from the social double's requests and dialogs, from event counts and
// from the text on screen. A new fetch needs the previous requests popup closed, because an open
// one makes getAppRequests return false.
constexpr const char* kCmd = "Games_GetAppRequests";
// The command goes in a POST body; the HTTP double matches addresses: the POST address.
constexpr const char* kPost = "/es/s/CP";

// An empty id leaves the key out altogether, which gives a request that can be answered but has
// nothing to delete.
json request(const std::string& id, const std::string& fromId, const std::string& name, const std::string& data) {
    json r{{"from", {{"id", fromId}, {"name", name}}}, {"data", data}};
    if (!id.empty()) r["id"] = id;
    return r;
}

// Wraps the list as a successful reply, with status 0. dump() throws on invalid UTF-8, so a body
// with broken bytes has to be written by hand, as the malformed-list test does.
std::string reply(const json& list) {
    return json{{"status", 0}, {"apprequests", list}, {"currenttime", 1767225600}}.dump();
}

// A logged-in player on the title screen; the social double logs in at once.
struct SocialWorld : ScreensWorld {
    // The player and the friends list are written before boot, so the game starts from them. An
    // empty friends array is a valid start and is what the requests tests use.
    explicit SocialWorld(const json& friends = json::array()) {
        world.writeLoggedInPlayer("100001", "Ada Lovelace", "tok");
        world.writeSave("friends.txt", json{{"allFriends", friends}, {"lastTimeSaved", 1767225600}});
        world.configureServices = [](PlatformServices&) {};
        boot(true);
        world.social->autoLoginToken = "tok";
        world.social->autoUser = json{{"id", "100001"}, {"name", "Ada Lovelace"}, {"first_name", "Ada"}};
        // Steps in tenths of a second until the title scene is up, for at most 10 simulated
        // seconds. The title screen sends a requests fetch of its own, so tests that count fetches
        // start from a measured number, not from zero.
        for (int i = 0; i < 100 && scene() != "scene_title"; ++i) advance(100);
        advance(100);
    }
    FbApprequestsPopup& popup() { return game().fb_apprequests_popup; }
    FbAskfriendsPopup& picker() { return game().fb_askfriends_popup; }
    // Counts over the whole run by looking for the command in the bodies, since other commands may
    // share the same POST address. Compare it with an earlier count.
    size_t fetches() {
        size_t n = 0;
        for (const auto& r : world.requests())
            if (r.body.find(kCmd) != std::string::npos) ++n;
        return n;
    }
    // Each match overwrites the one before, so the newest fetch wins. The result is empty when no
    // fetch was sent.
    std::string lastFetchBody() {
        std::string body;
        for (const auto& r : world.requests())
            if (r.body.find(kCmd) != std::string::npos) body = r.body;
        return body;
    }
    // With force left false the call is subject to the throttle. The two button records differ in
    // text and colour, which lets a test find a button by its caption.
    AppRequestsOptions options(bool force = false) {
        AppRequestsOptions o;
        o.forceCheck = force;
        o.buttonGraphicFileAccept = o.buttonGraphicFileSend = "images/btn1_background_516x118.png";
        o.buttonOptionsSend = {
            {"text", "Send"}, {"fixedWidth", 86}, {"fixedHeight", 29.5}, {"fontSize", 20}, {"textColor", "red"}};
        o.buttonOptionsAccept = {
            {"text", "Accept"}, {"fixedWidth", 86}, {"fixedHeight", 29.5}, {"fontSize", 20}, {"textColor", "blue"}};
        return o;
    }
    // Answers the next fetch with list, forces it, lets it arrive.
    void fetch(const json& list, std::optional<AppRequestsOptions> o = std::nullopt) {
        // The reply has to be registered before the call that sends the request. Options passed by
        // the caller replace options(true) as a whole, so they must set forceCheck themselves to
        // get past the throttle. The result of getAppRequests is not checked here: a refused fetch
        // shows up in the caller's next check.
        world.http().respond(kPost, 200, reply(list));
        popup().getAppRequests(nullptr, o ? *o : options(true));
        advance(50);
    }
    // Deletions go through the social double, not through the HTTP double, and the path must equal
    // the id exactly: "6" does not count a deletion of "61".
    size_t deletes(const std::string& id) {
        size_t n = 0;
        for (const auto& r : world.social->requests)
            if (r.method == "DELETE" && r.path == id) ++n;
        return n;
    }
    int64_t lives() { return game().heart_display.getLives(); }
};

bool bodyHas(const std::string& body, const std::string& part) { return body.find(part) != std::string::npos; }

// Taps the button of a row of the open requests popup; false when the row has none.
bool tapRowButton(SocialWorld& w, size_t row) {
    // A closed popup and a row without a view both end as null here, and so as false below.
    auto* view = w.popup().popupGroup ? w.popup().popupGroup->list->rowView(row) : nullptr;
    if (!view) return false;
    for (const auto& c : view->children())
        if (auto* b = dynamic_cast<kit::Button*>(c.get())) {
            // Returns straight after the tap, so the loop never walks on over children that the
            // tap may have changed.
            w.tapObject(*b);
            return true;
        }
    return false;
}

TEST(AppRequestsPopup, TheThrottleForceCheckAndWhatStartsNothing) {
    SocialWorld w;
    w.world.http().respond(kPost, 200, reply(json::array()));
    w.advance(61 * 1000);  // past the title screen's own fetch at start-up
    const size_t before = w.fetches();
    // This fetch starts the throttle. The plain call 30 seconds later is refused, while a forced
    // one at that same moment goes out, so two fetches are added in all.
    EXPECT_TRUE(w.popup().getAppRequests(nullptr, w.options()));
    w.advance(30 * 1000);
    EXPECT_FALSE(w.popup().getAppRequests(nullptr, w.options()));
    EXPECT_EQ(w.fetches(), before + 1);
    EXPECT_TRUE(w.popup().getAppRequests(nullptr, w.options(true)));
    EXPECT_EQ(w.fetches(), before + 2);
    // Kept to show that a refused call leaves the time of the last fetch as it was; otherwise a
    // logged-out attempt would delay the next real one.
    const int64_t stamp = w.popup().lastFetchSeconds();
    // Not logged in: false, nothing sent, the throttle does not move.
    w.game().fb_utils.savedData.erase("fb_access_token");
    // Forced, so the throttle cannot be the reason for the refusal: the missing token is.
    EXPECT_FALSE(w.popup().getAppRequests(nullptr, w.options(true)));
    EXPECT_EQ(w.fetches(), before + 2);
    EXPECT_EQ(w.popup().lastFetchSeconds(), stamp);
    w.game().fb_utils.savedData["fb_access_token"] = "tok";
    // The popup open: the same.
    w.fetch(json::array({request("1", "7", "Bo", "request.life")}));
    ASSERT_TRUE(w.popup().popupGroup);
    const size_t open = w.fetches();
    // More than a minute has passed and the call below is forced as well, which leaves the open
    // popup as the one reason for false.
    w.advance(61 * 1000);
    EXPECT_FALSE(w.popup().getAppRequests(nullptr, w.options(true)));
    EXPECT_EQ(w.fetches(), open);
    // An earlier call's options stay when none are given.
    w.popup().popupGroup->close();
    EXPECT_TRUE(w.popup().getAppRequests());
}

TEST(AppRequestsPopup, FakeAsksAreAskedForAtTheFirstFetchAndFiveHoursAfterTheLastShowing) {
    SocialWorld w;
    // The title screen's first fetch of the run.
    const std::string first = w.lastFetchBody();
    ASSERT_FALSE(first.empty());
    // rfind with position 0 tests for a prefix, so the order of the parameters is fixed too. The
    // value after faid is left open.
    EXPECT_EQ(first.rfind("Command=Games_GetAppRequests&delete=false&includeFakes=true&faid=", 0), 0u) << first;
    EXPECT_TRUE(bodyHas(first, "&fid=100001"));
    // A non-empty list opens the popup, and that showing starts the five hours. The empty fetch
    // right after it must therefore leave includeFakes out.
    w.fetch(json::array({request("1", "7", "Bo", "request.life")}));
    w.popup().popupGroup->close();
    w.fetch(json::array());
    EXPECT_FALSE(bodyHas(w.lastFetchBody(), "includeFakes"));
    // Five hours are 18000 seconds; one more puts the clock just past the limit.
    w.world.clock().shiftEpoch(18001);
    w.fetch(json::array());
    EXPECT_TRUE(bodyHas(w.lastFetchBody(), "&includeFakes=true"));
}

TEST(AppRequestsPopup, RepliesThatShowNothing) {
    struct Case {
        const char* what;
        bool transportError;
        std::string body;
        const char* toast;
    };
    // A null toast means that no message is looked for, as with the empty list, which is a good
    // reply with nothing to show.
    const Case cases[] = {
        {"empty list", false, reply(json::array()), nullptr},
        {"network error", true, "", "Network error fetching FB messages"},
        {"not JSON", false, "<html>", "t was null"},
        {"bad status", false, R"({"status":2,"currenttime":5})", "Could not fetch FB messages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SocialWorld w;
        w.advance(3000);
        if (c.transportError)
            w.world.http().fail(kPost);
        else
            w.world.http().respond(kPost, 200, c.body);
        // True says that the request was sent, not that it succeeded: the failing cases return
        // true as well and show their toast once the reply arrives. Forcing is needed because the
        // title screen's fetch is only seconds old.
        ASSERT_TRUE(w.popup().getAppRequests(nullptr, w.options(true)));
        w.advance(50);
        EXPECT_FALSE(w.popup().popupGroup);
        EXPECT_EQ(w.topPopup(), std::nullopt);
        if (c.toast) {
            EXPECT_TRUE(w.hasText(c.toast));
            // The toast has to be gone by itself, 2350 ms after the request at the latest.
            w.advance(2300);
            EXPECT_FALSE(w.hasText(c.toast));
        }
    }
}

TEST(AppRequestsPopup, RowsByMarkerWithTheirButtonsAndEmptyRowsBelow) {
    SocialWorld w;
    w.fetch(json::array({request("1", "7", "Bo Ask", "request.life"), request("2", "8", "Cy Gift", "send.life"),
                         request("3", "9", "Di Ticket", "send.ticket")}));
    ASSERT_TRUE(w.popup().popupGroup);
    EXPECT_EQ(w.topPopup(), std::optional<std::string>("fb_apprequests_popup"));
    auto& list = *w.popup().popupGroup->list;
    // Three requests are padded to five rows, so indexes 3 and 4 are the empty ones. Longer lists
    // get no padding.
    EXPECT_EQ(list.getNumRows(), 5u);
    EXPECT_EQ(list.rowView(3)->numChildren(), 1u) << "an empty row: its background only";
    for (const char* t : {"Bo Ask", "needs you to send", "a free life!", "Send", "Cy Gift", "just sent you", "Accept",
                          "Di Ticket", "a free ticket!"})
        EXPECT_TRUE(w.hasText(t)) << t;
    EXPECT_TRUE(w.world.testEngine().findImage("images/ticket_132x72.png"));
    EXPECT_TRUE(w.world.testEngine().findImage("images/pimsel_heart_82x69.png"));
    // The senders' portrait tiles carry their initials while no picture is on disk.
    for (const char* initials : {"BA", "CG", "DT"}) EXPECT_TRUE(w.hasText(initials)) << initials;

    // Fake asks by row number, and the softer one for a friend who does not play yet.
    w.popup().popupGroup->close();
    // The first three asks carry the same marker, so their different wordings can come only from
    // the row number. The fourth has its own marker.
    w.fetch(json::array({request("1", "7", "A", "fake.request.life"), request("2", "8", "B", "fake.request.life"),
                         request("3", "9", "C", "fake.request.life"), request("4", "10", "D", "fake.not_installed")}));
    std::vector<std::string> firstLines;
    for (size_t i = 0; i < 4; ++i) {
        auto* row = w.popup().popupGroup->list->rowView(i);
        ASSERT_NE(row, nullptr);
        // Picks the wording of the ask out of the row's direct children. The size limit of 16 and
        // the "a free" prefix filter out the other texts, which leaves one line per row and four
        // in total.
        for (const auto& c : row->children())
            if (auto* t = dynamic_cast<engine::Text*>(c.get());
                t && t->size() <= 16 && t->text().rfind("a free", 0) != 0)
                firstLines.push_back(t->text());
    }
    EXPECT_EQ(firstLines, (std::vector<std::string>{"could really use", "would appreciate", "would really love",
                                                    "might appreciate"}));
}

TEST(AppRequestsPopup, SendDeletesTheAskAndAnswersWithAGiftASecondLater) {
    SocialWorld w;
    // The first request has an id to delete, the second has none, and the two take different paths
    // after the tap.
    w.fetch(json::array({request("55", "7", "Bo", "request.life"), request("", "8", "Cy", "request.life")}));
    ASSERT_TRUE(tapRowButton(w, 0));
    w.advance(60);
    EXPECT_EQ(w.events("Send life by Request"), 1u);
    // At 160 ms after the tap the deletion is out but the dialog is not: the gift waits for about
    // a second after the ask is deleted.
    w.advance(100);
    EXPECT_EQ(w.deletes("55"), 1u);
    EXPECT_TRUE(w.world.social->dialogs.empty());
    w.advance(1000);
    ASSERT_EQ(w.world.social->dialogs.size(), 1u);
    const auto& d = w.world.social->dialogs[0];
    EXPECT_EQ(d.action, "apprequests");
    EXPECT_EQ(d.params.value("message", ""), "Here is a free life! Enjoy!");
    EXPECT_EQ(d.params.value("title", ""), "Send a free life!");
    EXPECT_EQ(d.params.value("data", ""), "send.life");
    // The gift goes to the sender's id, 7, and not to the request's id, 55.
    EXPECT_EQ(d.params.value("to", ""), "7");
    // The pressed row has no button, and gets none back when drawn again; the popup stays.
    EXPECT_EQ(w.topPopup(), std::optional<std::string>("fb_apprequests_popup"));
    // Drawing the rows again must not bring the button back, so the answered state has to outlive
    // the row's view. If it did not, the same ask could be answered twice.
    w.popup().popupGroup->list->reloadData();
    EXPECT_FALSE(tapRowButton(w, 0));
    ASSERT_TRUE(tapRowButton(w, 1));
    w.advance(60);
    EXPECT_FALSE(w.hasText("Send"));
    // Without an id nothing is deleted and the dialog opens on the next tick.
    w.advance(100);
    // Only 160 ms have passed since this tap, well short of the second that the first answer
    // waited.
    ASSERT_EQ(w.world.social->dialogs.size(), 2u);
    EXPECT_EQ(w.world.social->dialogs[1].params.value("to", ""), "8");
}

// The Game hands the popup its acceptor: an accepted gift adds one life (past the maximum
// too, by the default settings), a ticket has nothing to give and says so; both delete.
TEST(AppRequestsPopup, AcceptAddsTheLifeAndATicketSaysItHasNothingBothDelete) {
    SocialWorld w;
    // Lives are compared with this starting number, so the test does not depend on how many a new
    // player has.
    const int64_t before = w.lives();
    w.fetch(json::array({request("61", "7", "Bo", "send.life")}));
    // With a single row the caption is enough to find the button. The list of two rows below goes
    // by row number instead.
    ASSERT_TRUE(w.tap("Accept"));
    w.advance(200);
    EXPECT_EQ(w.lives(), before + 1);
    EXPECT_EQ(w.events("Accept Life"), 1u);
    EXPECT_EQ(w.deletes("61"), 1u);

    w.popup().popupGroup->close();
    w.fetch(json::array({request("62", "7", "Bo", "send.life"), request("63", "8", "Cy", "send.ticket")}));
    ASSERT_TRUE(tapRowButton(w, 0));
    w.advance(200);
    EXPECT_EQ(w.deletes("62"), 1u);
    EXPECT_EQ(w.lives(), before + 2);
    ASSERT_TRUE(tapRowButton(w, 1));
    w.advance(100);
    // The message is checked 100 ms after the tap and the deletion 200 ms later, so an event is
    // counted and the request deleted although nothing was given. The lives stay at before + 2.
    EXPECT_TRUE(w.hasText("ERROR: no acceptTicketFn"));
    EXPECT_EQ(w.events("Accept Ticket"), 1u);
    w.advance(200);
    EXPECT_EQ(w.deletes("63"), 1u);
    EXPECT_EQ(w.lives(), before + 2);
}

TEST(AppRequestsPopup, TheBackKeyAndTheCloseButtonCloseItAndALaterFetchShowsItAgain) {
    SocialWorld w;
    const json list = json::array({request("1", "7", "Bo", "request.life")});
    w.fetch(list);
    ASSERT_TRUE(w.popup().popupGroup);
    // The popup is gone as soon as the key is released, without advancing the clock. The close
    // button further down is given 100 ms.
    w.engine().injectKey("back", "down");
    w.engine().injectKey("back", "up");
    EXPECT_FALSE(w.popup().popupGroup);
    EXPECT_EQ(w.topPopup(), std::nullopt);
    w.fetch(list);
    ASSERT_TRUE(w.popup().popupGroup);
    w.game().popups.getTopPopup();
    ASSERT_TRUE(w.world.testEngine().tapImage("images/x_selected_orange_110.png"));
    w.advance(100);
    EXPECT_FALSE(w.popup().popupGroup);
    w.fetch(list);
    EXPECT_TRUE(w.popup().popupGroup);
}

TEST(AppRequestsPopup, MalformedAndHugeRequestListsStillMakeAList) {
    SocialWorld w;
    // Seven entries: five records with missing fields or fields of the wrong type, then a text and
    // a null that are no records at all. Each of them still takes a row.
    json list = json::array(
        {json{{"data", "request.life"}},  // no id, no from
         json{{"id", "2"}, {"from", "not a record"}, {"data", "send.life"}},
         json{{"id", "3"}, {"from", {{"id", "9"}, {"name", "No Data"}}}},  // no data: an ask
         request("4", "10", std::string(500, 'N'), "request.life"),
         json{{"id", 6},
              {"from", {{"id", 12}, {"name", 7}, {"picture", {{"data", {{"url", "http://127.0.0.1:9/p.jpg"}}}}}}},
              {"data", 5}},
         "a text", nullptr});
    // These have distinct ids but share one sender, so the rows must not be merged by sender. The
    // list now holds 10007 entries.
    for (int i = 0; i < 10000; ++i)
        list.push_back(request(std::to_string(100 + i), "7", "Bo " + std::to_string(i), "request.life"));
    w.fetch(list);
    ASSERT_TRUE(w.popup().popupGroup);
    auto& l = *w.popup().popupGroup->list;
    EXPECT_EQ(l.getNumRows(), list.size());
    // Only the rows near the visible part are built; a view for each of the 10007 would make a
    // long list costly.
    EXPECT_LE(l.numRenderedRows(), 6u);
    EXPECT_TRUE(w.hasText("No Data"));
    // The sender's id came as the number 12, yet its picture is found under the text "12", so
    // numeric ids are turned into text before the picture is stored.
    EXPECT_EQ(w.game().fb_pics.getPicURL("12", 50, 50), "http://127.0.0.1:9/p.jpg");
    l.scrollToIndex(5000);
    EXPECT_TRUE(w.hasText("Bo 4993"));  // seven malformed entries come first
    // Rows for requests that are not records stay empty.
    l.scrollToIndex(4);
    // Starting at row 4 brings rows 5 and 6, the text and the null, into the rendered range,
    // without which rowView would have nothing to return. One child is the background alone.
    w.advance(50);
    for (size_t i = 5; i < 7; ++i) {
        ASSERT_NE(l.rowView(i), nullptr);
        EXPECT_EQ(l.rowView(i)->numChildren(), 1u);
    }
    // A name in invalid UTF-8 makes the body invalid JSON: the reply counts as not JSON.
    w.popup().popupGroup->close();
    // The name is an ordinary literal between two raw ones because raw strings do not process \x
    // escapes. The space after \xfe matters: a hex escape takes in all hex digits that follow, and
    // the b of "bad" is one.
    w.world.http().respond(kPost, 200,
                           R"({"status":0,"apprequests":[{"id":"1","from":{"id":"2","name":")"
                           "\xff\xfe bad \xc3"
                           R"("},"data":"send.life"}]})");
    ASSERT_TRUE(w.popup().getAppRequests(nullptr, w.options(true)));
    w.advance(50);
    EXPECT_TRUE(w.hasText("t was null"));
    EXPECT_FALSE(w.popup().popupGroup);
}

// ---- the friend picker ----

json friendsList(int n, int players, const std::string& prefix = "f") {
    // The first players entries are marked as installed and the rest are not, with ids f0, f1 and
    // so on.
    json list = json::array();
    for (int i = 0; i < n; ++i)
        list.push_back(json{
            {"id", prefix + std::to_string(i)}, {"name", "Friend " + std::to_string(i)}, {"installed", i < players}});
    return list;
}

TEST(AskFriendsPopup, WhoIsListedFirstAndHowMany) {
    struct Case {
        int friends, players;
        size_t rows, listed;
    };
    // With 80 friends and 60 players the limit of 50 is filled by players alone; with 120 and none
    // it is filled by the others. No friends at all still gives eight rows, all empty.
    for (const Case c : {Case{10, 3, 10, 10}, Case{80, 60, 50, 50}, Case{120, 0, 50, 50}, Case{0, 0, 8, 0}}) {
        SCOPED_TRACE(std::to_string(c.friends) + "/" + std::to_string(c.players));
        json list = friendsList(c.friends, c.players);
        // The players are spread through the list: they still come first, in list order.
        std::reverse(list.begin(), list.end());
        SocialWorld w(list);
        bool asked = false;
        w.picker().askFriends(
            nullptr, [&] { asked = true; },
            FbAskfriendsPopup::Options{"images/btn1_background_516x118.png", {{"text", "Ask Friends"}}});
        w.advance(50);
        ASSERT_EQ(w.topPopup(), std::optional<std::string>("fb_askfriends_popup"));
        // The picker holds its popup weakly, so the pointer is locked before use and is null when
        // no popup is alive.
        auto popup = w.picker().popupGroup.lock();
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->list->getNumRows(), c.rows);
        const auto& table = w.picker().friendsTable;
        ASSERT_EQ(table.size(), c.listed);
        std::set<std::string> ids;
        for (const auto& f : table) ids.insert(f["id"].get<std::string>());
        EXPECT_EQ(ids.size(), table.size()) << "no friend twice";
        // How many players can appear at the top: min(3, 10) is 3, and min(60, 50) is 50, in which
        // case the check for non-players below has nothing left to look at.
        const size_t firstPlayers = std::min<size_t>(c.players, c.listed);
        std::vector<std::string> expected, got;
        for (const auto& f : w.game().fb_friends.getFriendsWhoHaveInstalled()) expected.push_back(f["id"]);
        // Cuts the expected players to those that fit, from 60 to 50 in the second case. If there
        // were fewer than expected, resize would add empty ids and the comparison would fail.
        expected.resize(firstPlayers);
        for (size_t i = 0; i < firstPlayers; ++i) got.push_back(table[i]["id"]);
        EXPECT_EQ(got, expected);
        for (size_t i = firstPlayers; i < table.size(); ++i) EXPECT_FALSE(table[i]["installed"].get<bool>());
        // A new picker starts with each friend checked, so asking without touching the list
        // reaches all those listed.
        for (bool b : w.picker().friendsTableCheckStatus) EXPECT_TRUE(b);
        EXPECT_FALSE(asked);
        if (c.listed == 0) {
            EXPECT_EQ(w.picker().generateToParameter(), "");
        }
    }
}

TEST(AskFriendsPopup, ADuplicatedIdIsListedOnceAndTheFillingStops) {
    json list = friendsList(3, 0);
    // Five entries now hold three distinct ids. The limit of 50 is far off, so the filling has to
    // end when no new friend is left rather than when the table is full.
    list.push_back(list[0]);
    list.push_back(list[1]);
    SocialWorld w(list);
    w.picker().askFriends(
        nullptr, [] {}, FbAskfriendsPopup::Options{"", {{"text", "Go"}}});
    w.advance(50);
    EXPECT_EQ(w.picker().friendsTable.size(), 3u);
    EXPECT_TRUE(w.hasText("Go")) << "a plain-text button without an image";
}

TEST(AskFriendsPopup, UncheckingTwoOfFiveAndTheTwoButtons) {
    SocialWorld w(friendsList(5, 5));
    int asked = 0;
    // Recorded inside the callback, because afterwards the popup would be gone in either order.
    bool popupGoneWhenAsked = false;
    auto open = [&] {
        w.picker().askFriends(
            nullptr,
            [&] {
                ++asked;
                popupGoneWhenAsked = !w.topPopup().has_value();
            },
            FbAskfriendsPopup::Options{"images/btn1_background_516x118.png",
                                       {{"text", "Ask Friends"}, {"textColor", "blue"}}});
        w.advance(50);
    };
    open();
    w.advance(300);
    EXPECT_FALSE(w.hasText("Loading friends..."));
    EXPECT_EQ(w.picker().generateToParameter(), "f0,f1,f2,f3,f4");
    // The check toggles of rows 2 and 4.
    auto popup = w.picker().popupGroup.lock();
    // Indexes count from zero, so rows 1 and 3 are the friends f1 and f3, the two that must be
    // missing from the joined ids.
    for (size_t row : {1u, 3u}) {
        auto* view = popup->list->rowView(row);
        ASSERT_NE(view, nullptr);
        kit::Button* toggle = nullptr;
        for (const auto& c : view->children())
            if (auto* b = dynamic_cast<kit::Button*>(c.get())) toggle = b;
        ASSERT_NE(toggle, nullptr);
        w.tapObject(*toggle);
        w.advance(300);
        // The button's resting alpha must be the unchecked value as well as the alpha shown at the
        // moment, or the toggle would look checked again once it returned to rest.
        EXPECT_DOUBLE_EQ(toggle->alphaWhenEnabled, FbAskfriendsPopup::kUncheckedAlpha);
        EXPECT_NEAR(toggle->alpha, FbAskfriendsPopup::kUncheckedAlpha, 1e-9);
    }
    EXPECT_EQ(w.picker().generateToParameter(), "f0,f2,f4");
    // The close button runs nothing; the answer stays for the last picker.
    ASSERT_TRUE(w.world.testEngine().tapImage("images/x_selected_orange_110.png"));
    w.advance(300);
    EXPECT_EQ(w.topPopup(), std::nullopt);
    EXPECT_EQ(asked, 0);
    // The table and the checks belong to the picker and not to its popup, so the ids can still be
    // read after closing. The ask function relies on this, as it runs when the popup is already
    // gone.
    EXPECT_EQ(w.picker().generateToParameter(), "f0,f2,f4");
    // The ask button closes the picker, then runs the function.
    open();
    ASSERT_TRUE(w.tap("Ask Friends"));
    w.advance(300);
    // The count covers both openings: one call from the ask button and none from the earlier
    // close.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(popupGoneWhenAsked);
}

}  // namespace
}  // namespace quibbly::testing
