// Quiz-making templates: building, fact texts, completions, and the loader.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/json_util.h"
#include "test_world.h"

using nlohmann::json;
using quibbly::Template;
using quibbly::testing::TestWorld;
using quibbly::testing::TestWorldOptions;

namespace {

// Takes templates from raw JSON entries to completed quizzes: building the list, filling the
// blanks of a statement, recording completions, and loading from server, cache or package. Entries
// made here are valid multiple-choice ones, so a test varies only the id or prompt it cares about.
// Building replaces no judgement about completion: completed ids are kept apart from the list, in
// template.txt. The loader tests advance simulated time to choose which source answers first, then
// identify that source by the ids or the number of templates it yields.
json entry(json id, const std::string& prompt = "Prompt?") {
    return json{{"id", id}, {"prompt", prompt}, {"statement", "I like xxxxx."}, {"choices", {"a", "b"}}};
}

// Counts the packaged entries from the file itself, so the fallback test needs no fixed number
// that would go wrong when the content changes. Text that does not parse counts as 0.
size_t packagedTemplateCount() {
    std::ifstream in(std::string(QUIBBLY_ASSETS_DIR) + "/templates.jsp");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto j = engine::parseJson(text);
    return j ? (*j)["templates"].size() : 0;
}

TEST(TemplateText, EveryBlankTakesTheChoiceLiterally) {
    Template t;
    t.statement = "I have been to xxxxx";
    EXPECT_EQ(t.generateFactText("Paris"), "I have been to Paris");
    t.statement = "xxxxx and xxxxx again";
    // Both blanks take the same choice. Sequences such as $& have a meaning in regex replacement
    // formats, so this fails if the choice is ever used as one.
    EXPECT_EQ(t.generateFactText("%1 $&"), "%1 $& and %1 $& again");
    t.statement = "no blank";
    EXPECT_EQ(t.generateFactText("x"), "no blank");
}

struct Templates : ::testing::Test {
    TestWorld world;
    quibbly::Game* game = nullptr;
    int callbacks = 0;
    void SetUp() override { game = &world.boot(false); }
    void load() {
        game->template_.loadTemplates("templates", [this] { ++callbacks; });
    }
};

TEST_F(Templates, EntriesAreBuiltOrSkipped) {
    // Ten entries go in and three come out. The third is valid too, but the blank in its prompt
    // makes it open-ended, and its choices are dropped. A wrong entry is skipped by itself and
    // does not stop the build.
    game->template_.buildTemplates(json::array({
        entry(1, "  Where?  "),
        entry("t2"),
        entry(3, "Has xxxxx inside"),
        json{{"id", 4}, {"statement", "s"}},
        json{{"id", 5}, {"prompt", 5}, {"statement", "s"}},
        json{{"id", {1}}, {"prompt", "p"}, {"statement", "s"}},
        json{{"id", 7}, {"prompt", "p"}, {"statement", "s"}, {"choices", "abc"}},
        json{{"id", 8}, {"prompt", "p"}, {"statement", "s"}, {"type", 2}},
        json{{"id", 9}, {"prompt", "p"}},
        json(42),
    }));
    auto& list = game->template_.templates;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].prompt, "Where?");
    EXPECT_EQ(list[0].index, 1);
    EXPECT_EQ(list[0].type, Template::TYPE_MULTIPLE_CHOICE);
    EXPECT_EQ(list[1].id, "t2");
    // The index is a number counted from 1, separate from the id, which may be a string.
    EXPECT_EQ(list[1].index, 2);
    EXPECT_EQ(list[2].type, Template::TYPE_OPEN_ENDED);
    EXPECT_TRUE(list[2].choices.empty());
}

