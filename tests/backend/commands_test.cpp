// Every command of the command server through real HTTP on 127.0.0.1, with the requests the
// game's own modules and request builders make, against a fresh database.
#include <gtest/gtest.h>

#include "backend/db.h"
#include "backend/sqlite_store.h"
#include "server_world.h"

namespace backend_test {
namespace {

// The reply is checked at both ends: first in the game's own settings, then in the row the server
// wrote to its ltv table.
TEST(Commands, CheckInRepliesWithTheSettingsFileNeverSwitchesHttpsOnAndKeepsTheDevicesLifetimeValues) {
    ServerWorld world;
    Player player(world, "Ada Lovelace", false);
    // The check-in start-up sent, as the game built it.
    ASSERT_GE(player.pump(), 1);
    auto& g = player.game();
    EXPECT_EQ(g.settings.t["ads_exit_chance"], 7);
    // The reply must override what the settings file says here; a game told to use HTTPS could not
    // reach this server again.
    EXPECT_EQ(g.settings.t["useSSL"], false) << "the settings file asks for HTTPS, the server does not serve it";
    EXPECT_EQ(g.settings.savedData.numServerResponses, 1);

    // A second connection to the server's own file while it runs. databasePath() gives the file's
    // name, so the test does not repeat how it is formed.
    backend::Db db(backend::Server::databasePath(world.dataDir() + "/data"));
    backend::Stmt s = db.prepare("SELECT device, num_sessions FROM ltv");
    // ASSERT rather than EXPECT, because the columns below can only be read once step() has found
    // a row.
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.text(0), g.device_profile.UUID);
    EXPECT_EQ(s.int64(1), 1);
}

TEST(Commands, FriendsFactsListTheSandboxFriendsWhoPlayAsTheGameBuildsItsFriendsList) {
    ServerWorld world;
    Player player(world, "Ada Lovelace");
    player.pump();
    bool called = false;
    // The callback runs only when pump() handles the reply. It holds called by reference, so
    // called has to outlive that pump(), and the list is not looked at before it is true.
    player.game().person.loadFriends([&] { called = true; });
    player.pump();
    ASSERT_TRUE(called);
    auto& friends = player.game().person.friends;
    // Four of the six sandbox friends play; the two who do not are not offered.
    EXPECT_EQ(friends.size(), 4u);
    // A friend with truths but no lies, or the other way round, fails here, as does one stored
    // under a key other than their own fid. A missing fid compares as an empty string instead of
    // throwing.
    for (auto& [id, p] : friends) {
        EXPECT_NE(p.truthCount(), 0u) << p.name();
        EXPECT_NE(p.lieCount(), 0u) << p.name();
        EXPECT_EQ(p.type, 2);
        EXPECT_EQ(p.fid().value_or(""), id);
    }
}

TEST(Commands, SavedFactsKeepRepeatedPairsInOrderAndASecondSaveOfATemplateReplacesIt) {
    ServerWorld world;
    Player ada(world, "Ada Lovelace");
    Player bob(world, "Bob Stone");
    // Facts and truths travel as two repeated parameters, and the nth truth belongs to the nth
    // fact, so each pair is appended together. The text must be encoded: the raw & and % of "Rome
    // & Oslo%." would otherwise cut the parameter short or read as a broken escape.
    auto save = [&](const std::vector<std::pair<std::string, int>>& facts, const std::string& templateId) {
        std::string p = ada.common() + "&templateId=" + templateId;
        for (auto& [fact, truth] : facts)
            p += "&facts=" + kit::StringExtensions::urlEncode(std::string_view(fact)) +
                 "&truths=" + std::to_string(truth);
        return ada.command("Games_QuibblySaveFacts", p);
    };
    // Two identical pairs stay two facts.
    json r =
        save({{"I have been to Paris.", 1}, {"I have been to Paris.", 1}, {"I have been to Rome & Oslo%.", 0}}, "1");
    EXPECT_EQ(r["status"], 0) << r.dump();
    // Another template id, so this save adds three facts beside the first three and replaces none.
    r = save({{"I have been to Tokyo.", 1}, {"I have been to Lima.", 0}, {"I have been to Oslo.", 1}}, "2");
    EXPECT_EQ(r["status"], 0) << r.dump();

    // Ada's facts are read back through Bob's reply, which is where another player's game gets
    // them. The list holds other friends' facts too, so it is filtered by UID, keeping the order
    // of the reply.
    auto adaFacts = [&] {
        json f = bob.command("Games_QuibblyGetFacts", bob.common(), "GET");
        std::vector<std::pair<std::string, bool>> out;
        for (auto& x : f["friend_facts"])
            if (x["UID"] == ada.id()) out.emplace_back(x["Fact"], x["Truth"]);
        return out;
    };
    // Template 1 comes before template 2, and within a template the facts stand in the order they
    // were saved.
    std::vector<std::pair<std::string, bool>> expected = {
        {"I have been to Paris.", true}, {"I have been to Paris.", true}, {"I have been to Rome & Oslo%.", false},
        {"I have been to Tokyo.", true}, {"I have been to Lima.", false}, {"I have been to Oslo.", true}};
    EXPECT_EQ(adaFacts(), expected);

    // One fact now stands for the three of template 1, leaving 6 - 3 + 1 = 4. Its place before
    // template 2 shows that the order follows the template, not the time of saving.
    r = save({{"I have been to Cairo.", 0}}, "1");
    EXPECT_EQ(r["status"], 0);
    expected = {{"I have been to Cairo.", false},
                {"I have been to Tokyo.", true},
                {"I have been to Lima.", false},
                {"I have been to Oslo.", true}};
    EXPECT_EQ(adaFacts(), expected);
}

TEST(Commands, ResultsAccumulatePerPlayerAndPlayeeAndTheBoardsListTheBestFirst) {
    ServerWorld world;
    Player ada(world, "Ada Lovelace");
    Player bob(world, "Bob Stone");
    Player cy(world, "Cy Young");
    // Sends one answered quiz: correct is 1 or 0 and adds one to NumCorrect or NumIncorrect. The
    // playee is a player's id or the word CELEBS, which has a board without being an account.
    auto report = [](Player& p, const std::string& playee, int correct) {
        json r = p.command("Games_QuibblyReportResults",
                           p.common() + "&playees=" + playee + "&corrects=" + std::to_string(correct));
        EXPECT_EQ(r["status"], 0) << r.dump();
    };
    // Ada's quizzes exist once she saved facts.
    ada.command("Games_QuibblySaveFacts",
                ada.common() + "&templateId=1&facts=I+have+been+to+Peru.&truths=0&facts=A&truths=1&facts=B&truths=1");
    // After these, Ada's board should hold Cy with 2 right and 0 wrong, and Bob with 1 and 1; the
    // CELEBS board gets Cy's 1 right and Ada's 1 wrong.
    report(bob, ada.id(), 1);
    report(bob, ada.id(), 0);
    report(cy, ada.id(), 1);
    report(cy, ada.id(), 1);
    report(cy, "CELEBS", 1);
    report(ada, "CELEBS", 0);

    json boards = ada.command("Games_QuibblyGetResults", ada.common(), "GET");
    ASSERT_EQ(boards["status"], 0);
    const json& list = boards["leaderboards"];
    // The checks below take the front as the player's own board and the back as CELEBS, so the
    // list needs at least these two.
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list.front()["UID_Playee"], ada.id());
    EXPECT_EQ(list.front()["Name_Playee"], "Ada Lovelace");
    const json& own = list.front()["entries"];
    // Four reports but two entries: repeated reports of one player about one playee add up in a
    // single entry.
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0]["UID_Player"], cy.id());
    EXPECT_EQ(own[0]["NumCorrect"], 2);
    EXPECT_EQ(own[0]["NumIncorrect"], 0);
    EXPECT_EQ(own[1]["UID_Player"], bob.id());
    EXPECT_EQ(own[1]["Name_Player"], "Bob Stone");
    EXPECT_EQ(own[1]["NumCorrect"], 1);
    EXPECT_EQ(own[1]["NumIncorrect"], 1);
    const json& celebs = list.back();
    EXPECT_EQ(celebs["UID_Playee"], "CELEBS");
    // Entries are searched for instead of taken by index, so others on this board do not matter.
    // Ada must appear even though her only answer was wrong.
    bool sawCy = false, sawAda = false;
    for (auto& e : celebs["entries"]) {
        sawCy |= e["UID_Player"] == cy.id();
        sawAda |= e["UID_Player"] == ada.id() && e["NumIncorrect"] == 1;
    }
    EXPECT_TRUE(sawCy && sawAda);
    // Starts at 1 to compare each entry with the one before it; equal scores may follow each
    // other.
    for (size_t i = 1; i < celebs["entries"].size(); ++i)
        EXPECT_GE(celebs["entries"][i - 1]["NumCorrect"].get<int>(), celebs["entries"][i]["NumCorrect"].get<int>());
    // Bob sees a board for Ada, a friend who made quizzes, and one per sandbox friend who did.
    json bobs = bob.command("Games_QuibblyGetResults", bob.common(), "GET");
    bool adaBoard = false;
    // Both entries must be there: Bob sees Cy's result on Ada's board as well as his own.
    for (auto& b : bobs["leaderboards"]) adaBoard |= b["UID_Playee"] == ada.id() && b["entries"].size() == 2;
    EXPECT_TRUE(adaBoard);
    // That makes 7. Bob's own board counts although he saved no facts and nobody played him, while
    // Cy, who saved none either, adds no board.
    EXPECT_EQ(bobs["leaderboards"].size(), 1u + 4u + 1u + 1u);  // own, 4 sandbox friends, Ada, CELEBS
}

