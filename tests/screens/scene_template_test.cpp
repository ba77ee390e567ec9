// The quiz-making screen through taps on the display tree and the virtual clock: the order
// of templates, the marking rule, the saved facts on the wire, the save's outcomes and its
// time-out, the layout of long templates, the first-time instructions and the way back.
#include "screens/scene_template.h"

#include <gtest/gtest.h>

#include "screens_world.h"

namespace quibbly::testing {
namespace {

using nlohmann::json;

json templateEntry(const json& id, const std::vector<std::string>& choices,
                   const std::string& prompt = "Which of these have you done?",
                   const std::string& statement = "I have xxxxx.") {
    return json{{"id", id}, {"prompt", prompt}, {"statement", statement}, {"choices", choices}};
}

std::string header(const engine::HttpRequest& r, const std::string& name) {
    for (const auto& [k, v] : r.headers)
        if (k == name) return v;
    return "<none>";
}

// Ids run from 1 to 5 as numbers, and the first choice carries the id, such as "3a". Three choices
// each means two marks are needed before Save works.
json fiveTemplates() {
    json list = json::array();
    for (int i = 1; i <= 5; ++i) list.push_back(templateEntry(i, {std::to_string(i) + "a", "b", "c"}));
    return list;
}

// Drives the real screen by taps and looks it up afresh through screen() on each use. Call enter()
// or go to the scene before using the row and save helpers, since they dereference what screen()
// returns.
class QuizMaking : public ::testing::Test {
protected:
    void SetUp() override { w.bootToTitle(); }
    // Builds the templates and enters the screen, past the instructions.
    SceneTemplate& enter(const json& templates, const std::vector<json>& completed = {}) {
        // Completions are recorded before the scene opens, because they decide which template is
        // picked and whether the instructions appear.
        for (const auto& id : completed) w.game().template_.markAsCompleted(id);
        w.game().template_.buildTemplates(templates);
        w.game().composer.gotoScene("scene_template", {{"mode", TYPE_FRIEND}});
        w.advance(200);
        // The instructions come up only while no template is completed, so a test that passes
        // completed ids has no popup to dismiss.
        if (w.topPopup() == std::optional<std::string>("popup_instructions_template")) {
            w.tap("Ok, Got It!");
            w.advance(100);
        }
        return *screen();
    }
    SceneTemplate* screen() { return dynamic_cast<SceneTemplate*>(w.game().composer.scene(SceneTemplate::kName)); }
    // With no template on show this gives a null json, so a comparison with an expected id fails
    // cleanly instead of dereferencing an empty pointer.
    json shownId() { return screen()->currentTemplate ? screen()->currentTemplate->id : json(); }
    // Marks row r (from 1): 1 check, 2 cross, 0 back to unmarked.
    void markRow(int r, int mark) {
        // Rows count from 1 here. at() throws for a row that isn't shown, and also for 0, which
        // wraps round to a huge index.
        auto& row = screen()->rows.at(static_cast<size_t>(r) - 1);
        if (mark == 0) {
            // A tap flips a toggle, so its state is read first and only one that is on gets
            // tapped.
            if (row.check->getState()) w.tapObject(*row.check);
            if (row.cross->getState()) w.tapObject(*row.cross);
        } else {
            // Only the wanted toggle is tapped, and not at all if already on. Clearing the
            // opposite mark is left to the screen.
            auto& toggle = mark == 1 ? row.check : row.cross;
            if (!toggle->getState()) w.tapObject(*toggle);
        }
    }
    void tapSave() {
        w.tapObject(*screen()->saveButton);
        // These 50 ms count towards every later wait: a reply due after 100 ms is still pending
        // when tapSave returns.
        w.advance(50);
    }
    // Marks every row true and saves, answered by the server with the body.
    void saveAll(const std::string& reply = R"({"status":0})") {
        // The reply is set up before the tap, so it is in place when the request goes out.
        w.world.http().respond("/es/s/CP", 200, reply, 100);
        for (size_t r = 1; r <= screen()->rows.size(); ++r) markRow(static_cast<int>(r), 1);
        tapSave();
    }
    bool saveEnabled() { return !screen()->saveButton->disabled; }
    std::vector<engine::HttpRequest> saves() { return w.world.requestsMatching("Command=Games_QuibblySaveFacts"); }
    // googletest builds a new fixture for each test, so completions, requests and the clock never
    // carry over from one test to another.
    ScreensWorld w;
};

// The ids completed beforehand and the id expected once template 3 is saved. Template 3 itself
// stays out of the completed list.
struct NextCase {
    std::vector<json> completed;
    json expected;
};
// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// NextCase. It makes a failing case readable.
void PrintTo(const NextCase& c, std::ostream* os) {
    *os << "completed " << json(c.completed).dump() << ", next " << c.expected.dump();
}

class NextTemplate : public QuizMaking, public ::testing::WithParamInterface<NextCase> {};

TEST_P(NextTemplate, AfterASaveTheNextUncompletedTemplateFollowsWrappingRound) {
    enter(fiveTemplates(), GetParam().completed);
    // Template 3 on show.
    screen()->currentTemplate = w.game().template_.templates[1];
    // templates[1] has id 2, so one step forward lands on 3 whichever template the screen opened
    // with.
    ASSERT_TRUE(screen()->nextTemplateStep());
    ASSERT_EQ(shownId(), 3);
    saveAll();  // answered 100 ms after it is sent
    w.advance(100);
    ASSERT_TRUE(w.hasText("Saved"));
    EXPECT_TRUE(w.game().template_.isTemplateCompleted(3));
    // About 850 ms after the save: the reply came at 100, so the change is due at 900. The further
    // 200 ms below go past it.
    w.advance(700);
    EXPECT_EQ(shownId(), 3) << "the next template comes 800 ms after the reply";
    w.advance(200);
    EXPECT_EQ(shownId(), GetParam().expected);
}

// From 3 with 2 and 4 done, 4 is skipped and 5 follows. With 5 done as well, the search passes the
// end of the list and wraps to 1.
INSTANTIATE_TEST_SUITE_P(Order, NextTemplate, ::testing::Values(NextCase{{2, 4}, 5}, NextCase{{2, 4, 5}, 1}));

TEST_F(QuizMaking, TheLastUncompletedTemplateEndsOnTheTitleScreen) {
    enter(fiveTemplates(), {1, 2, 4, 5});
    ASSERT_EQ(shownId(), 3);
    saveAll();
    // With tapSave's 50 ms this makes 950, past the reply at 100 plus the 800 ms pause.
    w.advance(900);
    ASSERT_TRUE(w.hasText("Great, you've answered all the questions!"));
    EXPECT_EQ(w.world.find("Great, you've answered all the questions!")->color, engine::Color(kit::Colors::green));
    EXPECT_EQ(w.scene(), "scene_title");
    EXPECT_FALSE(screen()->currentTemplate);
    EXPECT_TRUE(w.game().template_.allTemplatesCompleted());
    EXPECT_TRUE(w.game().template_.noTemplatesCompleted() == false);
}

TEST_F(QuizMaking, HalfOfTheShownChoicesMarkedMakesSaveUsableAndEachRowShowsItsMark) {
    enter(json::array({templateEntry(7, {"x", "y", "z"})}));
    ASSERT_EQ(screen()->rows.size(), 3u);
    EXPECT_FALSE(saveEnabled());
    EXPECT_DOUBLE_EQ(screen()->saveButton->alpha, 0.4);
    markRow(1, 1);
    EXPECT_FALSE(saveEnabled()) << "1 of 3";
    EXPECT_EQ(screen()->rows[0].text->lines[0]->color, engine::Color(kit::Colors::quibbly_green));
    markRow(2, 2);
    EXPECT_TRUE(saveEnabled()) << "2 of 3";
    EXPECT_DOUBLE_EQ(screen()->saveButton->alpha, 1);
    EXPECT_EQ(screen()->rows[1].text->lines[0]->color, engine::Color(kit::Colors::red));
    // Row 2 goes from cross to check, so two of three rows stay marked and Save must not drop out.
    markRow(2, 1);
    EXPECT_TRUE(saveEnabled()) << "switching a mark keeps the count";
    markRow(1, 0);
    EXPECT_FALSE(saveEnabled()) << "unmarking one";
    EXPECT_EQ(screen()->rows[0].text->lines[0]->color, engine::Color(kit::Colors::darkgray));
    // A disabled Save lets the tap pass: nothing is sent.
    tapSave();
    EXPECT_TRUE(saves().empty());
}

TEST_F(QuizMaking, SavedFactsGoOnTheWireAsPairsOfMarkedShownChoicesFromTheTop) {
    w.game().fb_utils.savedData["fb_id"] = "42";
    w.game().fb_utils.savedData["fb_access_token"] = "tok en";
    enter(json::array({templateEntry(12, {"Paris", "Rome", "Oslo", "100% Lima"}, "Where?", "I have been to xxxxx.")}));
    auto& rows = screen()->rows;
    // The expected facts below are read from the rows, not from the list passed in, so the test
    // holds in whatever order the choices are laid out.
    ASSERT_EQ(rows.size(), 4u);
    // Top to bottom: true, unmarked, false, true.
    markRow(1, 1);
    markRow(3, 2);
    markRow(4, 1);
    w.world.http().respond("/es/s/CP", 200, R"({"status":0})", 100);
    tapSave();
    auto sent = saves();
    ASSERT_EQ(sent.size(), 1u);
    const auto& r = sent[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.url, w.game().requests.getURL("POST"));
    EXPECT_EQ(header(r, "Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(header(r, "Accept-Language"), "en-US");
    auto enc = [](const std::string& s) { return kit::StringExtensions::urlEncode(s); };
    // The whole body is compared, so the order of parameters counts: command, account, server
    // parameters, template id, then a facts and truths pair for each marked row. Each truths value
    // must directly follow its own fact.
    const std::string expected = "Command=Games_QuibblySaveFacts" + w.game().fb_utils.generateFbParams() + "&" +
                                 w.game().requests.getParametersForServer() + "&templateId=12" +
                                 "&facts=" + enc("I have been to " + rows[0].choice + ".") + "&truths=1" +
                                 "&facts=" + enc("I have been to " + rows[2].choice + ".") + "&truths=0" +
                                 "&facts=" + enc("I have been to " + rows[3].choice + ".") + "&truths=1";
    EXPECT_EQ(r.body, expected);
    EXPECT_NE(r.body.find("&fid=42"), std::string::npos);
    EXPECT_EQ(r.body.find(enc("I have been to " + rows[1].choice + ".")), std::string::npos) << "unmarked: not sent";
}

TEST_F(QuizMaking, ATextTemplateIdIsEncodedSoItAddsNoParameters) {
    enter(json::array({templateEntry("t&fid=9", {"a", "b"})}));
    // One mark of two is exactly half, which is enough to make Save usable.
    markRow(1, 1);
    tapSave();
    auto sent = saves();
    ASSERT_EQ(sent.size(), 1u);
    // The & and = of the id go out as %26 and %3D. Sent raw, they would end templateId early and
    // add a second fid parameter.
    EXPECT_NE(sent[0].body.find("&templateId=t%26fid%3D9&facts="), std::string::npos);
}

TEST_F(QuizMaking, SavingShowsItsToastAndHoldsEveryButtonUntilTheReply) {
    enter(fiveTemplates());
    saveAll();
    EXPECT_TRUE(w.hasText("Saving..."));
    EXPECT_TRUE(w.game().buttons.buttonsDisabled());
    w.advance(100);
    EXPECT_FALSE(w.game().buttons.buttonsDisabled()) << "live again during the 800 ms";
    EXPECT_TRUE(w.hasText("Saved"));
    EXPECT_FALSE(w.hasText("Saving..."));
}

// One way for a save to fail. The name becomes part of the test's name, so it must be unique and
// made of letters and digits. The body is unused when transportError is set.
struct FailCase {
    std::string name;
    bool transportError;
    std::string body;
};
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class FailedSave : public QuizMaking, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailedSave, KeepsTheTemplateAndItsMarksForAnotherTry) {
    enter(fiveTemplates());
    const json id = shownId();
    if (GetParam().transportError) {
        w.world.http().fail("/es/s/CP", 100);
    } else {
        w.world.http().respond("/es/s/CP", 200, GetParam().body, 100);
    }
    markRow(1, 1);
    // One check and one cross, so the test can see that both kinds of mark survive the failure.
    markRow(2, 2);
    tapSave();
    w.advance(100);
    ASSERT_TRUE(w.hasText("Error saving facts."));
    EXPECT_EQ(w.world.find("Error saving facts.")->color, engine::Color(kit::Colors::red));
    EXPECT_FALSE(w.game().buttons.buttonsDisabled());
    // Far longer than the 800 ms that follow a good save, so a wrongly scheduled change of
    // template would show up here.
    w.advance(3000);
    EXPECT_EQ(shownId(), id);
    EXPECT_FALSE(w.game().template_.isTemplateCompleted(id));
    EXPECT_TRUE(screen()->rows[0].check->getState());
    EXPECT_TRUE(screen()->rows[1].cross->getState());
    EXPECT_TRUE(saveEnabled());
    // And again, this time accepted.
    w.world.http().respond("/es/s/CP", 200, R"({"status":0})", 100);
    // No row is marked again: the retry works only because the marks were kept.
    tapSave();
    w.advance(200);
    EXPECT_TRUE(w.game().template_.isTemplateCompleted(id));
}

// Only an object whose status is the number 0 counts as success. The text "0" and the array [0]
// are valid JSON and must still be refused.
INSTANTIATE_TEST_SUITE_P(Replies, FailedSave,
                         ::testing::Values(FailCase{"TransportError", true, ""},
                                           FailCase{"NotJson", false, "<html>oops</html>"},
                                           FailCase{"OtherStatus", false, R"({"status":3})"},
                                           FailCase{"StatusAsText", false, R"({"status":"0"})"},
                                           FailCase{"NotAnObject", false, "[0]"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(QuizMaking, ASaveWithoutAReplyTimesOutAndItsLateReplyIsIgnored) {
    enter(fiveTemplates());
    const json id = shownId();
    w.world.http().respond("/es/s/CP", 200, R"({"status":0})", 6000);
    for (int r = 1; r <= 3; ++r) markRow(r, 1);
    tapSave();
    // With tapSave's 50 ms this is 4950, just short of the time-out, and the next 100 ms cross it.
    // The 2000 ms after that reach 7050, well past the reply due at 6000.
    w.advance(4900);
    EXPECT_TRUE(w.game().buttons.buttonsDisabled());
    EXPECT_FALSE(w.hasText("Timed out saving facts."));
    w.advance(100);
    ASSERT_TRUE(w.hasText("Timed out saving facts."));
    EXPECT_FALSE(w.game().buttons.buttonsDisabled());
    w.advance(2000);
    EXPECT_FALSE(w.game().template_.isTemplateCompleted(id)) << "the late reply changes nothing";
    EXPECT_FALSE(w.hasText("Saved"));
    EXPECT_EQ(shownId(), id);
}

TEST_F(QuizMaking, ALongTemplateOffersOnlyTheChoicesThatFitAboveSave) {
    std::vector<std::string> choices;
    for (int i = 0; i < 50; ++i) choices.push_back("a rather long choice number " + std::to_string(i) + " that wraps");
    std::string prompt;
    while (prompt.size() < 300) prompt += "which of these ";
    prompt.resize(300);
    enter(json::array({templateEntry(1, choices, prompt)}));
    auto& s = *screen();
    ASSERT_FALSE(s.rows.empty());
    ASSERT_LT(s.rows.size(), 50u);
    const double saveTop = s.saveButton->contentBounds().yMin;
    const double promptBottom = s.promptText->contentBounds().yMax;
    // y grows downwards, so yMax is a row's bottom edge. Each row must lie below the prompt and
    // end at least kChoiceGap above Save; the 0.001 absorbs rounding.
    for (size_t i = 0; i < s.rows.size(); ++i) {
        const auto b = s.rows[i].background->contentBounds();
        EXPECT_LT(b.yMax, saveTop - SceneTemplate::kChoiceGap + 0.001) << "row " << i + 1;
        EXPECT_GE(b.yMin, promptBottom) << "row " << i + 1;
    }
    EXPECT_EQ(s.dividers.size(), s.rows.size() - 1);
    // Everything shown marked: only those choices are sent.
    for (size_t r = 1; r <= s.rows.size(); ++r) markRow(static_cast<int>(r), 2);
    tapSave();
    auto sent = saves();
    ASSERT_EQ(sent.size(), 1u);
    size_t pairs = 0;
    // Counting "&facts=" counts the pairs, since an ampersand inside a fact would be encoded.
    for (size_t at = sent[0].body.find("&facts="); at != std::string::npos; at = sent[0].body.find("&facts=", at + 1))
        ++pairs;
    EXPECT_EQ(pairs, s.rows.size());
}

TEST_F(QuizMaking, ATemplateWithNoChoiceThatFitsCanNeverBeSaved) {
    std::string huge;
    for (int i = 0; i < 120; ++i) huge += "word ";
    enter(json::array({templateEntry(1, {huge})}));
    // With no rows, zero marks would meet a plain "half of the choices" rule, so the empty case
    // has to keep Save disabled by itself.
    EXPECT_TRUE(screen()->rows.empty());
    EXPECT_FALSE(saveEnabled());
    tapSave();
    EXPECT_TRUE(saves().empty());
    EXPECT_TRUE(w.game().template_.noTemplatesCompleted());
}

TEST_F(QuizMaking, AWordTooLongForTheScreenWrapsOnScreenAndGoesOutWhole) {
    const std::string word = "Supercalifragilisticexpialidociouslyunbelievablylongwordé";
    enter(json::array({templateEntry(1, {"I ate " + word}, "Where " + word + "?", "I xxxxx.")}));
    auto& s = *screen();
    ASSERT_EQ(s.rows.size(), 1u);
    // The widest a wrapped line may be, for the prompt and the choices alike.
    const double maxWidth = w.game().screen.screenWidth - 85;
    for (const auto* text : {s.promptText.get(), s.rows[0].text.get()}) {
        EXPECT_GT(text->lines.size(), 1u);
        for (const auto& line : text->lines) EXPECT_LE(line->width(), maxWidth + 0.001) << line->text();
    }
    EXPECT_LE(s.rows[0].background->contentBounds().xMax, w.game().screen.screenRight);
    markRow(1, 1);
    tapSave();
    ASSERT_EQ(saves().size(), 1u);
    EXPECT_NE(saves()[0].body.find("&facts=" + kit::StringExtensions::urlEncode("I I ate " + word + ".")),
              std::string::npos);
}

TEST_F(QuizMaking, APlaceholderInAChoiceIsTakenLiterally) {
    enter(json::array({templateEntry(1, {"xxxxx"}, "Where?", "I like xxxxx a lot")}));
    ASSERT_EQ(screen()->rows.size(), 1u);
    markRow(1, 1);
    tapSave();
    ASSERT_EQ(saves().size(), 1u);
    // The placeholder is replaced once and the result isn't searched again. Replacing until no
    // xxxxx was left would never end with this choice.
    EXPECT_NE(saves()[0].body.find("&facts=I+like+xxxxx+a+lot&truths=1"), std::string::npos);
}

TEST_F(QuizMaking, TheInstructionsComeOverTheScreenUntilATemplateIsCompleted) {
    // Goes to the scene directly, because enter() would dismiss the popup this test is about.
    w.game().template_.buildTemplates(fiveTemplates());
    w.game().composer.gotoScene("scene_template", {{"mode", TYPE_FRIEND}});
    w.advance(200);
    ASSERT_EQ(w.topPopup(), std::optional<std::string>("popup_instructions_template"));
    // The dimming layer takes the touch: the row beneath stays unmarked.
    w.tapObject(*screen()->rows[0].check);
    EXPECT_FALSE(screen()->rows[0].check->getState());
    w.tap("Ok, Got It!");
    w.advance(100);
    EXPECT_EQ(w.topPopup(), std::nullopt);
    saveAll();
    // Lets the reply and the 800 ms pause pass, so the completion is recorded before the screen is
    // left.
    w.advance(1000);
    w.game().composer.gotoScene("scene_title");
    w.advance(200);
    w.game().composer.gotoScene("scene_template", {{"mode", TYPE_FRIEND}});
    w.advance(200);
    EXPECT_EQ(w.topPopup(), std::nullopt);
}

TEST_F(QuizMaking, BackButtonAndBackKeyLeadToTheTitleAndTheNextVisitContinuesAfterTheLastShown) {
    enter(fiveTemplates());
    ASSERT_EQ(shownId(), 1);
    w.tapObject(*screen()->backButton);
    w.advance(200);
    ASSERT_EQ(w.scene(), "scene_title");
    w.game().composer.gotoScene("scene_template", {{"mode", TYPE_FRIEND}});
    w.advance(200);
    // Nothing has been completed yet, so the instructions come up on this second visit too.
    w.tap("Ok, Got It!");
    w.advance(100);
    EXPECT_EQ(shownId(), 2) << "a template left without saving comes again after the others";
    w.engine().injectKey("back", "down");
    w.engine().injectKey("back", "up");
    w.advance(200);
    EXPECT_EQ(w.scene(), "scene_title");
}

TEST_F(QuizMaking, AReplyAfterTheScreenWasLeftRecordsTheCompletionAndLaysOutNothing) {
    enter(fiveTemplates());
    w.world.http().respond("/es/s/CP", 200, R"({"status":0})", 1000);
    for (int r = 1; r <= 3; ++r) markRow(r, 1);
    tapSave();
    // The back key works while the pending save still holds the buttons, so the screen is left
    // before the reply at 1000 ms.
    w.engine().injectKey("back", "down");
    w.engine().injectKey("back", "up");
    // Runs past 1800 ms, when the next template would have been laid out had the screen stayed
    // open.
    w.advance(2000);
    EXPECT_EQ(w.scene(), "scene_title");
    EXPECT_TRUE(w.game().template_.isTemplateCompleted(1));
    EXPECT_FALSE(screen()->templateGroup);
    EXPECT_FALSE(w.game().buttons.buttonsDisabled());
}

}  // namespace
}  // namespace quibbly::testing
