// People: building records from untrusted entries, the two lists, and the two loaders with
// their cache, packaged fallback and time-outs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "engine/backends.h"
#include "engine/json_util.h"
#include "kit/saver.h"
#include "kit/string_extensions.h"
#include "model/content_cache.h"
#include "support/local_http_server.h"
#include "test_world.h"

using nlohmann::json;
using quibbly::Person;
using quibbly::TYPE_CELEB;
using quibbly::TYPE_FRIEND;
using quibbly::testing::TestWorld;

namespace {

json celeb(const std::string& name, std::vector<std::string> lies = {"L1"}) {
    return json{{"name", name}, {"truths", {"T1", "T2"}}, {"lies", lies}};
}

json contentReply(std::vector<json> celebs) { return json{{"celebs", celebs}}; }

size_t packagedCelebCount() {
    std::ifstream in(std::string(QUIBBLY_ASSETS_DIR) + "/master.jsp");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto j = engine::parseJson(text);
    return j ? (*j)["celebs"].size() : 0;
}

// Frames on the virtual clock until done() holds, each after the background jobs posted so far
// have had their real time on the worker (the clock does not move while they run).
bool framesUntil(TestWorld& world, const std::function<bool()>& done, int maxFrames = 300) {
    for (int i = 0; i < maxFrames && !done(); ++i) {
        world.advance(17);
        if (!done()) world.engine().background().drain();
    }
    return done();
}

// Every file of a directory with its bytes.
std::map<std::string, std::string> filesIn(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
        if (!f.is_regular_file()) continue;
        std::ifstream in(f.path());
        out[f.path().filename().string()] =
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return out;
}

struct People : ::testing::Test {
    TestWorld world;
    quibbly::Game* game = nullptr;
    int callbacks = 0;
    void SetUp() override { game = &world.boot(false); }
    void loadCelebs() {
        game->person.loadCelebs("master", [this] { ++callbacks; });
    }
    size_t contentRequests() { return world.requestsMatching("/quibbly/master.jsp").size(); }
};

TEST_F(People, EntriesBecomeRecordsOrAreSkipped) {
    auto& person = game->person;
    struct Case {
        json entry;
        bool kept;
        std::string id;
    };
    const Case cases[] = {
        {{{"name", "  Ada Lovelace \n"}}, true, "Ada Lovelace"},
        {{{"name", "Ada"}, {"fid", "123"}}, true, "123"},
        {{{"name", "Ada"}, {"id", "456"}}, true, "456"},
        {{{"name", "Ada"}, {"fid", "12xxxxx3"}}, true, "Ada"},
        {{{"name", "xxxxx"}}, false, ""},
        {{{"name", "Mr xxxxx Smith"}}, false, ""},
        {{{"truths", {"a"}}}, false, ""},
        {{{"name", 42}}, false, ""},
        {{{"name", "Ada"}, {"truths", {{"a", 1}}}}, false, ""},
        {{{"name", "Ada"}, {"type", "1"}}, false, ""},
        {{{"name", "Ada"}, {"type", 7}}, false, ""},
        {{{"name", "Ada"}, {"fid", 123}}, false, ""},
        {json::array({"name", "Ada"}), false, ""},
        {json(), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.dump());
        person.celebs.clear();
        Person* p = person.newPerson(c.entry, TYPE_CELEB);
        EXPECT_EQ(p != nullptr, c.kept);
        EXPECT_EQ(person.celebs.size(), c.kept ? 1u : 0u);
        if (p) {
            EXPECT_EQ(p->id(), c.id);
            EXPECT_EQ(person.celebs.count(c.id), 1u);
        }
    }
}

TEST_F(People, AttributionFollowsThePictureHost) {
    auto& person = game->person;
    struct Case {
        json entry;
        std::optional<std::string> attribution;
    };
    const Case cases[] = {
        {{{"name", "A"}, {"picurl", "https://upload.wikimedia.org/x.jpg"}}, "Wikimedia Commons (CC BY-SA 3.0)"},
        {{{"name", "B"}, {"picurl", "https://pbs.twimg.com/p.jpg"}}, "Twitter public profile picture"},
        {{{"name", "C"}, {"picurl", "https://example.com/p.jpg"}}, std::nullopt},
        {{{"name", "D"}, {"fid", "99"}}, "Facebook public profile picture"},
        {{{"name", "E"}, {"fid", "99"}, {"picurl", "http://xxxxx"}}, "Facebook public profile picture"},
        {{{"name", "F"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.dump());
        Person* p = person.newPerson(c.entry, TYPE_CELEB);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->attribution(), c.attribution);
    }
}

TEST_F(People, ALaterRecordWithTheSameIdReplacesTheEarlier) {
    game->person.buildCelebs(
        json::array({json{{"name", "Same"}, {"truths", {"old"}}}, json{{"name", " Same "}, {"truths", {"new"}}},
                     json{{"name", "Other"}, {"fid", "7"}}, json{{"name", "Third"}, {"fid", "7"}}}));
    ASSERT_EQ(game->person.celebs.size(), 2u);
    EXPECT_EQ(game->person.celebs.at("Same").truths(), std::vector<std::string>{"new"});
    EXPECT_EQ(game->person.celebs.at("7").name(), "Third");
}

TEST_F(People, ALargeBuildMakesTheMapAndListsOfTheEntriesAddedOneByOne) {
    // Many entries (the build takes them in batches), with ids that come again, friends among
    // the celebrities and entries that are skipped; built over the records of a first build.
    auto text = [](const char* prefix, int i) {
        std::string s = prefix;
        s += std::to_string(i);
        return s;
    };
    json entries = json::array();
    for (int i = 0; i < 300; ++i) {
        json e{{"name", text("Person ", i % 7 == 6 ? i / 2 : i)},
               {"truths", {text("t", i), "u"}},
               {"lies", {text("l", i), text("m", i % 3)}}};
        if (i % 5 == 0) e["fid"] = std::to_string(i % 40);
        if (i % 11 == 0) e["type"] = TYPE_FRIEND;
        if (i % 13 == 0) e["name"] = "xxxxx";
        entries.push_back(e);
    }
    auto& built = game->person;
    built.buildCelebs(json::array({celeb("Earlier"), celeb("Records")}));
    built.buildCelebs(entries);

    TestWorld otherWorld;
    auto& one = otherWorld.boot(false).person;
    one.celebs.reserve(entries.size());  // as the build sizes its map
    for (const auto& e : entries) one.newPerson(e, TYPE_CELEB);
    otherWorld.game().lie.generateLiesLists();

    auto records = [](const quibbly::PersonMap& map) {
        std::vector<json> out;
        for (const auto& [id, p] : map) out.push_back(json{{"key", id}, {"record", quibbly::toJson(p)}});
        return out;
    };
    EXPECT_EQ(records(built.celebs), records(one.celebs));
    EXPECT_EQ(records(built.friends), records(one.friends));
    EXPECT_EQ(game->lie.celebLiesNotYetIdentified, otherWorld.game().lie.celebLiesNotYetIdentified);
    EXPECT_EQ(game->lie.friendLiesNotYetIdentified, otherWorld.game().lie.friendLiesNotYetIdentified);
    EXPECT_GT(built.celebs.size(), 150u);
    EXPECT_FALSE(built.friends.empty());
}

TEST_F(People, ARebuildKeepsNothingOfTheRecordsBefore) {
    auto& person = game->person;
    person.buildCelebs(json::array({
        json{{"name", "Ann"},
             {"fid", "1"},
             {"picurl", "https://pbs.twimg.com/a.jpg"},
             {"truths", {"a", "b", "c"}},
             {"lies", {"x", "y"}}},
        json{{"name", "Ben"}, {"fid", "2"}, {"truths", {"d"}}},
        json{{"name", "Cy"}, {"truths", {"e", "f"}}, {"lies", {"z"}}},
    }));
    person.buildFriends(json::array({json{{"name", "Dee"}, {"id", "d1"}}}),
                        json::array({json{{"UID", "d1"}, {"Truth", true}, {"Fact", "fact"}}}));
    person.buildCelebs(json::array({json{{"name", "Eve"}}, json{{"name", "Fay"}, {"truths", {"t"}}}}));
    person.buildFriends(json::array({json{{"name", "Gus"}, {"id", "g1"}}}), json::array());
    ASSERT_EQ(person.celebs.size(), 2u);
    const Person& eve = person.celebs.at("Eve");
    EXPECT_EQ(eve.type, TYPE_CELEB);
    EXPECT_FALSE(eve.fid());
    EXPECT_FALSE(eve.picurl());
    EXPECT_FALSE(eve.attribution());
    EXPECT_TRUE(eve.truths().empty());
    EXPECT_TRUE(eve.lies().empty());
    EXPECT_EQ(person.celebs.at("Fay").truths(), std::vector<std::string>{"t"});
    ASSERT_EQ(person.friends.size(), 1u);
    const Person& gus = person.friends.at("g1");
    EXPECT_EQ(gus.type, TYPE_FRIEND);
    EXPECT_TRUE(gus.truths().empty());
    EXPECT_EQ(gus.attribution(), "Facebook public profile picture");
    EXPECT_TRUE(game->lie.celebLiesNotYetIdentified.empty());
}

TEST_F(People, FriendsTakeTheirFactsByUid) {
    json friends = json::array({json{{"name", "Bob"}, {"id", "b1"}}, json{{"name", "Cy"}, {"id", "c1"}}});
    json facts = json::array({
        json{{"UID", "b1"}, {"Truth", true}, {"Fact", "T-a"}},
        json{{"UID", "b1"}, {"Truth", 1}, {"Fact", "one"}},
        json{{"UID", "b1"}, {"Truth", "true"}, {"Fact", "text"}},
        json{{"UID", "b1"}, {"Fact", "missing"}},
        json{{"UID", "zz"}, {"Truth", true}, {"Fact", "nobody"}},
        json{{"UID", 5}, {"Truth", true}, {"Fact", "bad uid"}},
        json{{"UID", "c1"}, {"Truth", true}, {"Fact", 3}},
        json("not a fact"),
    });
    game->person.buildFriends(friends, facts);
    const Person& bob = game->person.friends.at("b1");
    EXPECT_EQ(bob.type, TYPE_FRIEND);
    EXPECT_EQ(bob.truths(), std::vector<std::string>{"T-a"});
    EXPECT_EQ(bob.lies(), (std::vector<std::string>{"one", "text", "missing"}));
    EXPECT_TRUE(game->person.friends.at("c1").truths().empty());
}

TEST_F(People, EveryFriendEntryIsAFriendAndOnlyFriendsWithTwoTruthsAreAsked) {
    json friends = json::array({
        json{{"name", "Ann"}, {"id", "a1"}, {"type", 1}},    // names the celebrity type
        json{{"name", "Bea"}, {"id", "b1"}, {"type", "x"}},  // a type of the wrong kind
        json{{"name", ""}, {"id", "e1"}},                    // an empty name
        json{{"name", "Cy"}, {"id", "c1"}},                  // one truth only
    });
    json facts = json::array();
    for (const char* uid : {"a1", "b1", "e1"}) {
        facts.push_back(json{{"UID", uid}, {"Truth", true}, {"Fact", "t1"}});
        facts.push_back(json{{"UID", uid}, {"Truth", true}, {"Fact", "t2"}});
        facts.push_back(json{{"UID", uid}, {"Truth", false}, {"Fact", std::string("lie of ") + uid}});
    }
    facts.push_back(json{{"UID", "c1"}, {"Truth", true}, {"Fact", "only"}});
    facts.push_back(json{{"UID", "c1"}, {"Truth", false}, {"Fact", "lie of c1"}});
    game->person.buildFriends(friends, facts);
    EXPECT_TRUE(game->person.celebs.empty()) << "no friend is filed among the celebrities";
    ASSERT_EQ(game->person.friends.size(), 4u);
    for (const char* id : {"a1", "b1", "e1"}) {
        const Person& p = game->person.friends.at(id);
        EXPECT_EQ(p.type, TYPE_FRIEND) << id;
        EXPECT_EQ(p.truthCount(), 2u) << id;
    }
    EXPECT_EQ(game->person.friends.at("e1").name(), "");
    // Cy's lie cannot make a question: it is not offered, and every question drawn is whole.
    EXPECT_EQ(game->lie.friendLiesNotYetIdentified.size(), 3u);
    for (int i = 0; i < 10; ++i) {
        auto q = game->question.generateRandom(TYPE_FRIEND);
        ASSERT_TRUE(q);
        EXPECT_NE(q->personId, "c1");
        EXPECT_EQ(q->truths.size(), 2u);
    }
}

TEST_F(People, FirstLoadAsksTheServerThenTheCacheServesFor7200Seconds) {
    world.http().respond("/quibbly/master.jsp", 200, contentReply({celeb("Ann"), celeb("Ben")}).dump(), 300);
    loadCelebs();
    EXPECT_TRUE(world.find("Loading celebs..."));
    world.advance(400);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(game->person.celebs.size(), 2u);
    EXPECT_EQ(game->lie.celebLiesNotYetIdentified.size(), 2u);
    EXPECT_EQ(world.readSave("celebs.txt"), (json::array({celeb("Ann"), celeb("Ben")})));
    world.advance(300);
    EXPECT_FALSE(world.find("Loading celebs..."));

    // Within 7200 s: from the cache, without a toast or a request (this engine runs background
    // jobs at once, so the load has ended when it returns).
    world.http().respond("/quibbly/master.jsp", 200, contentReply({celeb("Cat")}).dump(), 300);
    world.advance(7199 * 1000);
    loadCelebs();
    EXPECT_EQ(callbacks, 2);
    EXPECT_FALSE(world.find("Loading celebs..."));
    EXPECT_EQ(contentRequests(), 1u);
    EXPECT_EQ(game->person.celebs.count("Ann"), 1u);

    // After 7200 s: the server again.
    world.advance(1000);
    loadCelebs();
    EXPECT_EQ(contentRequests(), 2u);
    world.advance(400);
    EXPECT_EQ(callbacks, 3);
    EXPECT_EQ(game->person.celebs.count("Cat"), 1u);
}

TEST(PeopleCache, AMissingEmptyDamagedOrUselessCacheSendsTheLoadToTheNetworkAgain) {
    const std::string ann = celeb("Ann").dump();
    // What "celebs.txt" holds after the first load: gone, edited outside the game (its digest
    // no longer matches), or saved whole but no list the game can play.
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"missing", std::nullopt},
        {"edited", ""},
        {"an empty list", "[]"},
        {"no one who makes a question", R"([{},{"name":"Solo","truths":["a","a"],"lies":["l"]},7])"},
        {"no JSON", "celebs"},
        {"a cut list", "[" + ann},
        {"a list with junk after it", "[" + ann + "] x"},
        {"a reply, not its list", contentReply({celeb("Ann")}).dump()},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        // The cache is read by a background job on the worker thread, as in the game.
        quibbly::testing::TestWorldOptions options;
        options.backgroundThread = true;
        TestWorld world(options);
        auto& game = world.boot(false);
        int callbacks = 0;
        world.http().respond("/quibbly/master.jsp", 200, contentReply({celeb("Ann")}).dump(), 10);
        game.person.loadCelebs("master", [&] { ++callbacks; });
        ASSERT_TRUE(framesUntil(world, [&] { return callbacks == 1; }));
        world.engine().finishBackgroundWork();
        if (!text) {
            std::filesystem::remove(world.documentsDir() + "/celebs.txt");
        } else if (text->empty()) {
            std::ofstream out(world.documentsDir() + "/celebs.txt", std::ios::app);
            out << " ";
        } else {
            kit::Saver(world.engine()).SaveText(*text, "celebs.txt");
        }
        world.http().respond("/quibbly/master.jsp", 200, contentReply({celeb("Ben")}).dump(), 10);
        game.person.loadCelebs("master", [&] { ++callbacks; });
        // Once the job has found nothing of use, the load goes to the server as a first one.
        ASSERT_TRUE(framesUntil(world, [&] { return world.requestsMatching("/quibbly/master.jsp").size() == 2; }));
        EXPECT_EQ(callbacks, 1);
        EXPECT_TRUE(world.find("Loading celebs..."));
        EXPECT_EQ(game.person.celebs.count("Ann"), 1u);
        ASSERT_TRUE(framesUntil(world, [&] { return callbacks == 2; }));
        EXPECT_EQ(game.person.celebs.size(), 1u);
        EXPECT_EQ(game.person.celebs.count("Ben"), 1u);
        world.advance(1000);
        EXPECT_EQ(callbacks, 2);
    }
}