TEST_F(Templates, CompletionsAreKeptOnceAndReportedToTheGameNetwork) {
    TestWorldOptions o;
    o.device = "ios";
    TestWorld w(o);
    auto& g = w.boot();
    w.advance(20);
    g.template_.buildTemplates(json::array({entry(1), entry(2), entry(3), entry(4)}));
    EXPECT_TRUE(g.template_.noTemplatesCompleted());
    for (int id : {1, 2, 3}) g.template_.markAsCompleted(id);
    g.template_.markAsCompleted(2);  // already completed: nothing at all
    EXPECT_FALSE(g.template_.allTemplatesCompleted());
    EXPECT_FALSE(g.template_.noTemplatesCompleted());
    EXPECT_EQ(g.analytics_log.count("flurry", "Template completed by user"), 3u);
    EXPECT_EQ(g.analytics_log.count("gameanalytics", "TemplateCompleted"), 3u);
    EXPECT_EQ(w.readSave("template.txt"), (json{{"templatesCompleted", {1, 2, 3}}}));
    g.template_.markAsCompleted(4);
    g.template_.markAsCompleted("gone");  // left the content: still counts
    EXPECT_TRUE(g.template_.allTemplatesCompleted());
    std::vector<double> percents;
    for (const auto& a : w.gameNetwork->achievements)
        if (a.id == "quibbly_make_quizzes") percents.push_back(a.percent);
    // Each new completion adds 20 points, whatever the size of the list: ids 1 to 3 give 20, 40
    // and 60, id 4 gives 80 although all four templates are done, and "gone" gives 100. The
    // repeated 2 reports nothing, or there would be a sixth value.
    EXPECT_EQ(percents, (std::vector<double>{20, 40, 60, 80, 100}));
    EXPECT_FALSE(g.template_.isTemplateCompleted("1"));  // compared exactly

    g.template_.markAllAsUncompleted();
    EXPECT_TRUE(g.template_.noTemplatesCompleted());
    EXPECT_EQ(w.readSave("template.txt"), (json{{"templatesCompleted", json::array()}}));
}

TEST_F(Templates, NoTemplatesCountAsAllAndNoneCompleted) {
    // With an empty list both answers are true, so a caller must not take "all completed" as proof
    // that something was completed.
    EXPECT_TRUE(game->template_.allTemplatesCompleted());
    EXPECT_TRUE(game->template_.noTemplatesCompleted());
}

TEST_F(Templates, LoaderOutcomes) {
    // A good reply is built and cached; within 7200 s the cache serves.
    world.http().respond("/quibbly/templates.jsp", 200, json{{"templates", {entry(1), entry(2)}}}.dump(), 100);
    load();
    EXPECT_TRUE(world.find("Loading..."));
    world.advance(400);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(game->template_.numTemplates(), 2u);
    EXPECT_FALSE(world.find("Loading..."));
    load();
    // No time has passed since the second load, so a cache hit calls back before loadTemplates
    // returns.
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(world.requestsMatching("/quibbly/templates.jsp").size(), 1u);

    // A bad reply: the toast, and the fallback to the cache.
    TestWorld w2;
    auto& g2 = w2.boot(false);
    // The cache is a bare array, without the "templates" wrapper of the server's reply. Id 7
    // exists only here, which proves where the list came from.
    w2.writeSave("templates.txt", json::array({entry(7)}));
    w2.http().respond("/quibbly/templates.jsp", 200, R"({"templates":"none"})", 100);
    int cb = 0;
    g2.template_.loadTemplates("templates", [&] { ++cb; });
    w2.advance(150);
    EXPECT_EQ(cb, 1);
    EXPECT_TRUE(w2.find("File error from server templates.jsp"));
    ASSERT_EQ(g2.template_.numTemplates(), 1u);
    EXPECT_EQ(g2.template_.templates[0].id, 7);

    // No reply in 5000 ms: the packaged file, and the late reply changes nothing.
    TestWorld w3;
    auto& g3 = w3.boot(false);
    w3.http().respond("/quibbly/templates.jsp", 200, json{{"templates", {entry(1)}}}.dump(), 7000);
    int cb3 = 0;
    g3.template_.loadTemplates("templates", [&] { ++cb3; });
    w3.advance(5010);
    EXPECT_EQ(cb3, 1);
    EXPECT_EQ(g3.template_.numTemplates(), packagedTemplateCount());
    // The clock is now at 8010 ms, past the reply due at 7000 ms. Had it been applied, the list
    // would hold its single entry and the callback would have run twice.
    w3.advance(3000);
    EXPECT_EQ(cb3, 1);
    EXPECT_EQ(g3.template_.numTemplates(), packagedTemplateCount());
    EXPECT_FALSE(w3.find("Loading..."));
}

}  // namespace
