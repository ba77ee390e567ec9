// The friends list: the 12-hour rule, the joined list and its wire, replies that keep the
// old list, the waiting callback (one at a time, called after failures too) and bad entries.
#include <gtest/gtest.h>

#include "test_world.h"

namespace quibbly::testing {
namespace {

using nlohmann::json;

// Checks when the friends list is fetched, what a reply does to the saved list, and when a waiting
// callback runs. A test writes a save if it needs one, boots the game, asks for the list, then
// answers or fails the pending request by hand through the fixture's helpers. The checks compare
// the list in memory, its save time and the recorded requests. Saves have to be on disk before the
// boot, and time moves only when a test moves it.
class Friends : public ::testing::Test {
protected:
    // A null argument, the default, writes no friends.txt, so the game starts without a saved
    // list. The player's identity is written in both cases, because the request carries it.
    Game& boot(const json& saved = json()) {
        if (!saved.is_null()) w.writeSave("friends.txt", saved);
        w.writeLoggedInPlayer("100001", "Ada Lovelace", "tok");
        auto& g = w.boot(false);
        return g;
    }
    FbFriends& friends() { return w.game().fb_friends; }
    std::vector<engine::HttpRequest> fetches() { return w.requestsMatching("Command=Games_GetFriends"); }
    // Answers the one fetch under way.
    void answer(int status, const std::string& body) {
        // Other requests may be pending too, so the body is matched and the rest stay unanswered.
        for (auto id : w.http().pendingIds()) {
            const auto* r = w.http().pendingRequest(id);
            if (r && r->body.find("Command=Games_GetFriends") != std::string::npos) {
                engine::HttpResponse resp;
                resp.status = status;
                resp.body = body;
                w.http().answer(id, resp);
            }
        }
        w.advance(20);
    }
    // Unlike answer(), this fails whatever is pending, not just the friends request.
    void failFetch() {
        for (auto id : w.http().pendingIds()) {
            engine::HttpResponse resp;
            resp.isError = true;
            w.http().answer(id, resp);
        }
        w.advance(20);
    }
    int64_t now() { return w.clock().epochSeconds(); }
    TestWorld w;
};

TEST_F(Friends, AListSavedElevenHoursAgoAnswersAtOnceUnlessItIsEmpty) {
    struct Case {
        json list;
        bool fetched;
    };
    // Eleven hours is 39600 seconds, inside the limit of 43200, so age alone would allow no fetch.
    // The empty list is fetched all the same.
    for (const Case& c : {Case{json::array({{{"id", "1"}, {"name", "A"}}}), false}, Case{json::array(), true}}) {
        TestWorld world;
        world.writeSave("friends.txt",
                        json{{"allFriends", c.list}, {"lastTimeSaved", world.clock().epochSeconds() - 11 * 3600}});
        auto& g = world.boot(false);
        int called = 0;
        g.fb_friends.possiblyFetchAndSaveFriends([&] { ++called; });
        // No time has passed since the call: a usable saved list calls back before the call
        // returns, while a fetch leaves the callback waiting for its reply.
        EXPECT_EQ(called, c.fetched ? 0 : 1);
        EXPECT_EQ(world.requestsMatching("Command=Games_GetFriends").size(), c.fetched ? 1u : 0u);
    }
    // Twelve hours and a second: fetched again.
    TestWorld old;
    old.writeSave("friends.txt", json{{"allFriends", json::array({{{"id", "1"}}})},
                                      {"lastTimeSaved", old.clock().epochSeconds() - 43201}});
    old.boot(false).fb_friends.possiblyFetchAndSaveFriends();
    EXPECT_EQ(old.requestsMatching("Command=Games_GetFriends").size(), 1u);
}

TEST_F(Friends, TheReplyJoinsPlayersThenInvitableFriendsOnTheWireOfGamesGetFriends) {
    auto& g = boot();
    int called = 0;
    friends().possiblyFetchAndSaveFriends([&] { ++called; });
    const auto sent = fetches();
    ASSERT_EQ(sent.size(), 1u);
    const auto& r = sent[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_NE(r.url.find("/es/s/CP"), std::string::npos);
    // generateFbParams() brings its own leading "&", while getParametersForServer() does not and
    // needs one put before it.
    EXPECT_EQ(r.body, "Command=Games_GetFriends&game=quibbly" + g.fb_utils.generateFbParams() +
                          "&getTopFriends=false&forceFBV2=true&" + g.requests.getParametersForServer());
    // The comparison above uses the game's own functions on both sides, so this literal text pins
    // the encoding and order independently.
    EXPECT_NE(r.body.find("&fid=100001&fn=Ada+Lovelace&ftok=tok&getTopFriends=false&forceFBV2=true&av=103"),
              std::string::npos);
    answer(200, R"({"status":0,
        "friends":[{"id":"1","name":"P1","installed":true},{"id":"2","name":"P2","installed":true}],
        "invitable_friends":[{"id":"3","name":"I1"},{"id":"4","name":"I2"},{"id":"5","name":"I3","installed":false}]})");
    EXPECT_EQ(called, 1);
    EXPECT_EQ(friends().getNumFriends(), 5);
    // Two players come first, so index 2 is the first invitable friend. Of the five, the two with
    // "installed" true count as installed; a missing or false flag does not.
    EXPECT_EQ(friends().savedData["allFriends"][0]["name"], "P1");
    EXPECT_EQ(friends().savedData["allFriends"][2]["name"], "I1");
    EXPECT_EQ(friends().getFriendsWhoHaveInstalled().size(), 2u);
    EXPECT_EQ(friends().savedData["lastTimeSaved"], now());
    auto saved = w.readSave("friends.txt");
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["allFriends"].size(), 5u);
    for (int i = 0; i < 20; ++i) {
        json f = friends().getRandomFriend();
        EXPECT_TRUE(f.is_object() && f.contains("id"));
    }
}

TEST_F(Friends, EmptyBadOrFailedRepliesKeepTheOldListAndStillCallBack) {
    // 50000 seconds is past the limit of 43200. As no reply below changes the save time, the list
    // stays stale and the six calls all fetch.
    const int64_t saved = now() - 50000;
    const json old{{"allFriends", json::array({{{"id", "9"}, {"name", "Old"}}})}, {"lastTimeSaved", saved}};
    boot(old);
    int called = 0;
    struct Reply {
        int status;
        std::string body;
        bool networkError;
    };
    // In order: empty lists, no lists, a body that is not JSON, a non-zero status that still
    // brings a friend, a server error and a network error.
    for (const Reply& r :
         {Reply{200, R"({"status":0,"friends":[],"invitable_friends":[]})", false},
          Reply{200, R"({"status":0})", false}, Reply{200, "<html>", false},
          Reply{200, R"({"status":3,"friends":[{"id":"1"}]})", false}, Reply{500, "", false}, Reply{0, "", true}}) {
        friends().possiblyFetchAndSaveFriends([&] { ++called; });
        if (r.networkError)
            failFetch();
        else
            answer(r.status, r.body);
    }
    EXPECT_EQ(called, 6) << "the caller is always called back";
    EXPECT_EQ(friends().getNumFriends(), 1);
    EXPECT_EQ(friends().savedData["allFriends"][0]["name"], "Old");
    EXPECT_EQ(friends().savedData["lastTimeSaved"], saved) << "a failed fetch is retried at the next call";
    EXPECT_TRUE(w.engine().console().contains("network error"));
}

TEST_F(Friends, OneCallbackWaitsAtATime) {
    boot();
    int first = 0, second = 0;
    friends().possiblyFetchAndSaveFriends([&] { ++first; });
    // This second call comes before any reply and takes the first callback's place.
    friends().possiblyFetchAndSaveFriends([&] { ++second; });
    answer(200, R"({"status":0,"friends":[{"id":"1"}]})");
    answer(200, R"({"status":0,"friends":[{"id":"1"}]})");
    EXPECT_EQ(first, 0) << "replaced before the reply: never called";
    EXPECT_EQ(second, 1) << "called once, then forgotten";
}

TEST_F(Friends, EntriesThatAreNotRecordsAreLeftOutAndAHugeListIsKept) {
    boot();
    friends().possiblyFetchAndSaveFriends();
    // Five entries go: a number, a text, a null, a record without an id and one whose id is a
    // number. Both records with id "1" stay, giving 2. The invitable friends are an object instead
    // of an array and add nothing.
    answer(200, R"({"status":0,"friends":[7,"x",null,{"name":"no id"},{"id":5},{"id":"1","name":"A"},
                    {"id":"1","name":"A again"}],"invitable_friends":{"id":"2"}})");
    EXPECT_EQ(friends().getNumFriends(), 2);
    EXPECT_TRUE(w.engine().console().contains("without a text id were skipped"));
    EXPECT_TRUE(w.engine().console().contains("names 1 friends twice"));

    json many = json::array();
    for (int i = 0; i < 100000; ++i) many.push_back({{"id", std::to_string(i)}, {"name", std::to_string(i)}});
    // Makes the two-entry list just saved stale. Without this the next call would be answered from
    // it and the count would stay at 2.
    w.clock().shiftEpoch(43200);
    friends().possiblyFetchAndSaveFriends();
    answer(200, json{{"status", 0}, {"friends", many}}.dump());
    EXPECT_EQ(friends().getNumFriends(), 100000);
}

}  // namespace
}  // namespace quibbly::testing