TEST(Commands, NewUserCountsFriendsWithTheAppAndFriendsListPlayersFirst) {
    ServerWorld world;
    Player ada(world, "Ada Lovelace");
    Player bob(world, "Bob Stone");
    // The order of the two commands matters. Bob exists already but has not sent Games_NewUser, so
    // Ada's count leaves him out; when he sends his, she has sent hers and he gets 4 + 1 = 5.
    json r = ada.command("Games_NewUser", ada.common());
    EXPECT_EQ(r["status"], 0);
    EXPECT_EQ(r["friends_with_app"], 4);  // the four sandbox friends who play
    r = bob.command("Games_NewUser", bob.common());
    EXPECT_EQ(r["friends_with_app"], 5);

    json f = ada.command("Games_GetFriends", "&game=quibbly" + ada.game().fb_utils.generateFbParams() +
                                                 "&getTopFriends=false&forceFBV2=true&" +
                                                 ada.game().requests.getParametersForServer());
    ASSERT_EQ(f["status"], 0) << f.dump();
    // The four sandbox friends who play and Bob, whose Games_NewUser has been answered by now. The
    // two sandbox friends who do not play go to the other list.
    ASSERT_EQ(f["friends"].size(), 5u);
    ASSERT_EQ(f["invitable_friends"].size(), 2u);
    for (auto& x : f["friends"]) EXPECT_EQ(x["installed"], true);
    for (auto& x : f["invitable_friends"]) EXPECT_EQ(x["installed"], false);
    bool bobListed = false;
    for (auto& x : f["friends"]) bobListed |= x["id"] == bob.id() && x["name"] == "Bob Stone";
    EXPECT_TRUE(bobListed);
}

