// The friends menu through taps on the display tree and the virtual clock: the three steps
// and their conditions, the start-over question, the repeat-tap guard, the invitation, the
// refresh when the title screen shows again, and the friends' quizzes it opens on the play
// screen (the friend's picture, the reports of every answer, switching modes, no quizzes left).
#include "screens/popup_friends_menu.h"

#include <gtest/gtest.h>

#include "engine/draw/render_stats.h"
#include "screens/scene_game.h"
#include "screens/scene_template.h"
#include "screens_world.h"

namespace quibbly::testing {
namespace {

using nlohmann::json;

// The number of requests sent is what opens the third step, so it is the one value the tests vary.
json loggedIn(int64_t requestsSent = 0) {
    return json{{"fb_id", "42"}, {"fb_access_token", "tok"}, {"fbNumLogin", 1}, {"numRequestsSent", requestsSent}};
}

// A friends' facts reply: one friend with three truths and two lies.
std::string factsReply(const std::string& fid = "77", const std::string& name = "Pat Doe") {
    // The friend and the facts are tied together by the same id, once as "fid" and once as "UID".
    // A test that changes the id through the parameter changes both.
    json facts = json::array();
    for (const char* t : {"I have been to Paris.", "I can juggle.", "I like tea."})
        facts.push_back(json{{"UID", fid}, {"Truth", true}, {"Fact", t}});
    for (const char* l : {"I have been to Mars.", "I can fly."})
        facts.push_back(json{{"UID", fid}, {"Truth", false}, {"Fact", l}});
    return json{{"status", 0},
                {"friends", json::array({json{{"type", 2}, {"fid", fid}, {"name", name}}})},
                {"friend_facts", facts}}
        .dump();
}

class FriendsMenu : public ::testing::Test {
protected:
    // A logged-in player with the given counters; the templates are the packaged ones.
    void start(int64_t requestsSent = 0, int64_t friendLies = 0, std::vector<json> completed = {}) {
        // Every save has to be written before bootToTitle, which loads them. The lie and template
        // files are left out when both values are at their defaults, so start() alone gives a
        // player who has never answered anything; when either is given, both files are written.
        w.world.writeSave("fb.txt", loggedIn(requestsSent));
        if (friendLies > 0 || !completed.empty()) {
            w.world.writeSave("lie.txt", json{{"identifiedLies", json::array()},
                                              {"numberCelebLiesIdentified", 0},
                                              {"numberFriendLiesIdentified", friendLies}});
            w.world.writeSave("template.txt", json{{"templatesCompleted", completed}});
        }
        w.bootToTitle();
    }
    // Gives null when the title's button can't be tapped or when some other popup is on top, so
    // callers check the result before using it.
    std::shared_ptr<FriendsMenuPopup> open() {
        if (!w.world.testEngine().tapImage("images/btn_friends_516x118.png")) return nullptr;
        w.advance(200);
        return menu();
    }
    // Null when no popup is open or the top one is of another type. It gives the popup itself and
    // not a copy, so pointers from two calls can be compared to see whether the menu is still the
    // same one.
    std::shared_ptr<FriendsMenuPopup> menu() {
        return std::dynamic_pointer_cast<FriendsMenuPopup>(w.game().popups.getTopPopup());
    }
    // Usable: picture opaque and button enabled; pulsing: the button grows a little.
    struct Look {
        std::array<bool, 3> usable, pulsing;
    };
    // Moves the clock 150 ms before it looks, because a pulsing button starts at its normal size
    // and needs time to grow. Those 150 ms count towards the timing of the calling test as well.
    Look look(const FriendsMenuPopup& m) {
        w.advance(150);
        Look l;
        for (size_t i = 0; i < 3; ++i) {
            // The button's disabled flag decides what is expected; the picture and the button must
            // then both be at 1.0 or both at 0.3. A step that is dimmed but can still be tapped
            // fails here.
            const bool enabled = !m.buttons[i]->disabled;
            EXPECT_EQ(m.pictures[i]->alpha, enabled ? 1.0 : 0.3) << "step " << i + 1;
            EXPECT_DOUBLE_EQ(m.buttons[i]->alpha, enabled ? 1.0 : 0.3) << "step " << i + 1;
            l.usable[i] = enabled;
            // A resting button has scale 1, and the small margin keeps rounding from passing as a
            // pulse. The pulse may not go above 1.06.
            l.pulsing[i] = m.buttons[i]->xScale > 1.001;
            EXPECT_LE(m.buttons[i]->xScale, 1.06 + 1e-9);
        }
        return l;
    }
    // Reads the ids from the loaded templates, so the tests keep working when the number of
    // packaged templates changes. Call it after the boot.
    std::vector<json> allTemplateIds() {
        std::vector<json> ids;
        for (const auto& t : w.game().template_.templates) ids.push_back(t.id);
        return ids;
    }
    ScreensWorld w;
};

// One player's history and the look expected for the three steps in order: answer, invite, play.
struct StepCase {
    std::string name;
    int completed;  // templates completed
    int64_t requestsSent, friendLies;
    std::array<bool, 3> usable, pulsing;
};
// GoogleTest finds this by its name and uses it in failure messages; without it, the struct would
// be printed as raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from Test, so the parameter comes in through WithParamInterface
// rather than TestWithParam, which would add a second Test base.
class MenuSteps : public FriendsMenu, public ::testing::WithParamInterface<StepCase> {};

TEST_P(MenuSteps, EachStepOpensWhenTheOnesBeforeItAreDoneAndTheNextThingToDoPulses) {
    const auto& c = GetParam();
    std::vector<json> completed;
    // Template ids start at 1, so completed = 2 saves the ids 1 and 2, and 0 saves none.
    for (int i = 1; i <= c.completed; ++i) completed.push_back(i);
    start(c.requestsSent, c.friendLies, completed);
    auto m = open();
    ASSERT_TRUE(m);
    EXPECT_TRUE(w.hasText("Play with Friends !"));
    const Look l = look(*m);
    EXPECT_EQ(l.usable, c.usable);
    EXPECT_EQ(l.pulsing, c.pulsing);
}

// Step two needs a completed template; step three needs a completed template and a request sent.
// In the last case two requests were sent but nothing was answered, so steps two and three stay
// shut. At most one step pulses: the first one still to be done, and none once a friend's lie has
// been found. The names become part of the test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Conditions, MenuSteps,
    ::testing::Values(StepCase{"NewPlayer", 0, 0, 0, {true, false, false}, {true, false, false}},
                      StepCase{"AnsweredNotInvited", 1, 0, 0, {true, true, false}, {false, true, false}},
                      StepCase{"InvitedNoFriendLie", 1, 1, 0, {true, true, true}, {false, false, true}},
                      StepCase{"InvitedAndPlayed", 2, 3, 1, {true, true, true}, {false, false, false}},
                      StepCase{"InvitedWithoutAnswers", 0, 2, 0, {true, false, false}, {true, false, false}}),
    [](const auto& info) { return info.param.name; });

TEST_F(FriendsMenu, EveryTemplateCompletedAsksWhetherToStartOver) {
    start();
    ASSERT_TRUE(open());
    const auto ids = allTemplateIds();
    ASSERT_FALSE(ids.empty());
    // The templates are marked while the menu is already open, so the step has to check them when
    // it is tapped, not when the menu is built.
    for (const auto& id : ids) w.game().template_.markAsCompleted(id);
    ASSERT_TRUE(w.tap("Answer Questions"));
    w.advance(100);
    const std::string question =
        "You have finished answering all the questions about yourself. Would you like to start over and re-answer "
        "them?";
    ASSERT_TRUE(w.hasText(question));
    // "No" must change nothing: the menu is on top again, the title screen is still behind it and
    // every template still counts as completed. The same question can therefore be asked once more
    // below.
    ASSERT_TRUE(w.tap("No"));
    w.advance(100);
    EXPECT_EQ(w.events("Asked if wanted to re-answer: Clicked No"), 1u);
    EXPECT_EQ(w.scene(), "scene_title");
    EXPECT_EQ(w.topPopup(), std::optional<std::string>("popup_friends_menu"));
    EXPECT_TRUE(w.game().template_.allTemplatesCompleted());

    w.advance(2100);  // past the step's repeat-tap guard
    ASSERT_TRUE(w.tap("Answer Questions"));
    w.advance(100);
    ASSERT_TRUE(w.tap("Yes"));
    w.advance(200);
    EXPECT_EQ(w.events("Asked if wanted to re-answer: Clicked Yes"), 1u);
    // "Yes" clears the completed templates before the quiz-making screen opens, so that screen has
    // questions to offer again.
    EXPECT_TRUE(w.game().template_.noTemplatesCompleted());
    EXPECT_EQ(w.scene(), "scene_template");
}

TEST_F(FriendsMenu, TwoTapsWithinTwoSecondsActOnce) {
    // With one template completed the second step is open too, so both guards can be tried in one
    // test.
    start(0, 0, {1});
    ASSERT_TRUE(open());
    // Answer Questions leaves for the quiz-making screen; back on the title screen within
    // 2 seconds, the step does not act again.
    ASSERT_TRUE(w.tap("Answer Questions"));
    w.advance(100);
    ASSERT_EQ(w.scene(), "scene_template");
    w.game().composer.gotoScene("scene_title");
    w.advance(100);
    // About 200 ms after the first tap. The tap itself does land on the button, so the assertion
    // holds, but the scene and the event count must not change.
    ASSERT_TRUE(w.tap("Answer Questions"));
    w.advance(100);
    EXPECT_EQ(w.scene(), "scene_title");
    EXPECT_EQ(w.events("popup_friends_menu: clicked answer questions"), 1u);
    // This carries the clock past 2 seconds from the first tap, and the step acts again.
    w.advance(2000);
    ASSERT_TRUE(w.tap("Answer Questions"));
    w.advance(100);
    EXPECT_EQ(w.events("popup_friends_menu: clicked answer questions"), 2u);

    // Invite Friends keeps the same guard.
    w.game().composer.gotoScene("scene_title");
    w.advance(100);
    // Answer Questions was tapped only about 200 ms before. If the two steps shared one guard,
    // this tap and the one 500 ms later would both be swallowed and the count would be 0, so a
    // count of 1 shows that each keeps its own.
    ASSERT_TRUE(w.tap("Invite Friends"));
    w.advance(500);
    ASSERT_TRUE(w.tap("Invite Friends"));
    w.advance(100);
    EXPECT_EQ(w.events("popup_friends_menu: clicked invite friends"), 1u);
}

TEST_F(FriendsMenu, AnInvitationGoesToTheFriendsAndOpensTheLastStep) {
    // A cached friends list, fresh enough not to be fetched again.
    w.world.writeSave("friends.txt",
                      json{{"allFriends", json::array({json{{"id", "5"}, {"name", "Eve"}, {"installed", false}},
                                                       json{{"id", "6"}, {"name", "Sam"}, {"installed", true}}})},
                           {"lastTimeSaved", 1767225600}});
    // One template is completed and no request has been sent: step two is open and step three is
    // still shut.
    start(0, 0, {1});
    auto m = open();
    ASSERT_TRUE(m);
    ASSERT_TRUE(w.tap("Invite Friends"));
    w.advance(300);
    EXPECT_EQ(w.events("Invite Friends - clicked Invite Friends"), 1u);
    // The friend picker, every name checked.
    ASSERT_EQ(w.topPopup(), std::optional<std::string>("fb_askfriends_popup"));
    EXPECT_TRUE(w.hasText("Eve"));
    // Opening the picker and sending from it are separate events, and so far just the first may
    // have been counted.
    EXPECT_EQ(w.events("Invite Friends - clicked Invite via Facebook"), 0u);
    ASSERT_TRUE(w.tap("Invite Via Facebook"));
    w.advance(100);
    EXPECT_EQ(w.events("Invite Friends - clicked Invite via Facebook"), 1u);
    // The picker closes at once, before the login, and leaves the menu on top again.
    EXPECT_EQ(w.topPopup(), std::optional<std::string>("popup_friends_menu"));
    // The requests dialog logs in first, then opens.
    auto* social = w.world.social;
    ASSERT_TRUE(social->playLogin("tok"));
    w.advance(50);
    ASSERT_EQ(social->dialogs.size(), 1u);
    EXPECT_EQ(social->dialogs[0].action, "apprequests");
    const auto& p = social->dialogs[0].params;
    EXPECT_EQ(p["message"], "How well do you know me? Play Quibbly with me!");
    EXPECT_EQ(p["title"], "Quibbly Invitation");
    // The saved list has Eve (5) before Sam (6), but Sam has the game installed and so comes
    // first.
    EXPECT_EQ(p["to"], "6,5") << "the friends who play first";
    // An open dialog is not enough: step three stays shut until the dialog's answer says who was
    // invited.
    EXPECT_FALSE(look(*m).usable[2]);
    // The answer is a query string with its brackets percent-encoded: to[0]=6 and to[1]=5. The
    // game counts the people and not the dialogs, so the total becomes 2.
    ASSERT_TRUE(social->playDialog("request=R1&to%5B0%5D=6&to%5B1%5D=5"));
    w.advance(50);
    EXPECT_EQ(w.game().fb_utils.getNumRequestsSentEver(), 2);
    const Look after = look(*m);
    EXPECT_EQ(after.usable, (std::array<bool, 3>{true, true, true}));
    // The menu updates itself while it stays open: the pulse moves from the invitation to the step
    // that has just opened.
    EXPECT_EQ(after.pulsing, (std::array<bool, 3>{false, false, true}));
}

TEST_F(FriendsMenu, AnInvitationThatEndsAfterTheMenuClosedTouchesNothing) {
    w.world.writeSave("friends.txt", json{{"allFriends", json::array({json{{"id", "6"}, {"name", "Sam"}}})},
                                          {"lastTimeSaved", 1767225600}});
    start(0, 0, {1});
    auto m = open();
    ASSERT_TRUE(m);
    ASSERT_TRUE(w.tap("Invite Friends"));
    w.advance(300);
    ASSERT_TRUE(w.tap("Invite Via Facebook"));
    w.advance(100);
    ASSERT_TRUE(w.world.social->playLogin("tok"));
    w.advance(50);
    // The test's own pointer keeps the popup object alive after it closes, while the dialog's
    // answer is still to come.
    m->close();
    w.advance(50);
    ASSERT_TRUE(w.world.social->playDialog("request=R1&to%5B0%5D=6"));
    w.advance(50);
    EXPECT_EQ(w.topPopup(), std::nullopt);
    // The invitation still counts for the player although the menu that started it is gone.
    EXPECT_EQ(w.game().fb_utils.getNumRequestsSentEver(), 1);
}

TEST_F(FriendsMenu, ATemplateCompletedMeanwhileOpensStepTwoWhenTheTitleShowsAgain) {
    start();
    auto m = open();
    ASSERT_TRUE(m);
    EXPECT_FALSE(look(*m).usable[1]);
    ASSERT_TRUE(w.tap("Answer Questions"));
    w.advance(200);
    ASSERT_EQ(w.scene(), "scene_template");
    ASSERT_TRUE(w.tap("Ok, Got It!"));
    w.advance(100);
    auto* screen = dynamic_cast<SceneTemplate*>(w.game().composer.scene(SceneTemplate::kName));
    ASSERT_TRUE(screen);
    // Finishing a template sends a report to the server; a good reply is scripted before the save
    // button is tapped.
    w.world.http().respond("/es/s/CP", 200, R"({"status":0})", 50);
    // Every row has to be ticked before saving, so that the template counts as completed.
    for (auto& row : screen->rows) w.tapObject(*row.check);
    w.tapObject(*screen->saveButton);
    w.advance(300);
    ASSERT_FALSE(w.game().template_.noTemplatesCompleted());
    ASSERT_TRUE(w.world.testEngine().tapImage("images/back_107x96.png"));
    w.advance(200);
    ASSERT_EQ(w.scene(), "scene_title");
    ASSERT_EQ(menu(), m) << "the menu stayed open behind the screens it opened";
    const Look l = look(*m);
    // No invitation was sent, so only step two opens, and the pulse moves on to it.
    EXPECT_EQ(l.usable, (std::array<bool, 3>{true, true, false}));
    EXPECT_EQ(l.pulsing, (std::array<bool, 3>{false, true, false}));
}

TEST_F(FriendsMenu, TheCloseButtonAndTheBackKeyCloseIt) {
    start();
    auto m = open();
    ASSERT_TRUE(m);
    w.tapObject(*m->closeButton);
    w.advance(100);
    EXPECT_EQ(w.topPopup(), std::nullopt);
    // Opened a second time for the back key, which has to close the popup and leave the title
    // screen where it is.
    ASSERT_TRUE(open());
    w.engine().injectKey("back", "down");
    w.engine().injectKey("back", "up");
    w.advance(100);
    EXPECT_EQ(w.topPopup(), std::nullopt);
    EXPECT_EQ(w.scene(), "scene_title");
}

// Friends' quizzes on the play screen, entered through "Play Friends".
class FriendsQuizzes : public FriendsMenu {
protected:
    // Returns a reference, so it can't use the ASSERT macros, which need a void function. It
    // throws instead, and GoogleTest reports that as a failure of the test.
    SceneGame& playFriends(const std::string& reply = factsReply()) {
        // One request sent and one template completed are what step three needs to be open.
        start(1, 0, {1});
        w.world.http().respond("Games_QuibblyGetFacts", 200, reply, 300);
        if (!open()) throw std::runtime_error("no friends menu");
        w.advance(2100);
        if (!w.tap("Play Friends")) throw std::runtime_error("no Play Friends");
        // The facts arrive after 300 ms. At 100 ms the loading text is up and the buttons are off;
        // at 500 ms they must be on again.
        w.advance(100);
        EXPECT_TRUE(w.hasText("Loading friends' quizzes..."));
        EXPECT_TRUE(w.game().buttons.buttonsDisabled());
        w.advance(400);
        EXPECT_FALSE(w.game().buttons.buttonsDisabled());
        w.advance(2500);
        w.dismissInstructions();
        return *w.playScreen();
    }
};

// The play screen's pictures are fetched ahead while the friends' facts load, as from the
// title's Celebrities: no frame of the screen decodes one on the game thread, nor makes a large
// copy (the background's and the instructions' come from the worker).
TEST_F(FriendsQuizzes, ThePlayScreensPicturesAreDecodedAheadOfIt) {
    start(1, 0, {1});
    w.world.http().respond("Games_QuibblyGetFacts", 200, factsReply(), 300);
    // The cast is to a reference, so a backend that keeps no such counts throws here instead of
    // giving figures that mean nothing.
    auto stats = [&] { return dynamic_cast<engine::RenderStatsSource&>(w.engine().backend()).renderStats(); };
    // Draws a frame after every 100 ms. Without real draws the counts of decodes and copies made
    // while drawing would stay at zero and the test would prove nothing.
    auto run = [&](int64_t ms) {
        for (int64_t t = 0; t < ms; t += 100) {
            w.advance(100);
            std::string error;
            ASSERT_TRUE(w.engine().drawNow(error)) << error;
        }
    };
    ASSERT_TRUE(open());
    run(2100);
    // Taken after the menu has been drawn for 2100 ms, so the pictures of the title screen and the
    // menu are not charged to the play screen.
    const auto before = stats();
    const size_t pictures = SceneGame::pictures(w.game().lie).size();
    ASSERT_TRUE(w.tap("Play Friends"));
    // Waits at most 80 rounds of 100 ms, 8 s in all, and stops as soon as the play screen shows.
    // How long the loading takes is not what is tested.
    for (int i = 0; i < 80 && w.scene() != "scene_game"; ++i) run(100);
    ASSERT_EQ(w.scene(), "scene_game");
    ASSERT_EQ(w.topPopup(), std::optional<std::string>("popup_instructions_playing"));
    run(2500);
    const auto entered = stats();
    EXPECT_EQ(entered.picturesDecodedInDraws, before.picturesDecodedInDraws) << "decoded on the game thread";
    EXPECT_LE(entered.picturesDecoded - before.picturesDecoded, pictures + 1) << "the screen's pictures and the photo";
    EXPECT_EQ(entered.largeCopiesInDraws, before.largeCopiesInDraws) << "a large copy made in a draw";
}

TEST_F(FriendsQuizzes, AFriendsQuestionShowsTheFriendsPictureBySocialId) {
    SceneGame& g = playFriends();
    ASSERT_EQ(w.scene(), "scene_game");
    EXPECT_EQ(g.mode, TYPE_FRIEND);
    const auto& q = w.game().question.savedData.currentQuestion;
    ASSERT_TRUE(q);
    EXPECT_EQ(q->type, TYPE_FRIEND);
    EXPECT_EQ(q->personId, "77");
    EXPECT_TRUE(w.hasText("Pat Doe"));
    EXPECT_TRUE(w.hasText("Facebook public profile picture"));
    // The size has to be the one the screen itself uses, because the URL is compared whole with
    // those requested.
    const std::string picURL = w.game().fb_pics.getPicURL("77", g.photoSize, g.photoSize);
    EXPECT_NE(picURL.find("/77/picture"), std::string::npos);
    bool downloaded = false;
    for (const auto& r : w.world.requests()) downloaded = downloaded || r.url == picURL;
    EXPECT_TRUE(downloaded) << picURL;
}

TEST_F(FriendsQuizzes, EveryAnswerIsReportedUnderTheFriendsIdAndAGoodReplyMarksTheBoardsStale) {
    SceneGame& g = playFriends();
    (void)g;
    // The friends' boards are fetched, so that a report can make them stale.
    auto& boards = w.game().leaderboard;
    // An empty list of boards is enough, as the test looks at the fetch time and not at the
    // boards.
    w.world.http().respond("Command=Games_QuibblyGetResults", 200, R"({"status":0,"leaderboards":[]})", 10);
    auto fetchBoards = [&] {
        boards.loadLeaderboards([] {});
        w.advance(20);
        ASSERT_NE(boards.lastFetchSeconds(), 0);
    };
    fetchBoards();
    w.world.http().respond("/es/s/CP", 200, R"({"status":0})", 100);
    // The report goes out as corrects=0 and its reply is good, so the fetch time falls back to
    // zero.
    w.answerWrongly();
    w.advance(200);
    EXPECT_EQ(boards.lastFetchSeconds(), 0);
    // The boards must be fetched again first; otherwise the time would still be zero from the
    // first report and the refused one could not be told from it.
    fetchBoards();
    w.world.http().respond("/es/s/CP", 200, R"({"status":5})", 100);
    w.answerCorrectly();
    w.advance(200);
    EXPECT_TRUE(w.hasText("Error reporting results."));
    EXPECT_NE(boards.lastFetchSeconds(), 0);
    auto reports = w.world.requestsMatching("Command=Games_QuibblyReportResults");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].body.find("&playees=77&corrects=0"), std::string::npos);
    EXPECT_NE(reports[1].body.find("&playees=77&corrects=1"), std::string::npos);
    EXPECT_NE(reports[0].body.find("&fid=42"), std::string::npos);
    // The right answer counts as a lie found although the server refused its report, and the wrong
    // answer before it adds nothing.
    EXPECT_EQ(w.game().lie.savedData.numberFriendLiesIdentified, 1);
}

