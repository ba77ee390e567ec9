// What a server, a file or a content update sends must never crash, lock or reset the
// game: nested replies and save files past the JSON depth limit, saved counters at the end
// of their range, a content cache of junk.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/json_util.h"
#include "kit/saver.h"
#include "screens_world.h"

namespace quibbly::testing {
namespace {

using nlohmann::json;

std::string nestedArrays(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A guarded save file of any text, with a digest that matches it.
void writeGuarded(const std::string& dir, const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name, std::ios::binary | std::ios::trunc) << text;
    std::ofstream(dir + "/__" + name, std::ios::binary | std::ios::trunc) << kit::Saver::digestOf(text);
}

// 100 000 nested arrays (200 KB) with a valid digest, in every file the game keeps and
// writes back, used to crash every later start.
TEST(HostileInput, SaveFilesNestedPastTheLimitLoadAsNothingAndAreWrittenAfresh) {
    ScreensWorld w;
    const std::vector<std::string> names = {"bsi.txt",      "fb.txt",       "fr.txt",        "language.txt",
                                            "st.txt",       "settings.txt", "lie.txt",       "ltv.txt",
                                            "question.txt", "rating.txt",   "sound.txt",     "celebs.txt",
                                            "gn.txt",       "template.txt", "templates.txt", "heart_display.txt"};
    for (const auto& n : names) writeGuarded(w.world.documentsDir(), n, nestedArrays(100000));
    w.bootToTitle();
    w.enterCelebrities();
    w.game().saver.flush();
    for (const char* written : {"bsi.txt", "language.txt", "ltv.txt", "heart_display.txt"}) {
        auto rec = w.world.readSave(written);
        ASSERT_TRUE(rec) << written;
        EXPECT_TRUE(rec->is_object()) << written;
    }
    EXPECT_EQ((*w.world.readSave("bsi.txt"))["sessionNumber"], 1);
    w.restart(60);
    EXPECT_EQ(w.scene(), "scene_title");
    EXPECT_EQ((*w.world.readSave("bsi.txt"))["sessionNumber"], 2);
}

TEST(HostileInput, NestedRepliesAreBadRepliesAndThePackagedContentServes) {
    ScreensWorld w;
    w.world.http().respond("Games_GetSettings2", 200, nestedArrays(100000));
    w.world.http().respond("/quibbly/master.jsp", 200, "{\"celebs\":" + nestedArrays(100000) + "}");
    w.world.http().respond("/quibbly/language.jsp", 200, nestedArrays(100000));
    w.bootToTitle();
    SceneGame& g = w.enterCelebrities();
    ASSERT_TRUE(w.game().question.savedData.currentQuestion);
    EXPECT_TRUE(g.nameText != nullptr);
    EXPECT_FALSE(w.game().person.celebs.empty()) << "the packaged celebrities";
}

// Whichever parser reads a reply, one depth limit holds: a member nested past it makes the
// whole reply a bad one.
TEST(HostileInput, AContentReplyNestedPastTheLimitIsABadReply) {
    ScreensWorld w;
    const std::string deep = nestedArrays(engine::kMaxJsonDepth + 10);
    w.world.http().respond("/quibbly/master.jsp", 200,
                           R"({"celebs":[{"name":"Only Here","truths":["a","b"],"lies":["c"]},)" + deep + "]}");
    w.bootToTitle();
    w.world.testEngine().tapImage("images/btn_celebrities_516x117.png");
    w.advance(300);
    EXPECT_TRUE(w.hasText("File error for from server"));
    for (int i = 0; i < 40 && w.scene() != "scene_game"; ++i) w.advance(100);
    EXPECT_EQ(w.game().person.celebs.count("Only Here"), 0u);
    EXPECT_GT(w.game().person.celebs.size(), 1u) << "the packaged celebrities";
}

// A server value nested deeper than a save file may be would make "settings.txt" unreadable
// at the next start, and with it every counter: such a value is not taken.
TEST(HostileInput, ACheckInValueTooDeepToSaveIsIgnoredAndTheSettingsSurvive) {
    ScreensWorld w;
    const std::string deep = nestedArrays(engine::kMaxJsonDepth - 1);
    w.world.http().respond("Games_GetSettings2", 200, "{\"offers\":" + deep + ",\"ads_exit_chance\":7}");
    w.bootToTitle();
    w.game().saver.flush();
    auto saved = w.world.readSave("settings.txt");
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["t"]["ads_exit_chance"], 7);
    EXPECT_FALSE((*saved)["t"].contains("offers"));
    EXPECT_EQ((*saved)["numServerResponses"], 1);
}

// Counters at the end of their range: the arithmetic saturates (no signed overflow, which
// UBSan stops at and which once stored -9223372036854775808), and what is saved loads again.
TEST(HostileInput, SavedCountersAtTheEndOfTheirRangeSaturate) {
    ScreensWorld w;
    const int64_t max = INT64_MAX;
    const int64_t top = engine::kMaxSavedWhole;
    w.world.writeSave("bsi.txt", json{{"firstTimeUse", INT64_MIN},
                                      {"sessionNumber", max},
                                      {"timeOfLastUse", INT64_MIN},
                                      {"versionWhenInstalled", 103},
                                      {"versionLastRun", 103}});
    w.world.writeSave("ltv.txt", json{{"numSessions", max},
                                      {"numPurchases", max},
                                      {"purchaseAmount", max},
                                      {"numAdsViewed", max},
                                      {"numAdsClicked", max},
                                      {"gamesPlayed", max}});
    w.world.writeSave("settings.txt", json{{"numServerCalls", max},
                                           {"numServerResponses", max},
                                           {"lastTimeOfGoodResponse", 1e300},
                                           {"lastTimeShowedDialog", -1e300},
                                           {"noDialogStreak", max},
                                           {"t", json::object()}});
    w.world.writeSave("lie.txt", json{{"identifiedLies", json::array()},
                                      {"numberCelebLiesIdentified", max},
                                      {"numberFriendLiesIdentified", max}});
    w.world.writeSave("fb.txt", json{{"fbNumStartup", max}});
    w.world.http().respond("Games_GetSettings2", 200, "{}");
    w.writeCelebs({"She wrote the first program.", "She was the daughter of Lord Byron."},
                  {"She built the first computer.", "She was born in Paris."});
    w.bootToTitle();
    w.enterCelebrities();
    w.dismissInstructions();
    w.answerCorrectly();
    w.game().saver.flush();

    auto bsi = w.world.readSave("bsi.txt");
    ASSERT_TRUE(bsi);
    EXPECT_EQ((*bsi)["sessionNumber"], top);
    EXPECT_GE(w.game().bsi.getTimeSinceLastUse(), 0);
    auto ltv = w.world.readSave("ltv.txt");
    ASSERT_TRUE(ltv);
    for (const char* k : {"numSessions", "gamesPlayed", "numPurchases", "purchaseAmount"})
        EXPECT_EQ((*ltv)[k], top) << k;
    auto settings = w.world.readSave("settings.txt");
    ASSERT_TRUE(settings);
    for (const char* k : {"numServerCalls", "numServerResponses", "noDialogStreak"})
        EXPECT_EQ((*settings)[k], top) << k;
    auto lie = w.world.readSave("lie.txt");
    ASSERT_TRUE(lie);
    EXPECT_EQ((*lie)["numberCelebLiesIdentified"], top);
    EXPECT_EQ((*lie)["identifiedLies"].size(), 1u);
    auto fb = w.world.readSave("fb.txt");
    ASSERT_TRUE(fb);
    EXPECT_EQ((*fb)["fbNumStartup"], top);
    // The next start reads them back as they are.
    w.restart(60);
    EXPECT_EQ(w.game().bsi.getSessionNumber(), top);
    EXPECT_EQ(w.game().lie.savedData.numberCelebLiesIdentified, top);
}

// A cache of junk ("[{}]", or people who cannot make a question) once stood for the content
// and left an offline player with "No more celebrity quizzes".
TEST(HostileInput, AJunkContentCacheCountsAsAbsent) {
    for (const json& junk : {json::parse("[{}]"), json::parse(R"([{"name":"Only A Name"}])"),
                             json::parse(R"([{"name":"X","truths":["a","a"],"lies":["b"]}, 3, null])")}) {
        ScreensWorld w;
        w.world.writeSave("celebs.txt", junk);
        w.world.writeSave("templates.txt", json::parse("[{}]"));
        w.bootToTitle();
        w.enterCelebrities();
        EXPECT_FALSE(w.hasText("No more celebrity quizzes. More coming!")) << junk.dump();
        EXPECT_EQ(w.scene(), "scene_game") << junk.dump();
        ASSERT_TRUE(w.game().question.savedData.currentQuestion) << junk.dump();
        EXPECT_GT(w.game().person.celebs.size(), 1u) << "the packaged celebrities";
        w.game().template_.loadTemplates("templates", [] {});
        w.advance(6000);
        EXPECT_FALSE(w.game().template_.templates.empty()) << "the packaged templates";
    }
}

}  // namespace
}  // namespace quibbly::testing