TEST(Commands, LifetimeValuesAreKeptPerDevice) {
    ServerWorld world;
    Player ada(world, "Ada Lovelace");
    auto& g = ada.game();
    // The values come from the game's own parameter builder, so the row below shows that the
    // server reads the names the game really sends.
    json r = ada.command("Games_ReportLTV", "&game=quibbly" + g.ltv.generateParamsString() + ada.common());
    EXPECT_EQ(r["status"], 0) << r.dump();
    backend::Db db(backend::Server::databasePath(world.dataDir() + "/data"));
    backend::Stmt s = db.prepare("SELECT account_id, num_sessions FROM ltv WHERE device = ?");
    s.binds(g.device_profile.UUID);
    ASSERT_TRUE(s.step());
    EXPECT_EQ(std::to_string(s.int64(0)), ada.id());
    // Compared with the game's own counter and not a fixed number, so the test holds however many
    // sessions start-up has counted.
    EXPECT_EQ(s.int64(1), g.ltv.data.numSessions);
}

TEST(Commands, AppRequestsAreListedAtMostOneAskAndOneGiftPerSenderADayAndAGiftStaysUntilDeleted) {
    ServerWorld world;
    Player ada(world, "Ada Lovelace");
    Player bob(world, "Bob Stone");
    // Bob sends Ada a request of the given data and gets back its id, which the lists below are
    // compared by.
    auto send = [&](const std::string& data) {
        Reply r = world.graph("POST", "/sandbox/apprequests", bob.login().token,
                              "message=Here+is+a+free+life%21&title=Send&data=" + data + "&to=" + ada.id());
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body)["request"].get<std::string>();
    };
    // Declarators are initialised from left to right, so the requests are created in just this
    // order: two gifts, then two asks, all on one day.
    std::string gift1 = send("send.life"), gift2 = send("send.life"), ask1 = send("request.life"),
                ask2 = send("request.life");
    // Fetches with delete=false, so looking at the inbox leaves it as it was and the lambda can be
    // called again. It returns the ids in the order listed.
    auto listed = [&] {
        json r = ada.command("Games_GetAppRequests", "&delete=false&includeFakes=true" + ada.common());
        EXPECT_EQ(r["status"], 0) << r.dump();
        EXPECT_TRUE(r["currenttime"].is_number_integer());
        std::vector<std::string> ids;
        for (auto& x : r["apprequests"]) {
            ids.push_back(x["id"]);
            EXPECT_EQ(x["from"]["id"], bob.id());
            EXPECT_EQ(x["from"]["name"], "Bob Stone");
            EXPECT_NE(x["from"]["picture"]["data"]["url"].get<std::string>().find("/" + bob.id() + "/picture"),
                      std::string::npos);
        }
        return ids;
    };
    EXPECT_EQ(listed(), (std::vector<std::string>{gift1, ask1}));
    // 86400 seconds are one day, which makes the two held back requests due.
    world.advanceSeconds(86400);
    // Not accepted, the first gift stays; the second of each kind comes the next day.
    EXPECT_EQ(listed(), (std::vector<std::string>{gift1, gift2, ask1, ask2}));
    // Only the recipient deletes.
    EXPECT_EQ(world.graph("DELETE", "/" + gift1, bob.login().token).status, 403);
    Reply del = world.graph("DELETE", "/" + gift1, ada.login().token);
    EXPECT_EQ(del.status, 200);
    EXPECT_EQ(json::parse(del.body)["success"], true);
    // Deleting the same id again finds nothing, and must not take gift2 in its place.
    EXPECT_EQ(world.graph("DELETE", "/" + gift1, ada.login().token).status, 404);
    EXPECT_EQ(listed(), (std::vector<std::string>{gift2, ask1, ask2}));
    // Bob's inbox is his own.
    json bobs = bob.command("Games_GetAppRequests", "&delete=false" + bob.common());
    EXPECT_TRUE(bobs["apprequests"].empty());
}