TEST_F(People, WithoutNetworkOrCacheThePackagedFileIsUsed) {
    world.http().fail("/quibbly/master.jsp");
    loadCelebs();
    world.advance(300);
    EXPECT_EQ(callbacks, 1);
    EXPECT_GT(packagedCelebCount(), 10u);
    EXPECT_EQ(game->person.celebs.size(), packagedCelebCount());
    EXPECT_FALSE(world.find("Loading celebs..."));
    EXPECT_FALSE(world.readSave("celebs.txt"));  // only a server reply is cached
}

// A content reply may be far larger than any other (a million lies); the other requests keep
// the transport's cap.
TEST_F(People, TheContentRequestTakesRepliesUpToTheContentCap) {
    world.http().fail("/quibbly/master.jsp");
    loadCelebs();
    world.advance(50);
    const auto sent = world.requestsMatching("/quibbly/master.jsp");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].maxBodyBytes, quibbly::PersonStore::kMaxReplyBytes);
    EXPECT_GT(quibbly::PersonStore::kMaxReplyBytes, engine::kMaxReplyBytes);
    for (const auto& r : world.http().requests()) {
        if (r.url.find("/quibbly/master.jsp") == std::string::npos) {
            EXPECT_EQ(r.maxBodyBytes, engine::kMaxReplyBytes) << r.url;
        }
    }
}