TEST_F(FriendsQuizzes, SwitchingModesReplacesTheCurrentQuestion) {
    w.writeCelebs({"She wrote the first program.", "She was the daughter of Lord Byron."},
                  {"She built the first computer."});
    playFriends();
    ASSERT_EQ(w.game().question.savedData.currentQuestion->type, TYPE_FRIEND);
    // Remembered before leaving, so the test can see that dropping the friend's question halfway
    // does not use up its lie.
    const size_t friendLies = w.game().lie.friendLiesNotYetIdentified.size();
    w.game().composer.gotoScene("scene_title");
    w.advance(200);
    // The friends menu is still open over the title screen and would be in the way of the
    // Celebrities button.
    w.game().popups.popOffAll();
    w.enterCelebrities();
    ASSERT_EQ(w.game().question.savedData.currentQuestion->type, TYPE_CELEB);
    EXPECT_EQ(w.game().lie.friendLiesNotYetIdentified.size(), friendLies) << "the friend's lie stays to be found";
    // Goes straight to the play screen with the mode as its parameter; the friends' facts from the
    // first load are still there to make a question from.
    w.game().composer.gotoScene("scene_game", {{"mode", TYPE_FRIEND}});
    w.advance(2500);
    ASSERT_TRUE(w.game().question.savedData.currentQuestion);
    EXPECT_EQ(w.game().question.savedData.currentQuestion->type, TYPE_FRIEND);
}

