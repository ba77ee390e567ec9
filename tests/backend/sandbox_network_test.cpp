// The sandbox social network as docs/sandbox_network.md gives it: logins and tokens, the
// graph requests, app requests with their ids, deletion, pictures; and the sandbox friends,
// who act on the server's clock.
#include <gtest/gtest.h>

#include "server_world.h"

namespace backend_test {
namespace {

// Runs a real server over HTTP and checks the sandbox social network's replies. Each test builds
// its own ServerWorld, so accounts, database and clock start fresh. A test logs in, hands the
// token to graph and reads the reply through parse, which turns a body that is not JSON into a
// discarded value instead of throwing, so the test fails where it looks inside. The SandboxFriends
// tests also move the server's clock by hand and see what the friends did through a Player's
// commands.
json parse(const Reply& r) { return json::parse(r.body, nullptr, false); }

TEST(SandboxNetwork, TheSameNameIsTheSameAccountAndEveryLoginGetsItsOwnTokenThatStaysValid) {
    ServerWorld world;
    auto first = world.login("Ada Lovelace");
    auto second = world.login("Ada Lovelace");
    auto other = world.login("Bob Stone");
    EXPECT_EQ(first.id, second.id);
    EXPECT_NE(first.id, other.id);
    EXPECT_NE(first.token, second.token);
    // Both tokens are tried after the second login, which shows that a new login does not replace
    // the earlier token.
    for (const auto& t : {first.token, second.token}) {
        EXPECT_EQ(t.size(), 32u);
        EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos);
        json me = parse(world.graph("GET", "/me", t));
        EXPECT_EQ(me["id"], first.id);
    }
    // The cast matters because isdigit is undefined for a negative char.
    for (char c : first.id) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)));
    // Only digests are stored.
    world.restart();
    // The restarted server shares only the data directory with the one before, so it can know this
    // token only from what was written there.
    EXPECT_EQ(parse(world.graph("GET", "/me", first.token))["name"], "Ada Lovelace");
}

TEST(SandboxNetwork, MeGivesTheProfileFieldsOrJustTheAskedOnes) {
    ServerWorld world;
    auto ada = world.login("Ada Lovelace");
    json me = parse(world.graph("GET", "/me", ada.token));
    // Comparing the whole object also catches an extra field. An unset gender must be present as
    // an empty string.
    EXPECT_EQ(me, (json{{"id", ada.id},
                        {"name", "Ada Lovelace"},
                        {"first_name", "Ada"},
                        {"last_name", "Lovelace"},
                        {"locale", "en_US"},
                        {"gender", ""}}));
    // Here the token travels in the query instead of the Authorization header. %2C is the encoded
    // comma between the field names, and the id comes back although it was not asked for.
    json some = parse(world.client().get("/me?fields=first_name%2Clocale&access_token=" + ada.token));
    EXPECT_EQ(some, (json{{"id", ada.id}, {"first_name", "Ada"}, {"locale", "en_US"}}));
}

TEST(SandboxNetwork, RefusedTokensAreOAuthErrorsWithCode190) {
    ServerWorld world;
    // The three cases are no token, one of the right shape that no login gave out, and one far too
    // long.
    for (const std::string& token :
         {std::string(""), std::string("0123456789abcdef0123456789abcdef"), std::string(300, 'a')}) {
        // graph would send the header "Bearer " with nothing after it, so the case without a token
        // goes through the client directly.
        Reply r = token.empty() ? world.client().get("/me") : world.graph("GET", "/me", token);
        EXPECT_EQ(r.status, 401);
        json e = parse(r)["error"];
        EXPECT_EQ(e["code"], 190);
        EXPECT_EQ(e["type"], "OAuthException");
    }
}

TEST(SandboxNetwork, FriendsAreEveryOtherAccountAndTheSandboxFriends) {
    ServerWorld world;
    auto ada = world.login("Ada Lovelace");
    auto bob = world.login("Bob Stone");
    json data = parse(world.graph("GET", "/me/friends", ada.token))["data"];
    // Seven is Bob plus six sandbox friends. Four of those play, which leaves Bob and two sandbox
    // friends not installed.
    ASSERT_EQ(data.size(), 7u);
    int installed = 0;
    bool bobThere = false;
    for (auto& f : data) {
        installed += f["installed"].get<bool>();
        bobThere |= f["id"] == bob.id;
        EXPECT_NE(f["id"], ada.id);
    }
    EXPECT_TRUE(bobThere);
    EXPECT_EQ(installed, 4);  // Bob has not told the command server he plays yet
    // The reply is keyed by id. The unknown 999999 is left out and does not fail the request.
    json some = parse(world.graph("GET", "/?ids=" + bob.id + "%2C999999&fields=name", ada.token));
    EXPECT_EQ(some, (json{{bob.id, {{"id", bob.id}, {"name", "Bob Stone"}}}}));
}