// An invitation (no data) is not listed: the game would show it as an ask for a life. Nor does
// it hold back the sender's ask of the same day.
TEST(Commands, InvitationsAreNotListedAndDoNotCountAsTheDaysAsk) {
    ServerWorld world;
    Player ada(world, "Ada Lovelace");
    Player bob(world, "Bob Stone");
    // Takes the fields whole, unlike a helper with a data argument, so that the invitation can
    // leave data out altogether.
    auto send = [&](const std::string& fields) {
        Reply r = world.graph("POST", "/sandbox/apprequests", bob.login().token, fields + "&to=" + ada.id());
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body)["request"].get<std::string>();
    };
    send("message=How+well+do+you+know+me%3F+Play+Quibbly+with+me%21&title=Quibbly+Invitation");
    // The clock has not moved since the invitation. Had that counted as an ask, this one would be
    // held back until tomorrow and the list below would be empty.
    std::string ask = send("message=Can+you+please+send+me+a+free+life%3F&title=Request+a+free+life&data=request.life");
    json r = ada.command("Games_GetAppRequests", "&delete=false&includeFakes=true" + ada.common());
    ASSERT_EQ(r["status"], 0) << r.dump();
    ASSERT_EQ(r["apprequests"].size(), 1u) << r.dump();
    EXPECT_EQ(r["apprequests"][0]["id"], ask);
    EXPECT_EQ(r["apprequests"][0]["data"], "request.life");
}

