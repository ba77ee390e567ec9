// The current question: drawing, saving across restarts, answering, and result reports.
#include <gtest/gtest.h>

#include <set>

#include "test_world.h"

using nlohmann::json;
using quibbly::Question;
using quibbly::TYPE_CELEB;
using quibbly::TYPE_FRIEND;
using quibbly::testing::TestWorld;

namespace {

// Follows the current question through its life: drawn from the built content, mirrored in
// question.txt, counted while answered wrongly, cleared by a correct answer, and reported to the
// server. The fixture boots a world whose only celebrity, Ann, has three truths and two lies, so
// draws can be checked against a tiny known set. Tests that need their own save files or signed-in
// state make a separate TestWorld and write its saves before booting it.
struct Questions : ::testing::Test {
    TestWorld world;
    quibbly::Game* game = nullptr;
    void SetUp() override {
        game = &world.boot(false);
        game->person.buildCelebs(
            json::array({json{{"name", "Ann"}, {"truths", {"A", "B", "C"}}, {"lies", {"L1", "L2"}}}}));
    }
};

TEST_F(Questions, ADrawHoldsTwoDifferentTruthsAndALiePosition) {
    // One random draw proves little, so a hundred are collected and the sets compared at the end.
    // If three values are equally likely, the chance that one is absent from 100 draws is below 3
    // x (2/3)^100, practically zero.
    std::set<int> answers;
    std::set<std::string> truthsSeen;
    for (int i = 0; i < 100; ++i) {
        auto q = game->question.generateRandom(TYPE_CELEB);
        ASSERT_TRUE(q);
        EXPECT_EQ(q->personId, "Ann");
        EXPECT_EQ(q->type, TYPE_CELEB);
        ASSERT_EQ(q->truths.size(), 2u);
        EXPECT_NE(q->truths[0], q->truths[1]);
        for (const auto& t : q->truths) truthsSeen.insert(t);
        EXPECT_TRUE(q->lie.lieText == "L1" || q->lie.lieText == "L2");
        EXPECT_EQ(q->numTimesGuessedWrong, 0);
        answers.insert(q->answer);
    }
    EXPECT_EQ(answers, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(truthsSeen, (std::set<std::string>{"A", "B", "C"}));
}

TEST_F(Questions, NoLieLeftGivesNoQuestionAndAnEmptyFile) {
    EXPECT_FALSE(game->question.generateRandom(TYPE_FRIEND));
    EXPECT_FALSE(game->question.savedData.currentQuestion);
    EXPECT_EQ(world.readSave("question.txt"), json::object());
}

TEST_F(Questions, WrongAnswersCountThenACorrectOneEndsTheQuestion) {
    auto q = *game->question.generateRandom(TYPE_CELEB);
    game->question.answered(q, false);
    game->question.answered(q, false);
    ASSERT_TRUE(game->question.savedData.currentQuestion);
    EXPECT_EQ(game->question.savedData.currentQuestion->numTimesGuessedWrong, 2);
    EXPECT_EQ(game->question.savedData.currentQuestion->truths, q.truths);

    // A restart comes back to the same question.
    world.restart(30, false);
    auto& again = world.boot(false);
    ASSERT_TRUE(again.question.savedData.currentQuestion);
    // A copy is needed: answering correctly empties the optional this question lives in, and a
    // reference would be left dangling.
    Question saved = *again.question.savedData.currentQuestion;
    EXPECT_EQ(saved.numTimesGuessedWrong, 2);
    EXPECT_EQ(saved.lie, q.lie);
    EXPECT_EQ(saved.answer, q.answer);

    // The new run needs its content built again. Of Ann's two lies, the correct answer moves one
    // to identifiedLies, which leaves 2 - 1 = 1 not yet identified.
    again.person.buildCelebs(json::array({json{{"name", "Ann"}, {"truths", {"A", "B", "C"}}, {"lies", {"L1", "L2"}}}}));
    again.question.answered(saved, true);
    EXPECT_FALSE(again.question.savedData.currentQuestion);
    EXPECT_EQ(world.readSave("question.txt"), json::object());
    EXPECT_EQ(again.lie.savedData.identifiedLies, std::vector<std::string>{q.lie.id});
    ASSERT_EQ(again.lie.celebLiesNotYetIdentified.size(), 1u);
    EXPECT_NE(again.lie.celebLiesNotYetIdentified[0].id, q.lie.id);
    EXPECT_EQ(again.analytics_log.count("flurry", "question answered correctly"), 1u);
    EXPECT_EQ(again.analytics_log.count("gameanalytics", "Answered:Correct"), 1u);
    // Not logged in to the social network: nothing reported.
    EXPECT_TRUE(world.requestsMatching("Games_QuibblyReportResults").empty());
}

TEST_F(Questions, ADamagedQuestionFileMeansNoQuestion) {
    for (const json& bad : {json{{"currentQuestion", {{"truths", {"a"}}}}},
                            json{{"currentQuestion", {{"lie", 1}, {"truths", {"a", "b"}}, {"answer", 2}}}},
                            json{{"currentQuestion", "x"}}, json::array()}) {
        // Names the bad shape in a failure: a question without lie or answer, a lie that is a
        // number, a question that is a string, or an array at the top.
        SCOPED_TRACE(bad.dump());
        TestWorld w;
        w.writeSave("question.txt", bad);
        EXPECT_FALSE(w.boot(false).question.savedData.currentQuestion);
    }
}

TEST_F(Questions, ResultRepliesMarkBoardsStaleOrShowTheError) {
    TestWorld w;
    w.writeSave("fb.txt", json{{"fb_id", "9"}, {"fb_access_token", "t"}, {"fbNumLogin", 1}});
    auto& g = w.boot(false);
    // The friends' boards are fetched, so that a report can make them stale.
    w.http().respond("Command=Games_QuibblyGetResults", 200, R"({"status":0,"leaderboards":[]})", 10);
    // lastFetchSeconds doubles as the stale flag: non-zero after a fetch, 0 once a report has made
    // the boards stale. A failed ASSERT here leaves only the lambda, not the test.
    auto fetchBoards = [&] {
        g.leaderboard.loadLeaderboards([] {});
        w.advance(20);
        ASSERT_NE(g.leaderboard.lastFetchSeconds(), 0);
    };
    auto stale = [&] { return g.leaderboard.lastFetchSeconds() == 0; };
    fetchBoards();
    Question q;
    q.lie = {"l", "p", TYPE_CELEB, "1", 1};
    q.type = TYPE_CELEB;
    q.truths = {"a", "b"};

    w.http().respond("/es/s/CP", 200, R"({"status":0})", 50);  // the command is in the body
    g.question.answered(q, false);
    w.advance(100);
    EXPECT_TRUE(stale());
    EXPECT_FALSE(w.find("Error reporting results."));

    // The successful report left the boards stale, so they are fetched again; otherwise stale()
    // would still be true from that step.
    fetchBoards();
    w.http().respond("/es/s/CP", 200, R"({"status":2})", 50);
    g.question.answered(q, false);
    w.advance(100);
    EXPECT_FALSE(stale());
    EXPECT_TRUE(w.find("Error reporting results."));

    // The error text must have left the screen first, or the check after the failed request would
    // find the old one.
    w.advance(2500);
    w.http().fail("/es/s/CP", 50);
    g.question.answered(q, false);
    w.advance(100);
    EXPECT_FALSE(w.find("Error reporting results."));
    EXPECT_FALSE(stale());
}

}  // namespace