TEST_F(People, NetworkErrorFallsBackToTheCache) {
    world.writeSave("celebs.txt", json::array({celeb("Cached")}));
    world.http().fail("/quibbly/master.jsp");
    loadCelebs();
    world.advance(50);
    ASSERT_EQ(game->person.celebs.size(), 1u);
    EXPECT_EQ(game->person.celebs.count("Cached"), 1u);
}

TEST_F(People, BadRepliesShowTheErrorToastAndFallBack) {
    for (const char* body : {"<html>", "[]", "{\"celebs\":{}}", "{\"other\":[]}", "\x80\x81"}) {
        SCOPED_TRACE(body);
        world.http().clearRules();
        world.http().respond("/quibbly/master.jsp", 200, body, 10);
        int before = callbacks;
        loadCelebs();
        world.advance(50);
        EXPECT_EQ(callbacks, before + 1);
        EXPECT_TRUE(world.find("File error for from server"));
        EXPECT_EQ(game->person.celebs.size(), packagedCelebCount());
        world.advance(3300);
        EXPECT_FALSE(world.find("File error for from server"));
    }
}

TEST_F(People, AReplyAfterTheTimeOutChangesNothing) {
    world.http().respond("/quibbly/master.jsp", 200, contentReply({celeb("Late")}).dump(), 6000);
    loadCelebs();
    world.advance(4990);
    EXPECT_EQ(callbacks, 0);
    world.advance(20);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(game->person.celebs.size(), packagedCelebCount());
    world.advance(2000);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(game->person.celebs.count("Late"), 0u);
    EXPECT_FALSE(world.readSave("celebs.txt"));
}