TEST(SandboxNetwork, AppRequestsGetOneIdPerRecipientInOrderAndPostsAndPhotosAreStored) {
    ServerWorld world;
    auto ada = world.login("Ada Lovelace");
    auto bob = world.login("Bob Stone");
    auto cy = world.login("Cy Young");
    // Cy is named before Bob although Bob logged in first, so an answer sorted by account would
    // fail the check on "to".
    Reply r = world.graph("POST", "/sandbox/apprequests", ada.token,
                          "message=How+well+do+you+know+me%3F&title=Quibbly+Invitation&to=" + cy.id + "%2C" + bob.id);
    ASSERT_EQ(r.status, 200) << r.body;
    json j = parse(r);
    ASSERT_EQ(j["requests"].size(), 2u);
    EXPECT_EQ(j["request"], j["requests"][0]);
    // Two plain strings in braces make a JSON array, so this compares the order too.
    EXPECT_EQ(j["to"], (json{cy.id, bob.id}));
    EXPECT_NE(j["requests"][0], j["requests"][1]);

    json post =
        parse(world.graph("POST", "/me/feed", ada.token, "message=Hi&link=http%3A%2F%2F127.0.0.1%2F&name=Quibbly"));
    EXPECT_TRUE(post["post_id"].is_string());
    EXPECT_EQ(post["id"], post["post_id"]);
    // Each part starts with "--" and the boundary b0, and the last delimiter has a further "--". J
    // is not a hex digit, so the escape \xD8 ends before the word JPEG.
    std::string multipart =
        "--b0\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\nMy quiz\r\n"
        "--b0\r\nContent-Disposition: form-data; name=\"source\"; "
        "filename=\"fb_upload.jpg\"\r\n\r\n\xFF\xD8JPEG\r\n--b0--\r\n";
    // graph labels every POST as urlencoded, so the upload sets its own headers.
    Reply photo = world.client().request(
        "POST", "/me/photos", multipart,
        {{"Authorization", "Bearer " + ada.token}, {"Content-Type", "multipart/form-data; boundary=b0"}});
    ASSERT_EQ(photo.status, 200) << photo.body;
    EXPECT_TRUE(parse(photo)["post_id"].is_string());
    EXPECT_NE(parse(photo)["post_id"], post["post_id"]);
    // A photo post without a source part is refused.
    EXPECT_EQ(world.graph("POST", "/me/photos", ada.token, "message=no+picture").status, 400);
}

TEST(SandboxNetwork, PicturesArePngsAtTheAskedSize) {
    ServerWorld world;
    auto ada = world.login("Ada Lovelace");
    // Each case pairs a query with the expected side in pixels. A given width and height win over
    // type=square, and with no query the side is 50. Just one case carries a token, so pictures
    // need none.
    const std::pair<std::string, int> cases[] = {{"type=square&width=75&height=75", 75},
                                                 {"width=300&height=300&access_token=" + ada.token, 300},
                                                 {"type=large", 200},
                                                 {"", 50},
                                                 // 1.5 times a displayed size: a fraction, rounded up
                                                 {"type=square&width=253.3125&height=253.3125", 254},
                                                 {"type=square&width=84.0&height=84.0", 84}};
    for (const auto& [query, size] : cases) {
        Reply r = world.client().get("/" + ada.id + "/picture?" + query);
        ASSERT_EQ(r.status, 200) << query;
        EXPECT_EQ(r.contentType, "image/png");
        // The checks below read bytes 16 to 23, so a shorter body must stop the test here.
        ASSERT_GT(r.body.size(), 24u);
        EXPECT_EQ(r.body.substr(1, 3), "PNG");
        // PNG stores numbers with the high byte first. Each char goes through uint8_t because a
        // negative one would spread its sign over the higher bits. A side of 300 is stored as 00
        // 00 01 2C, which gives 256 + 44.
        auto be32 = [&](size_t at) {
            return (static_cast<uint8_t>(r.body[at]) << 24) | (static_cast<uint8_t>(r.body[at + 1]) << 16) |
                   (static_cast<uint8_t>(r.body[at + 2]) << 8) | static_cast<uint8_t>(r.body[at + 3]);
        };
        // The eight signature bytes, the chunk length and the chunk name take bytes 0 to 15, so
        // the width is at 16 and the height at 20.
        EXPECT_EQ(be32(16), size) << query;
        EXPECT_EQ(be32(20), size) << query;
    }
    EXPECT_EQ(world.client().get("/100001/picture").status, 200);  // a sandbox friend
    EXPECT_EQ(world.client().get("/999999/picture").status, 404);
    EXPECT_EQ(world.client().get("/" + ada.id + "/picture?width=5000").status, 400);
    // A fraction needs digits on both sides of a single dot, with no sign or exponent. 1024.5 is
    // well formed, so it is refused for its size.
    for (const char* bad : {"width=1024.5", "width=-3.5", "width=.5", "width=5.", "width=5.5.5", "width=5e2"})
        EXPECT_EQ(world.client().get("/" + ada.id + "/picture?" + std::string(bad)).status, 400) << bad;
}

