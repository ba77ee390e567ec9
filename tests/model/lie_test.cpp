// The lie catalogue: fact-hash ids, the not-yet-identified lists, removal from the unordered
// list, identification with its score and achievements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "engine/json_util.h"
#include "kit/fact_hash.h"
#include "kit/string_extensions.h"
#include "test_world.h"

using nlohmann::json;
using quibbly::Lie;
using quibbly::LieCatalogue;
using quibbly::LieList;
using quibbly::TYPE_CELEB;
using quibbly::TYPE_FRIEND;
using quibbly::testing::TestWorld;
using quibbly::testing::TestWorldOptions;

namespace {

// Only the joined string counts, so the border between name and text leaves no trace: "" with
// "abc" and "a" with "bc" share an id. These ids are kept in saves, so a change to the hash or its
// text form would make lies already identified turn up as new.
TEST(FactHash, IdsAreTheHashOfNameAndTextTogether) {
    EXPECT_EQ(LieCatalogue::generateId("", "abc"), "638.55618134518");
    EXPECT_EQ(LieCatalogue::generateId("a", "bc"), "638.55618134518");
    EXPECT_EQ(LieCatalogue::generateId("", ""), "0");
    EXPECT_EQ(LieCatalogue::generateId("A", ""), "65");
    // The same value as the string extension, also for long and non-ASCII texts.
    const std::string longText(5000, 'z');
    // The last text is built with an explicit length of 3; without it the string would end at its
    // zero byte.
    for (const std::string& text : {std::string("Ülrich said \"hi\"\n"), longText, std::string("\xff\x00\x01", 3)}) {
        EXPECT_EQ(LieCatalogue::generateId("Name", text), kit::StringExtensions::getQuarnHash("Name" + text));
    }
}

TEST(FactHash, TextIsPrintfsFourteenSignificantDigits) {
    // The reference for each comparison. With 14 digits, 12345678901234.5 becomes 12345678901234
    // and 12345678901235.5 becomes 12345678901236, both ties going to the even digit.
    // 99999999999999.5 rounds up to 1e14 and is then written as 1e+14, because %g changes to the
    // exponent form once the exponent reaches the precision.
    auto printf14 = [](double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.14g", v);
        return std::string(buf);
    };
    // Ties at the fourteenth digit round to even; a sum that rounds up to 1e14 changes form;
    // numbers around powers of ten; numbers outside the sums' range.
    const double table[] = {1.0,
                            1.5,
                            9.99999999999995,
                            12345678901234.5,
                            12345678901235.5,
                            1234567890123.25,
                            1234567890123.75,
                            99999999999999.5,
                            99999999999999.4,
                            99999999999999.0,
                            1e13,
                            std::nextafter(1e13, 0.0),
                            std::nextafter(1e13, 1e14),
                            std::nextafter(1e14, 0.0),
                            1e14,
                            4503599627370495.5,
                            638.55618134518,
                            0.0,
                            0.1,
                            0.000123456789,
                            std::nextafter(1.0, 0.0),
                            1e300};
    for (double v : table) EXPECT_EQ(kit::FactHash::text(v), printf14(v)) << v;
    // The fixed seed repeats the same numbers on each run, so a mismatch can be reproduced.
    std::mt19937_64 rng(20261223);
    std::uniform_real_distribution<double> exponent(-5.0, 16.0);
    for (int i = 0; i < 200000; ++i) {
        // Half spread over the orders of magnitude, half any bit pattern in [1, 2^47).
        double v = i % 2 == 0 ? std::pow(10.0, exponent(rng))
                              : std::ldexp(1.0 + static_cast<double>(rng() >> 12) / 4503599627370496.0,
                                           static_cast<int>(rng() % 47));
        // ASSERT stops at the first mismatch; a broken conversion could otherwise print many
        // thousands of failures.
        ASSERT_EQ(kit::FactHash::text(v), printf14(v)) << v;
    }
}

// Each test gets a new world and a game booted in SetUp. celebs() rebuilds the celebrity list from
// the given entries, while ids already marked as identified stay remembered, so calling it again
// shows what a later content reply would bring back.
struct Catalogue : ::testing::Test {
    TestWorld world;
    quibbly::Game* game = nullptr;
    void SetUp() override { game = &world.boot(false); }
    void celebs(const json& entries) { game->person.buildCelebs(entries); }
    // This is the live list and not a copy. Marking, removing and rebuilding change it, so tests
    // that need an earlier state copy the entries first.
    LieList& list() { return game->lie.celebLiesNotYetIdentified; }
    // An entry's index is its position counted from 1. Removal uses it as a first place to look,
    // so it must be right again after each change of the list.
    void expectIndexesMatchPositions() {
        for (size_t i = 0; i < list().size(); ++i) EXPECT_EQ(list()[i].index, static_cast<int>(i) + 1);
    }
};

// A person needs two different truths to make a question. One has a single truth, Same has three
// equal ones and None has none, so only Ann's two lies are listed.
TEST_F(Catalogue, ListsHoldUnidentifiedLiesOfPeopleWhoCanMakeAQuestion) {
    celebs(json::array({
        json{{"name", "Ann"}, {"truths", {"t1", "t2"}}, {"lies", {"l1", "l2"}}},
        json{{"name", "One"}, {"truths", {"only"}}, {"lies", {"x"}}},
        json{{"name", "Same"}, {"truths", {"t", "t", "t"}}, {"lies", {"y"}}},
        json{{"name", "None"}, {"lies", {"z"}}},
    }));
    ASSERT_EQ(list().size(), 2u);
    expectIndexesMatchPositions();
    for (const auto& l : list()) {
        EXPECT_EQ(l.personId, "Ann");
        EXPECT_EQ(l.type, TYPE_CELEB);
        EXPECT_EQ(l.id, LieCatalogue::generateId("Ann", l.lieText));
    }
    game->lie.markAsIdentified(list()[0]);
    // Three lies come in, but the one just marked is left out by its id, so the rebuilt list holds
    // two.
    celebs(json::array({json{{"name", "Ann"}, {"truths", {"t1", "t2"}}, {"lies", {"l1", "l2", "new"}}}}));
    EXPECT_EQ(list().size(), 2u);
}

TEST_F(Catalogue, EachLieHasTheIdOfItsOwnTextWhateverTheNumberAndLengthOfTheLies) {
    // Lies of many lengths (empty, one byte, past the precomputed weights) in numbers that
    // do not fill whole groups, for short and long names; identified ones drop out in place.
    const std::string longName(4090, 'n');
    json entries = json::array();
    std::vector<std::pair<std::string, std::string>> expected;  // (name, text) in list order
    for (const std::string& name : {std::string("Ann"), longName}) {
        for (size_t count : {1u, 7u, 8u, 9u, 17u}) {
            std::vector<std::string> lies;
            for (size_t i = 0; i < count; ++i) {
                std::string text = std::to_string(count) + "/" + std::to_string(i);
                // These texts run past the precomputed weights by themselves. With the long name
                // even a short text starts at byte 4090 of the hashed string, so the limit is met
                // from both sides.
                if (i % 4 == 1) text += std::string(4100 + i, static_cast<char>('a' + i));
                // The letter depends on i alone, so people of the same name share such lies: i = 2
                // gives "C" for the counts 7, 8, 9 and 17. Their ids are equal too, which the
                // second half of the test has to allow for.
                if (i % 5 == 2) text = std::string(1, static_cast<char>('A' + i));
                lies.push_back(text);
            }
            // An empty lie is hashed as the name alone.
            if (count == 9) lies[4].clear();
            // The two names are used five times each, so the fid keeps the people apart: Ann1 to
            // Ann17 and nnn1 to nnn17, ten keys in all.
            const std::string id = name.substr(0, 3) + std::to_string(count);
            entries.push_back(json{{"name", name}, {"fid", id}, {"truths", {"t1", "t2"}}, {"lies", lies}});
        }
    }
    celebs(entries);
    std::map<std::string, std::vector<std::string>> byPerson;
    for (const auto& l : list().all()) {
        const auto& p = game->person.celebs.at(l.personId);
        EXPECT_EQ(l.id, LieCatalogue::generateId(p.name(), l.lieText));
        EXPECT_EQ(l.id, kit::StringExtensions::getQuarnHash(std::string(p.name()) + l.lieText));
        byPerson[l.personId].push_back(l.lieText);
    }
    ASSERT_EQ(byPerson.size(), 10u);
    for (const auto& [id, texts] : byPerson) EXPECT_EQ(texts, game->person.celebs.at(id).lies()) << id;

    // Every third lie identified (and the lies of other people with the same name and text,
    // as they share its id): the others keep their order.
    std::vector<Lie> all = list().all();
    std::set<std::string> identified;
    for (size_t i = 0; i < all.size(); i += 3) {
        game->lie.markAsIdentified(all[i]);
        identified.insert(all[i].id);
    }
    // Filtered by id and not by position, since marking one lie also identifies the others that
    // share its id.
    std::vector<Lie> kept;
    for (const auto& l : all)
        if (!identified.count(l.id)) kept.push_back(l);
    // Makes sure that something was dropped; with nothing identified the comparison below would
    // prove little.
    ASSERT_LT(kept.size(), all.size());
    // The rebuild is needed before comparing order. Removal fills gaps with the last entry,
    // whereas a rebuild goes through the content in sequence and skips the identified ids.
    celebs(entries);
    ASSERT_EQ(list().size(), kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(list()[i].id, kept[i].id);
        EXPECT_EQ(list()[i].lieText, kept[i].lieText);
    }
    expectIndexesMatchPositions();
}

// Marking takes out a single entry, so the twin stays listed for now. The next rebuild tests ids,
// which match for both, and the list becomes empty.
TEST_F(Catalogue, TheSameNameAndTextMakeOneIdListedTwiceUntilIdentified) {
    json ann = json{{"name", "Ann"}, {"truths", {"t1", "t2"}}, {"lies", {"same", "same"}}};
    celebs(json::array({ann}));
    ASSERT_EQ(list().size(), 2u);
    EXPECT_EQ(list()[0].id, list()[1].id);
    game->lie.markAsIdentified(list()[0]);
    EXPECT_EQ(list().size(), 1u);
    celebs(json::array({ann}));
    EXPECT_TRUE(list().empty());
}

// The social id is the key that leads back to the person, while the lie's id is hashed from the
// name. A friend and a celebrity with the same name and lie would therefore share an id.
TEST_F(Catalogue, FriendsIdsUseTheNameNotTheSocialId) {
    game->person.buildFriends(
        json::array({json{{"name", "Bob"}, {"id", "55"}, {"truths", {"a", "b"}}, {"lies", {"l"}}}}), json::array());
    ASSERT_EQ(game->lie.friendLiesNotYetIdentified.size(), 1u);
    const Lie& l = game->lie.friendLiesNotYetIdentified[0];
    EXPECT_EQ(l.personId, "55");
    EXPECT_EQ(l.id, LieCatalogue::generateId("Bob", "l"));
}

TEST_F(Catalogue, RemovalMovesTheLastEntryIntoThePlace) {
    celebs(json::array({json{{"name", "A"}, {"truths", {"t1", "t2"}}, {"lies", {"1", "2", "3", "4", "5"}}}}));
    ASSERT_EQ(list().size(), 5u);
    std::string fifth = list()[4].id, first = list()[0].id;
    // Removing the second of 1, 2, 3, 4, 5 gives 1, 5, 3, 4. Nothing else shifts, but the moved
    // entry must take over index 2, or a later removal would look for it at position 5.
    game->lie.removeFromList(list()[1]);
    ASSERT_EQ(list().size(), 4u);
    EXPECT_EQ(list()[1].id, fifth);
    EXPECT_EQ(list()[1].index, 2);
    EXPECT_EQ(list()[0].id, first);
    expectIndexesMatchPositions();

    // The final entry is just dropped; so is the only entry.
    game->lie.removeFromList(list().back());
    EXPECT_EQ(list().size(), 3u);
    celebs(json::array({json{{"name", "B"}, {"truths", {"t1", "t2"}}, {"lies", {"only"}}}}));
    game->lie.removeFromList(list()[0]);
    EXPECT_TRUE(list().empty());
}

TEST_F(Catalogue, AStaleLieIsFoundByIdAndAnUnlistedOneChangesNothing) {
    celebs(json::array({json{{"name", "A"}, {"truths", {"t1", "t2"}}, {"lies", {"1", "2", "3"}}}}));
    // A copy of the third entry. With its index set to 1 it points at lie "1", so the id at that
    // position must be compared before anything is removed.
    Lie stale = list()[2];
    stale.index = 1;  // from an older rebuild: position 1 now holds another lie
    game->lie.markAsIdentified(stale);
    ASSERT_EQ(list().size(), 2u);
    for (const auto& l : list()) EXPECT_NE(l.id, stale.id);
    expectIndexesMatchPositions();

    std::vector<Lie> before = list().all();
    // The index 1 is a real position, but no entry has this id. Removing by index alone would lose
    // a lie that was not identified.
    Lie gone{"never listed", "A", TYPE_CELEB, "1.25", 1};
    game->lie.markAsIdentified(gone);
    EXPECT_EQ(list().all(), before);
    Lie pastTheEnd = before[0];
    pastTheEnd.id = "9.5";
    // The list has two entries, so the index must be checked against the size before it is used to
    // read one.
    pastTheEnd.index = 99;
    game->lie.removeFromList(pastTheEnd);
    EXPECT_EQ(list().all(), before);
}

TEST_F(Catalogue, MarkingSavesCountsAndSurvivesARestart) {
    celebs(json::array({json{{"name", "A"}, {"truths", {"t1", "t2"}}, {"lies", {"1", "2"}}}}));
    game->person.buildFriends(json::array({json{{"name", "F"}, {"id", "f"}, {"truths", {"a", "b"}}, {"lies", {"x"}}}}),
                              json::array());
    // Copies again: marking takes the entries out of the lists, and their ids are still needed for
    // the comparisons below.
    Lie c = list()[0], f = game->lie.friendLiesNotYetIdentified[0];
    game->lie.markAsIdentified(c);
    game->lie.markAsIdentified(f);
    auto saved = world.readSave("lie.txt");
    ASSERT_TRUE(saved);
    // Both kinds go into one array in the order they were marked; only the counters keep them
    // apart.
    EXPECT_EQ((*saved)["identifiedLies"], json::array({c.id, f.id}));
    EXPECT_EQ((*saved)["numberCelebLiesIdentified"], 1);
    EXPECT_EQ((*saved)["numberFriendLiesIdentified"], 1);

    world.restart(10, false);
    // From here the test uses the reference returned by the second boot, because the fixture's
    // game was set by the first.
    auto& again = world.boot(false);
    again.person.buildCelebs(json::array({json{{"name", "A"}, {"truths", {"t1", "t2"}}, {"lies", {"1", "2"}}}}));
    ASSERT_EQ(again.lie.celebLiesNotYetIdentified.size(), 1u);
    EXPECT_NE(again.lie.celebLiesNotYetIdentified[0].id, c.id);
}

TEST_F(Catalogue, RandomDrawCoversTheListAndGivesNothingWhenEmpty) {
    EXPECT_FALSE(game->lie.getRandomLieToPlay(TYPE_CELEB));
    EXPECT_FALSE(game->lie.getRandomLieToPlay(3));
    celebs(json::array({json{{"name", "A"}, {"truths", {"t1", "t2"}}, {"lies", {"1", "2", "3"}}}}));
    std::set<std::string> seen;
    // A draw does not take the lie out, or the list would run dry after three. If each draw is
    // even, the chance that 200 of them miss one of the three lies is about 2 in 10^35.
    for (int i = 0; i < 200; ++i) seen.insert(game->lie.getRandomLieToPlay(TYPE_CELEB)->lieText);
    EXPECT_EQ(seen, (std::set<std::string>{"1", "2", "3"}));
}

TEST(Identification, ScoreAndAchievementsGoToTheGameNetwork) {
    TestWorldOptions o;
    o.device = "ios";
    TestWorld world(o);
    // The reply must be in place before the boot that asks for the settings, since the leaderboard
    // id comes from it. The 100 ms afterwards leave time for the reply and the login.
    world.http().respond("Games_GetSettings2", 200, R"({"gc_ios_leaderboard_id":"board"})", 10);
    auto& game = world.boot();
    world.advance(100);
    ASSERT_TRUE(game.gamenetwork_utils.loggedIntoGN);
    std::vector<std::string> lies;
    for (int i = 0; i < 7; ++i) lies.push_back("lie " + std::to_string(i));
    game.person.buildCelebs(json::array({json{{"name", "A"}, {"truths", {"t1", "t2"}}, {"lies", lies}}}));
    // Entry 0 is a different lie each time, as removal puts the last entry into its place.
    for (int i = 0; i < 7; ++i) game.lie.markAsIdentified(game.lie.celebLiesNotYetIdentified[0]);
    ASSERT_FALSE(world.gameNetwork->scores.empty());
    EXPECT_EQ(world.gameNetwork->scores.back().leaderboardId, "board");
    EXPECT_EQ(world.gameNetwork->scores.back().score, 7);
    // The last five reports are those of the seventh lie.
    const auto& a = world.gameNetwork->achievements;
    std::map<std::string, double> last;
    // Later reports overwrite earlier ones, so each id ends with its newest percentage. Seven lies
    // are 3.5 % of 200 and 1.4 % of 500; the expected 4 and 2 show that fractions are rounded up,
    // not to the nearest number.
    for (const auto& x : a) last[x.id] = x.percent;
    EXPECT_EQ(last["quibbly_correct_10"], 70);
    EXPECT_EQ(last["quibbly_correct_50"], 14);
    EXPECT_EQ(last["quibbly_correct_100"], 7);
    EXPECT_EQ(last["quibbly_correct_200"], 4);
    EXPECT_EQ(last["quibbly_correct_500"], 2);
}

TEST(LieSave, TheSavedTextIsTheRecordsJsonFormAsItGrows) {
    // Ids from an older save may be any text; the kept text must escape them as a whole
    // encoding of the record would.
    TestWorld world;
    world.writeSave("lie.txt", json{{"identifiedLies", {"a\"b", "\xC3\xBC\n", "\xff", "12.5"}},
                                    {"numberCelebLiesIdentified", 4},
                                    {"numberFriendLiesIdentified", 0}});
    quibbly::Game& game = world.boot(false);
    game.person.buildCelebs(json::array({json{{"name", "A"}, {"truths", {"t1", "t2"}}, {"lies", {"1", "2", "3"}}}}));
    // Reads the raw bytes, in binary mode so that no line ending is converted. readSave compares
    // parsed values and would not notice a difference in escaping or spacing.
    auto onDisk = [&] {
        std::ifstream in(world.testEngine().documentsDir() + "/lie.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Each round adds one id to the text kept from the round before, and the result must equal a
    // fresh encoding of the whole record. A misplaced comma or bracket would show by the second
    // round at the latest.
    for (int round = 0; round < 3; ++round) {
        game.lie.markAsIdentified(game.lie.celebLiesNotYetIdentified[0]);
        json record{{"identifiedLies", game.lie.savedData.identifiedLies},
                    {"numberCelebLiesIdentified", game.lie.savedData.numberCelebLiesIdentified},
                    {"numberFriendLiesIdentified", game.lie.savedData.numberFriendLiesIdentified}};
        EXPECT_EQ(onDisk(), engine::toJson(record)) << "round " << round;
        EXPECT_EQ(world.readSave("lie.txt"), record) << "round " << round;
    }
    // A list that was replaced, not grown, is written out whole again.
    game.lie.savedData.identifiedLies = {"x"};
    game.person.buildCelebs(json::array({json{{"name", "A"}, {"truths", {"t1", "t2"}}, {"lies", {"4"}}}}));
    // A copy, because its id is compared after marking has removed it from the list.
    const Lie fourth = game.lie.celebLiesNotYetIdentified.at(0);
    game.lie.markAsIdentified(fourth);
    EXPECT_EQ((*world.readSave("lie.txt"))["identifiedLies"], json::array({"x", fourth.id}));
}

}  // namespace