TEST_F(FriendsQuizzes, NoQuizzesLeftOffersAnInvitationThroughThePicker) {
    w.world.writeSave("friends.txt", json{{"allFriends", json::array({json{{"id", "8"}, {"name", "Kim"}}})},
                                          {"lastTimeSaved", 1767225600}});
    // A good reply with no friends in it is not an error: the loading ends, the title screen stays
    // and the question is asked there.
    playFriends(R"({"status":0,"friends":[],"friend_facts":[]})");
    EXPECT_EQ(w.scene(), "scene_title");
    ASSERT_TRUE(w.hasText("You have no friends who have quizzes left for you to play. Invite more friends now?"));
    ASSERT_TRUE(w.tap("Yes"));
    w.advance(300);
    EXPECT_EQ(w.events("Asked if wanted to invite more friends: Clicked Yes"), 1u);
    // The friend picker over the title screen, then the invitation to make quizzes.
    ASSERT_EQ(w.topPopup(), std::optional<std::string>("fb_askfriends_popup"));
    ASSERT_TRUE(w.tap("Invite Via Facebook"));
    w.advance(100);
    // This path logs its own event and sends its own message, which asks the friend to make
    // quizzes instead of playing the player's own.
    EXPECT_EQ(w.events("Asked if wanted invite more friends: clicked Invite via Facebook"), 1u);
    ASSERT_TRUE(w.world.social->playLogin("tok"));
    w.advance(50);
    ASSERT_EQ(w.world.social->dialogs.size(), 1u);
    const auto& p = w.world.social->dialogs[0].params;
    EXPECT_EQ(p["message"], "Make quizzes about yourself on Quibbly!");
    EXPECT_EQ(p["title"], "Quibbly Invitation");
    EXPECT_EQ(p["to"], "8");
}

TEST_F(FriendsQuizzes, AFailedLoadStillLeadsOnAndKeepsTheFriendsThatWereThere) {
    // A first good load, then one whose reply is not JSON.
    playFriends();
    // A copy, not a reference, so that it still holds the old question when the two are compared
    // at the end.
    const auto question = w.game().question.savedData.currentQuestion;
    w.game().composer.gotoScene("scene_title");
    w.advance(200);
    w.world.http().respond("Games_QuibblyGetFacts", 200, "not json", 100);
    // The menu stayed open behind the play screen, and more than 2 seconds have passed since its
    // last tap, so the step can be used again directly.
    ASSERT_EQ(w.topPopup(), std::optional<std::string>("popup_friends_menu"));
    ASSERT_TRUE(w.tap("Play Friends"));
    w.advance(300);
    EXPECT_TRUE(w.hasText("File error from server master.jsp"));
    EXPECT_EQ(w.scene(), "scene_game");
    // The friend from the first load must survive the bad reply, since the play screen opens all
    // the same and needs somebody to ask about.
    EXPECT_EQ(w.game().person.friends.size(), 1u);
    EXPECT_EQ(w.game().question.savedData.currentQuestion, question) << "the same question goes on";
}

}  // namespace
}  // namespace quibbly::testing