TEST_F(People, EntriesOfTheWrongShapeInAReplyAreSkipped) {
    json celebs = json::array({celeb("Good"), json{{"name", 5}}, json("x"), json{{"name", "T"}, {"lies", "nope"}},
                               json{{"name", "Nul"}, {"fid", nullptr}, {"truths", {"a", 2, nullptr, "b"}}}});
    world.http().respond("/quibbly/master.jsp", 200, json{{"celebs", celebs}}.dump(), 10);
    loadCelebs();
    world.advance(50);
    EXPECT_EQ(game->person.celebs.size(), 2u);
    EXPECT_EQ(game->person.celebs.at("Nul").truths(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(People, FriendsLoaderOutcomes) {
    auto& person = game->person;
    json good{{"status", 0},
              {"friends", {{{"name", "Bob"}, {"id", "b1"}}}},
              {"friend_facts", {{{"UID", "b1"}, {"Truth", true}, {"Fact", "t1"}}}}};
    world.http().respond("Games_QuibblyGetFacts", 200, good.dump(), 100);
    person.loadFriends([this] { ++callbacks; });
    EXPECT_TRUE(world.find("Loading friends' quizzes..."));
    world.advance(150);
    EXPECT_EQ(callbacks, 1);
    ASSERT_EQ(person.friends.size(), 1u);

    // A status other than 0: the toast, and the list as it was.
    world.http().respond("Games_QuibblyGetFacts", 200, R"({"status":1,"friends":[]})", 100);
    person.loadFriends([this] { ++callbacks; });
    world.advance(150);
    EXPECT_EQ(callbacks, 2);
    EXPECT_TRUE(world.find("File error from server master.jsp"));
    EXPECT_EQ(person.friends.size(), 1u);

    // No reply within 10000 ms: the list stays, a later reply is ignored.
    world.http().respond("Games_QuibblyGetFacts", 200, R"({"status":0,"friends":[]})", 12000);
    person.loadFriends([this] { ++callbacks; });
    world.advance(9990);
    EXPECT_EQ(callbacks, 2);
    world.advance(20);
    EXPECT_EQ(callbacks, 3);
    world.advance(3000);
    EXPECT_FALSE(world.find("Loading friends' quizzes..."));
    EXPECT_EQ(callbacks, 3);
    EXPECT_EQ(person.friends.size(), 1u);
}

TEST_F(People, ASecondLoadReplacesTheFirstWhoseContinuationNeverRuns) {
    int first = 0, second = 0;
    world.http().respond("/quibbly/master.jsp", 200, contentReply({celeb("Ann")}).dump(), 1000);
    game->person.loadCelebs("master", [&] { ++first; });
    world.advance(100);
    game->person.loadCelebs("master", [&] { ++second; });
    world.advance(6000);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

}  // namespace

// Content replies are decoded and built by a background job and swapped in on the game thread.
namespace background {

std::string packagedText() {
    std::ifstream in(std::string(QUIBBLY_ASSETS_DIR) + "/master.jsp");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Many people in the usual shape, with ids that come again, friends among them and entries
// that are skipped; written with spaces, as a server may send it.
std::string numbered(const char* prefix, int i) {
    std::string s = prefix;
    s += std::to_string(i);
    return s;
}

std::string generatedText() {
    json entries = json::array();
    for (int i = 0; i < 3000; ++i) {
        json e{{"name", numbered("Person ", i % 9 == 8 ? i / 2 : i)},
               {"truths", {numbered("t", i), "u"}},
               {"lies", {numbered("l", i), numbered("m", i % 3), "n"}}};
        if (i % 5 == 0) e["fid"] = std::to_string(i % 700);
        if (i % 97 == 0) e["type"] = TYPE_FRIEND;
        if (i % 13 == 0) e["name"] = "xxxxx";
        entries.push_back(e);
    }
    std::string text = json{{"other", {1, 2}}, {"celebs", entries}}.dump(1);
    // Entries no JSON library writes: a member named twice (the last one counts), numbers
    // of other forms, items of the wrong type.
    const std::string odd =
        R"({"name":"Twice","name":"Twice again","type":1.0,"fid":null,"truths":["a",1,"b",null],"lies":["x",[]]},)"
        R"({"name":"Other type","type":2e0,"id":"o1","truths":["c","d"],"lies":["y"]},)"
        R"({"name":"Bad type","type":true},{"name":"Bad list","lies":"no"},7,)";
    const size_t at = text.find('[', text.find("\"celebs\""));
    return text.insert(at + 1, odd);
}

std::vector<json> records(const quibbly::PersonMap& map) {
    std::vector<json> out;
    for (const auto& [id, p] : map) out.push_back(json{{"key", id}, {"record", quibbly::toJson(p)}});
    return out;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(PeopleInTheBackground, AReplyGivesTheListsAndCacheOfABuildOnTheGameThread) {
    for (const std::string& body : {packagedText(), generatedText()}) {
        SCOPED_TRACE(body.size());
        quibbly::testing::TestWorldOptions options;
        options.backgroundThread = true;
        TestWorld threaded(options);
        // Some of the lies are identified already.
        json entries = json::parse(body)["celebs"];
        json ids = json::array();
        for (size_t i = 0; i < entries.size(); i += 4) {
            const auto& e = entries[i];
            if (e.contains("lies") && !e["lies"].empty())
                ids.push_back(quibbly::LieCatalogue::generateId(
                    kit::StringExtensions::trim(e["name"].get<std::string>()), e["lies"][0].get<std::string>()));
        }
        const json lieFile{{"identifiedLies", ids}};
        threaded.writeSave("lie.txt", lieFile);
        auto& game = threaded.boot(false);
        ASSERT_FALSE(game.lie.savedData.identifiedLies.empty());
        threaded.http().respond("/quibbly/master.jsp", 200, body, 100);
        int callbacks = 0;
        game.person.loadCelebs("master", [&] { ++callbacks; });
        // The job runs in real time on the worker; frames go by on the virtual clock (well
        // inside the time-out) until its step has run.
        for (int i = 0; i < 200 && callbacks == 0; ++i) {
            threaded.advance(17);
            if (callbacks == 0) threaded.engine().background().drain();
        }
        ASSERT_EQ(callbacks, 1);
        threaded.engine().finishBackgroundWork();

        TestWorld direct;
        direct.writeSave("lie.txt", lieFile);
        auto& other = direct.boot(false);
        other.person.buildCelebs(entries);

        EXPECT_EQ(records(game.person.celebs), records(other.person.celebs));
        EXPECT_EQ(records(game.person.friends), records(other.person.friends));
        EXPECT_EQ(game.lie.celebLiesNotYetIdentified, other.lie.celebLiesNotYetIdentified);
        EXPECT_EQ(game.lie.friendLiesNotYetIdentified, other.lie.friendLiesNotYetIdentified);
        // The cache holds the list as it was sent, byte for byte, and loads as the list.
        auto span = quibbly::topLevelMemberSpan(body, "celebs");
        ASSERT_TRUE(span);
        EXPECT_EQ(fileText(threaded.documentsDir() + "/celebs.txt"), body.substr(span->first, span->second));
        EXPECT_EQ(threaded.readSave("celebs.txt"), entries);
        threaded.advance(500);  // the toast's fade
        EXPECT_FALSE(threaded.find("Loading celebs..."));

        // A second load within the cache's time reads "celebs.txt" instead, by a background
        // job, and saves nothing. When its continuation runs (once, in a later frame, with no
        // toast shown meanwhile) the lists are the reply's again, in the same order.
        const auto celebs = records(game.person.celebs);
        const auto friends = records(game.person.friends);
        const auto celebLies = game.lie.celebLiesNotYetIdentified.all();  // texts and ids
        const auto friendLies = game.lie.friendLiesNotYetIdentified.all();
        // Another list meanwhile (built on the game thread), so the cache's is seen coming.
        game.person.buildCelebs(json::array({celeb("Someone else")}));
        threaded.advance(1000);
        threaded.engine().finishBackgroundWork();
        const auto files = filesIn(threaded.documentsDir());
        std::vector<json> celebsAtCallback, friendsAtCallback;
        std::vector<quibbly::Lie> celebLiesAtCallback, friendLiesAtCallback;
        bool toast = false;
        game.person.loadCelebs("master", [&] {
            ++callbacks;
            celebsAtCallback = records(game.person.celebs);
            friendsAtCallback = records(game.person.friends);
            celebLiesAtCallback = game.lie.celebLiesNotYetIdentified.all();
            friendLiesAtCallback = game.lie.friendLiesNotYetIdentified.all();
        });
        ASSERT_TRUE(framesUntil(threaded, [&] {
            toast = toast || threaded.find("Loading celebs...");
            return callbacks == 2;
        }));
        threaded.advance(1000);
        threaded.engine().finishBackgroundWork();
        EXPECT_EQ(callbacks, 2);
        EXPECT_FALSE(toast);
        EXPECT_EQ(threaded.requestsMatching("/quibbly/master.jsp").size(), 1u);
        EXPECT_EQ(celebsAtCallback, celebs);
        EXPECT_EQ(friendsAtCallback, friends);
        EXPECT_EQ(celebLiesAtCallback, celebLies);
        EXPECT_EQ(friendLiesAtCallback, friendLies);
        EXPECT_EQ(records(game.person.celebs), celebs);
        EXPECT_EQ(filesIn(threaded.documentsDir()), files);

        // The fallback reads the same file alike (off the game thread).
        threaded.http().fail("/quibbly/master.jsp");
        threaded.advance(quibbly::ContentCache::kCacheSeconds * 1000);
        game.person.loadCelebs("master", [&] { ++callbacks; });
        for (int i = 0; i < 200 && callbacks == 2; ++i) {
            threaded.advance(17);
            if (callbacks == 2) threaded.engine().background().drain();
        }
        ASSERT_EQ(callbacks, 3);
        EXPECT_EQ(threaded.requestsMatching("/quibbly/master.jsp").size(), 2u);
        EXPECT_EQ(records(game.person.celebs), celebs);
        EXPECT_EQ(game.lie.celebLiesNotYetIdentified.all(), celebLies);
    }
}

// The continuation of a network load may start the next load at once: the cache job then
// queues behind the save of the list just received and reads that list.
TEST(PeopleInTheBackground, ACacheLoadReadsTheListLastSaved) {
    quibbly::testing::TestWorldOptions options;
    options.backgroundThread = true;
    TestWorld world(options);
    auto& game = world.boot(false);
    world.http().respond("/quibbly/master.jsp", 200, contentReply({celeb("Ann")}).dump(), 10);
    int callbacks = 0;
    game.person.loadCelebs("master", [&] { ++callbacks; });
    ASSERT_TRUE(framesUntil(world, [&] { return callbacks == 1; }));

    // Past the cache's time: the server again, with a new list.
    world.advance(quibbly::ContentCache::kCacheSeconds * 1000);
    world.http().respond("/quibbly/master.jsp", 200, contentReply({celeb("Ben"), celeb("Cat")}).dump(), 10);
    game.person.loadCelebs("master", [&] {
        ++callbacks;
        game.person.loadCelebs("master", [&] { ++callbacks; });
    });
    ASSERT_TRUE(framesUntil(world, [&] { return callbacks == 3; }));
    EXPECT_EQ(world.requestsMatching("/quibbly/master.jsp").size(), 2u);
    EXPECT_EQ(game.person.celebs.size(), 2u);
    EXPECT_EQ(game.person.celebs.count("Ben"), 1u);
    EXPECT_EQ(game.person.celebs.count("Cat"), 1u);
}

// Only one load is under way at a time: one begun while the cache is read replaces it, and the
// cache's list is not swapped in after it.
TEST(PeopleInTheBackground, ALoadBegunWhileTheCacheIsReadReplacesThatLoad) {
    quibbly::testing::TestWorldOptions options;
    options.backgroundThread = true;
    TestWorld world(options);
    auto& game = world.boot(false);
    world.http().respond("/quibbly/master.jsp", 200, contentReply({celeb("Ann")}).dump(), 10);
    int celebLoads = 0, friendLoads = 0;
    game.person.loadCelebs("master", [&] { ++celebLoads; });
    ASSERT_TRUE(framesUntil(world, [&] { return celebLoads == 1; }));
    world.engine().finishBackgroundWork();

    json friendsReply{{"status", 0},
                      {"friends", {{{"name", "Bob"}, {"id", "b1"}}}},
                      {"friend_facts", {{{"UID", "b1"}, {"Truth", false}, {"Fact", "f1"}}}}};
    world.http().respond("Games_QuibblyGetFacts", 200, friendsReply.dump(), 100);
    kit::Saver(world.engine()).SaveText("[" + celeb("Zed").dump() + "]", "celebs.txt");
    world.engine().background().holdResults(true);
    game.person.loadCelebs("master", [&] { ++celebLoads; });
    bool friendsThere = false;
    game.person.loadFriends([&] {
        ++friendLoads;
        friendsThere = game.person.friends.count("b1") == 1;
    });
    world.engine().background().drain();  // the cache's list is built, and waits
    world.engine().background().holdResults(false);
    ASSERT_TRUE(framesUntil(world, [&] { return friendLoads == 1; }));
    world.advance(1000);
    world.engine().finishBackgroundWork();
    EXPECT_EQ(celebLoads, 1);
    EXPECT_EQ(friendLoads, 1);
    EXPECT_TRUE(friendsThere);
    EXPECT_EQ(game.person.celebs.count("Ann"), 1u);
    EXPECT_EQ(game.person.celebs.count("Zed"), 0u);
}

// A load from the cache still under way when the game is suspended (which puts every record on
// disk at once) or ends: no crash, the continuation runs at most once, and every file is as
// the last save left it.
TEST(PeopleInTheBackground, ACacheLoadUnderWayAtSuspendOrQuitLosesNothing) {
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit" : "suspend");
        quibbly::testing::TestWorldOptions options;
        options.backgroundThread = true;
        TestWorld world(options);
        world.http().respond("/quibbly/master.jsp", 200, generatedText(), 10);
        auto& game = world.boot();  // start-up listens for the suspension
        world.advance(6000);
        int callbacks = 0;
        game.person.loadCelebs("master", [&] { ++callbacks; });
        ASSERT_TRUE(framesUntil(world, [&] { return callbacks == 1; }));
        world.engine().finishBackgroundWork();
        const auto celebs = records(game.person.celebs);
        const std::string cache = fileText(world.documentsDir() + "/celebs.txt");
        const int64_t lives = game.heart_display.getLives();

        game.person.loadCelebs("master", [&] { ++callbacks; });
        game.heart_display.addLives(1, nullptr, false);  // a save queued behind the cache job
        if (!quit) {
            // Suspending waits for the background work, the load's included, which then ends.
            world.engine().injectSystem("applicationSuspend");
            EXPECT_EQ(callbacks, 2);
            EXPECT_EQ(records(game.person.celebs), celebs);
            world.engine().injectSystem("applicationResume");
            world.advance(1000);
            EXPECT_EQ(world.requestsMatching("/quibbly/master.jsp").size(), 1u);
        }
        world.restart(60, false);  // when quitting, the load is still under way
        world.http().fail("/quibbly/master.jsp");
        EXPECT_EQ(callbacks, quit ? 1 : 2);
        EXPECT_EQ(fileText(world.documentsDir() + "/celebs.txt"), cache);
        auto& again = world.boot();
        world.advance(6000);
        EXPECT_EQ(again.heart_display.getLives(), lives + 1);
        // A new run asks the server first; with no answer the fallback serves the same cache.
        again.person.loadCelebs("master", [&] { ++callbacks; });
        ASSERT_TRUE(framesUntil(world, [&] { return callbacks == (quit ? 2 : 3); }));
        EXPECT_EQ(records(again.person.celebs), celebs);
    }
}

TEST(PeopleInTheBackground, AReplyWhoseBuildEndsAfterTheTimeOutIsNotApplied) {
    TestWorld world;
    auto& game = world.boot(false);
    world.http().respond("/quibbly/master.jsp", 200, contentReply({celeb("Late")}).dump(), 100);
    int callbacks = 0;
    world.engine().background().holdResults(true);
    game.person.loadCelebs("master", [&] { ++callbacks; });
    world.advance(200);  // the reply has come; its build waits to be swapped in
    EXPECT_EQ(callbacks, 0);
    world.advance(5000);  // the time-out: the fallback is built, and waits too
    EXPECT_EQ(callbacks, 0);
    world.engine().background().holdResults(false);
    world.advance(20);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(game.person.celebs.count("Late"), 0u);
    EXPECT_EQ(game.person.celebs.size(), packagedCelebCount());
    EXPECT_FALSE(world.readSave("celebs.txt"));
    world.advance(500);  // the toast's fade
    EXPECT_FALSE(world.find("Loading celebs..."));
    world.advance(10000);
    EXPECT_EQ(callbacks, 1);
}

TEST(PeopleInTheBackground, MemberSpansOfValidTexts) {
    struct Case {
        std::string text;
        std::string key;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {R"({"celebs":[1,2]})", "celebs", "[1,2]"},
        {R"( { "a" : "x]\"}" , "celebs" : [ {"b":"]"} ] } )", "celebs", R"([ {"b":"]"} ])"},
        {R"({"celebs":[1],"celebs":[2,3]})", "celebs", "[2,3]"},
        {R"({"cel\u0065bs":{"x":[true,null]}})", "celebs", R"({"x":[true,null]})"},
        {R"({"n":-1.5e3,"celebs":false})", "celebs", "false"},
        {R"({"other":[]})", "celebs", std::nullopt},
        {R"([{"celebs":[]}])", "celebs", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(engine::parseJson(c.text));
        auto span = quibbly::topLevelMemberSpan(c.text, c.key);
        ASSERT_EQ(span.has_value(), c.value.has_value());
        if (span) {
            EXPECT_EQ(c.text.substr(span->first, span->second), *c.value);
        }
    }
}

}  // namespace background

namespace {

// Over the real transport: a content reply larger than the content cap is refused by its
// announced length, before its body is taken (a body taken and read would be a file error, as it
// is no JSON), the load falls back to the packaged content and ends, and the next load takes the
// server's list.
TEST(PeopleOverHttp, AContentReplyOverTheCapIsRefusedAndTheGameGoesOn) {
    for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(v);
    testing_http::LocalHttpServer server;
    ASSERT_TRUE(server.ok());
    server.setLongReply("/quibbly/master.jsp", quibbly::PersonStore::kMaxReplyBytes + 1);
    const std::string docs =
        (std::filesystem::temp_directory_path() / ("quibbly-content-cap-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(docs);
    {
        engine::EngineSetup s;
        s.clock = std::make_unique<engine::VirtualClock>(1767225600);
        s.backend = engine::makeHeadlessBackend(640, 960, {});
        s.http = engine::makeCurlHttp();
        s.documentsDir = docs;
        s.resourcesDir = QUIBBLY_ASSETS_DIR;
        const std::string host = "127.0.0.1:" + std::to_string(server.port());
        s.config = json{{"commandServer", host}, {"contentServer", host}};
        engine::deviceByName("desktop", s.device);
        s.renderEveryFrame = false;
        s.quietConsole = true;
        engine::Engine eng(std::move(s));
        quibbly::Game game(eng, quibbly::PlatformServices{});
        int callbacks = 0;
        bool fileError = false;
        auto loadUntilDone = [&] {
            const int before = callbacks;
            game.person.loadCelebs("master", [&] { ++callbacks; });
            // Frames of 1 ms, each after the network and the background jobs have had their
            // real time: the load's time-out (5000 ms) never comes first.
            for (int i = 0; i < 2000 && callbacks == before; ++i) {
                eng.rawHttp().waitForActivity(10);
                eng.finishBackgroundWork();
                eng.advance(1);
                const auto& text = game.toast.currentText();
                fileError = fileError || (text && text->text() == "File error for from server");
            }
        };
        loadUntilDone();
        EXPECT_EQ(callbacks, 1);
        EXPECT_FALSE(fileError);
        EXPECT_EQ(game.person.celebs.size(), packagedCelebCount());
        EXPECT_FALSE(kit::Saver(eng).Load("celebs.txt"));
        EXPECT_EQ(eng.rawHttp().pendingCount(), 0u);

        server.setReply("/quibbly/master.jsp", contentReply({celeb("Ann"), celeb("Ben")}).dump());
        loadUntilDone();
        EXPECT_EQ(callbacks, 2);
        EXPECT_EQ(game.person.celebs.size(), 2u);
        EXPECT_EQ(game.person.celebs.count("Ann"), 1u);
        EXPECT_TRUE(kit::Saver(eng).Load("celebs.txt"));
    }
    std::filesystem::remove_all(docs);
}

}  // namespace