// A database of a server before schema version 2, which stored an invitation as an ask: once
// opened by this server, the invitation no longer holds back the sender's real ask of that day.
TEST(Commands, AnOlderDatabasesInvitationStoredAsAnAskNoLongerHoldsBackTheDaysAsk) {
    ServerWorld world;
    Player ada(world, "Ada Lovelace");
    Player bob(world, "Bob Stone");
    const std::string path = backend::Server::databasePath(world.dataDir() + "/data");
    // The results and saved facts (the sandbox friends') come through the rebuild of their tables.
    auto results = [&] {
        // Opened anew on each call and closed on return, so no connection stays open over the
        // restart and the second call reads the upgraded file.
        backend::Db db(path);
        std::vector<std::string> rows;
        // Both queries give four columns so that one loop can read them; the second joins fact and
        // truth into its fourth. The fixed sort order makes the two readings comparable.
        for (const char* sql : {"SELECT player_id, playee, num_correct, num_incorrect FROM results ORDER BY 1, 2",
                                "SELECT account_id, template_id, position, fact || '|' || truth FROM facts"
                                " ORDER BY 1, 2, 3"}) {
            backend::Stmt s = db.prepare(sql);
            while (s.step()) rows.push_back(s.text(0) + "|" + s.text(1) + "|" + s.text(2) + "|" + s.text(3));
        }
        return rows;
    };
    const std::vector<std::string> resultsBefore = results();
    // Two empty lists would compare equal after the restart and prove nothing.
    EXPECT_FALSE(resultsBefore.empty());
    {
        backend::Db db(path);
        // The old row and the old version number are committed together, and the block closes this
        // connection before the server restarts.
        backend::WriteTransaction tx(db);
        // Written straight into the table as kind 'ask' with empty data. The due day is the number
        // of whole days in the clock's seconds, for example 1767225600 / 86400 = 20454, so the row
        // takes up today's one ask.
        db.prepare(
              "INSERT INTO app_requests (sender_id, recipient_id, kind, data, message, title, created_at, due_day)"
              " VALUES (?, ?, 'ask', '', 'Play Quibbly with me!', 'Quibbly Invitation', ?, ?)")
            .binds(static_cast<int64_t>(std::stoll(bob.id())), static_cast<int64_t>(std::stoll(ada.id())), world.now(),
                   world.now() / 86400)
            .run();
        // With version 1 in the file, the next server to open it runs its upgrade.
        db.setUserVersion(1);
        tx.commit();
    }
    world.restart();
    {
        backend::Db db(path);
        EXPECT_EQ(db.userVersion(), backend::SqliteStore::kSchemaVersion);
        backend::Stmt s = db.prepare("SELECT kind FROM app_requests WHERE data = ''");
        ASSERT_TRUE(s.step());
        EXPECT_EQ(s.text(0), "invite");
    }
    EXPECT_EQ(results(), resultsBefore);
    // Sent on the same day as the old invitation, so it is listed today only if the upgraded row
    // no longer counts as an ask.
    Reply r = world.graph("POST", "/sandbox/apprequests", bob.login().token,
                          "message=Can+you+please+send+me+a+free+life%3F&title=Request+a+free+life&data=request.life"
                          "&to=" +
                              ada.id());
    ASSERT_EQ(r.status, 200) << r.body;
    Player adaAgain(world, "Ada Lovelace");  // on the restarted server's port
    json listed = adaAgain.command("Games_GetAppRequests", "&delete=false" + adaAgain.common());
    ASSERT_EQ(listed["apprequests"].size(), 1u) << listed.dump();
    EXPECT_EQ(listed["apprequests"][0]["id"], json::parse(r.body)["request"]);
}