TEST(SandboxFriends, AnAskedLifeComesBackAsAGiftAfterTheDelayOfTheServersClock) {
    ServerWorld world(120);
    Player ada(world, "Ada Lovelace");
    const std::string wren = "100001";  // the first sandbox friend, who plays
    Reply r = world.graph(
        "POST", "/sandbox/apprequests", ada.login().token,
        "message=Can+you+please+send+me+a+free+life%3F&title=Request+a+free+life&data=request.life&to=" + wren);
    ASSERT_EQ(r.status, 200);
    auto inbox = [&] { return ada.command("Games_GetAppRequests", "&delete=false" + ada.common())["apprequests"]; };
    // The two steps pin the boundary: nothing at 119 seconds, the gift at exactly 120.
    world.advanceSeconds(119);
    EXPECT_TRUE(inbox().empty());
    world.advanceSeconds(1);
    json list = inbox();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["from"]["id"], wren);
    EXPECT_EQ(list[0]["data"], "send.life");
    EXPECT_EQ(list[0]["from"]["name"], "Wren Applebury");
}

TEST(SandboxFriends, AnInvitedFriendStartsPlayingAndTheQuizPlayerPlaysNewQuizzesAfterTheirDelays) {
    ServerWorld world(60);
    Player ada(world, "Ada Lovelace");
    // Builds the friends request from the game's own parameter strings and asks the server anew on
    // each call.
    auto invitable = [&] {
        json f = ada.command("Games_GetFriends", "&game=quibbly" + ada.game().fb_utils.generateFbParams() +
                                                     "&getTopFriends=false&forceFBV2=true&" +
                                                     ada.game().requests.getParametersForServer());
        return f["invitable_friends"];
    };
    ASSERT_EQ(invitable().size(), 2u);
    std::string clementine = invitable()[0]["id"];
    world.graph("POST", "/sandbox/apprequests", ada.login().token, "message=Join+me&to=" + clementine);
    world.advanceSeconds(59);
    EXPECT_EQ(invitable().size(), 2u);
    world.advanceSeconds(1);
    ASSERT_EQ(invitable().size(), 1u);
    // The friend still invitable is the other one, so the invited one has left the list.
    EXPECT_NE(invitable()[0]["id"], clementine);

    // The facts and truths fields are paired by their order. Peru and Cuba carry truths=0, which
    // makes them the two lies.
    json saved = ada.command("Games_QuibblySaveFacts",
                             ada.common() +
                                 "&templateId=1&facts=I+have+been+to+Peru.&truths=0"
                                 "&facts=I+have+been+to+Chile.&truths=1&facts=I+have+been+to+Cuba.&truths=0"
                                 "&facts=I+have+been+to+Fiji.&truths=1");
    ASSERT_EQ(saved["status"], 0);
    auto ownBoard = [&] { return ada.command("Games_QuibblyGetResults", ada.common(), "GET")["leaderboards"][0]; };
    EXPECT_TRUE(ownBoard()["entries"].empty());
    // The quiz was saved after the clock had already moved 60 seconds, so the delay counts from
    // the saving and not from the start.
    world.advanceSeconds(60);
    json entries = ownBoard()["entries"];
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["UID_Player"], "100001");
    // The split between right and wrong answers is left open and just the total is fixed.
    EXPECT_EQ(entries[0]["NumCorrect"].get<int>() + entries[0]["NumIncorrect"].get<int>(), 2);  // its two lies
}

TEST(SandboxFriends, WithDelaysOfZeroTheyActAtOnce) {
    ServerWorld world(0);
    Player ada(world, "Ada Lovelace");
    // No message or title is sent, so the data field alone makes this a request for a life.
    world.graph("POST", "/sandbox/apprequests", ada.login().token, "data=request.life&to=100002");
    json list = ada.command("Games_GetAppRequests", "&delete=false" + ada.common())["apprequests"];
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["from"]["id"], "100002");
}

}  // namespace
}  // namespace backend_test