// A server whose settings allow more a day ("appRequests": {"perDay": N}) lists that many of
// each kind from one sender; the next one still waits for the next day, and a bad value keeps 1.
TEST(Commands, TheSettingsMayListMoreAppRequestsADayButStillHoldBackTheRest) {
    // Pairs of the setting and the number listed on the first day. Zero and the string "2" are the
    // bad values, and both fall back to 1.
    for (const auto& [perDay, listedToday] : std::vector<std::pair<json, size_t>>{{2, 2}, {3, 3}, {0, 1}, {"2", 1}}) {
        // A new world for each case, so no gifts carry over. The start time is an exact multiple
        // of 86400, the first second of a day, so the four gifts fall on the same day.
        ServerWorld world(120, 1767225600, json{{"appRequests", {{"perDay", perDay}}}});
        Player ada(world, "Ada Lovelace");
        Player bob(world, "Bob Stone");
        std::vector<std::string> gifts;
        // Four is one more than the largest allowance, so in each case at least one gift is held
        // back.
        for (int i = 0; i < 4; ++i) {
            Reply r = world.graph("POST", "/sandbox/apprequests", bob.login().token,
                                  "message=Here+is+a+free+life%21&title=Send&data=send.life&to=" + ada.id());
            ASSERT_EQ(r.status, 200) << r.body;
            gifts.push_back(json::parse(r.body)["request"].get<std::string>());
        }
        auto listed = [&] {
            json r = ada.command("Games_GetAppRequests", "&delete=false" + ada.common());
            std::vector<std::string> ids;
            for (auto& x : r["apprequests"]) ids.push_back(x["id"]);
            return ids;
        };
        // Names the case in a failure message, since the cases share the same lines.
        SCOPED_TRACE("perDay " + perDay.dump());
        EXPECT_EQ(listed(), std::vector<std::string>(gifts.begin(), gifts.begin() + listedToday));
        world.advanceSeconds(86400);
        // Yesterday's gifts were not deleted and stay, and as many again come due, up to the four
        // sent: 2 gives 4, 3 gives min(4, 6) = 4, and a bad value gives 2.
        EXPECT_EQ(listed(),
                  std::vector<std::string>(gifts.begin(), gifts.begin() + std::min<size_t>(4, 2 * listedToday)));
    }
}

TEST(Commands, ContentFilesAreServedWithTheirTypesUnderTheGamesPaths) {
    ServerWorld world;
    Player ada(world, "Ada Lovelace", false);
    auto& rq = ada.game().requests;
    for (const char* path : {"/quibbly/master.jsp", "/quibbly/templates.jsp", "/quibbly/language.jsp"}) {
        Reply r = ada.send(rq.contentGET(path));
        EXPECT_EQ(r.status, 200) << path;
        EXPECT_EQ(r.contentType, "application/json; charset=utf-8") << path;
        // With exceptions turned off, a body that is not JSON parses to a discarded value, so it
        // fails this check with its path shown instead of throwing.
        EXPECT_TRUE(json::parse(r.body, nullptr, false).is_object()) << path;
    }
    Reply rate = ada.send(rq.contentGET("/quibbly_rate_this.jsp"));
    EXPECT_EQ(rate.status, 200);
    EXPECT_EQ(rate.contentType, "text/html; charset=utf-8");
    // The game's loaders take them.
    bool done = false;
    ada.game().person.loadCelebs("master", [&] { done = true; });
    ada.pump();
    EXPECT_TRUE(done);
    // A lower bound only, so the content file can gain or lose some celebrities without breaking
    // the test.
    EXPECT_GT(ada.game().person.celebs.size(), 10u);
}

}  // namespace
}  // namespace backend_test
