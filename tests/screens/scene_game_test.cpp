// The play screen through taps on the display tree and the virtual clock: Submit's
// readiness, judging, the streak and its bonus life, running out of lives, the first-play
// instructions, the back key, and the entries that go wrong.
#include <gtest/gtest.h>

#include "engine/draw/render_stats.h"
#include "screens_world.h"

namespace quibbly::testing {
namespace {

// A question shows one lie and two truths, so these two are just enough and both appear in each
// question.
const std::vector<std::string> kTruths = {"She wrote the first program.", "She was the daughter of Lord Byron."};
// Five lies are the least the streak test can do with: it answers four questions and then expects
// a fifth on screen. The test for running out answers one round per entry.
const std::vector<std::string> kLies = {"She built the first computer.", "She was born in Paris.",
                                        "She invented the telephone.", "She sailed around the world.",
                                        "She won a Nobel Prize."};

// Gives each test a booted game whose only celebrity content is the two truths and five lies
// above. Tests enter the play screen, mark rows and submit through the world's helpers, then
// compare the saved question, the lives, the streak, the pictures and the sounds at exact virtual
// times. enter() gets past the first-play popup; tests about that popup call enterCelebrities()
// directly.
class PlayScreen : public ::testing::Test {
protected:
    // The content has to be written before the boot, so that the game loads it and not the
    // packaged celebrities.
    void SetUp() override {
        w.writeCelebs(kTruths, kLies);
        w.bootToTitle();
    }
    SceneGame& enter() {
        SceneGame& g = w.enterCelebrities();
        w.dismissInstructions();
        return g;
    }
    // Taps Submit and returns the moment the answer is judged: a short press acts 30 ms
    // after its release.
    int64_t submitAndJudge() {
        // A copy, since judging changes the saved question in place: a right answer clears it and
        // a wrong one raises its guess count.
        const auto before = w.game().question.savedData.currentQuestion;
        SceneGame& g = *w.playScreen();
        w.tapObject(*g.submitButton);
        // Read after the tap, so that time spent in the press itself does not count towards the 30
        // ms.
        const int64_t released = w.engine().nowMs();
        w.advance(29);
        EXPECT_EQ(w.game().question.savedData.currentQuestion, before) << "not judged before 30 ms";
        w.advance(1);
        // An absolute time, from which callers work out later deadlines: a release at 5000 gives
        // 5030, and the usual next question is then due at 6030.
        return released + 30;
    }
    int64_t lives() { return w.game().heart_display.getLives(); }
    bool showsImage(const std::string& file) { return w.world.testEngine().findImage(file) != nullptr; }
    // Gives an empty string when nothing has played, because back() on an empty log is undefined;
    // a search for a file name in it then simply fails.
    std::string lastSound() {
        const auto& log = w.world.testEngine().audio().playedLog();
        return log.empty() ? std::string() : log.back();
    }
    ScreensWorld w;
};

// Row marks: 0 unmarked, 1 check, 2 cross.
struct ReadinessCase {
    // One mark per row from the top; the test reads exactly three.
    std::vector<int> marks;
    bool ready;
};
// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, for instance
// "marks 1 1 2: ready".
void PrintTo(const ReadinessCase& c, std::ostream* os) {
    *os << "marks";
    for (int m : c.marks) *os << " " << m;
    *os << (c.ready ? ": ready" : ": not ready");
}

// Adds the marks to the play screen fixture, so each case starts in a fresh world.
class SubmitReadiness : public PlayScreen, public ::testing::WithParamInterface<ReadinessCase> {};

// Each case starts from a ready set of marks, so the cases that are not ready also prove that
// Submit dims again, not merely that it begins dim.
TEST_P(SubmitReadiness, OnlyTwoChecksAndOneCrossMakeSubmitReady) {
    SceneGame& g = enter();
    const auto& c = GetParam();
    // From check, check, cross (ready) to the case's marks.
    w.mark(3);
    ASSERT_DOUBLE_EQ(g.submitButton->alpha, 1);
    for (size_t i = 0; i < 3; ++i) {
        auto& row = g.rows[i];
        const int now = row.check->getState() ? 1 : row.cross->getState() ? 2 : 0;
        // A row that already has its mark is left alone: a second tap on a lit toggle would clear
        // it.
        if (now == c.marks[i]) continue;
        if (c.marks[i] == 0) {
            // Tapping the lit toggle is how a row becomes unmarked.
            w.tapObject(now == 1 ? *row.check : *row.cross);
        } else {
            // Tapping the opposite toggle swaps the mark in one tap. For marks 2 0 1, row 1 swaps
            // check for cross, row 2 has its check tapped off and row 3 swaps cross for check.
            w.tapObject(c.marks[i] == 1 ? *row.check : *row.cross);
        }
    }
    // Confirms that the taps reached the wanted marks before Submit is judged on them; otherwise a
    // toggle fault would look like a readiness fault.
    for (size_t i = 0; i < 3; ++i) {
        const int now = g.rows[i].check->getState() ? 1 : g.rows[i].cross->getState() ? 2 : 0;
        ASSERT_EQ(now, c.marks[i]) << "row " << i + 1;
    }
    EXPECT_DOUBLE_EQ(g.submitButton->alpha, c.ready ? 1 : 0.25);

    const auto question = w.game().question.savedData.currentQuestion;
    const int64_t livesBefore = lives();
    w.tapObject(*g.submitButton);
    // Long enough for the 30 ms press delay, and too short for the next question to appear after a
    // right answer.
    w.advance(100);
    if (!c.ready) {
        ASSERT_TRUE(w.hasText("Please mark two truths and one lie"));
        EXPECT_EQ(w.world.find("Please mark two truths and one lie")->color, engine::Color(kit::Colors::red));
        EXPECT_EQ(w.game().question.savedData.currentQuestion, question) << "nothing was judged";
        EXPECT_EQ(lives(), livesBefore);
        w.advance(2300);
        EXPECT_FALSE(w.hasText("Please mark two truths and one lie")) << "the toast lasts 2000 ms";
    } else {
        EXPECT_FALSE(w.hasText("Please mark two truths and one lie"));
        // The lie's row is not looked up, so the answer may be right or wrong. Either way it was
        // judged and the saved question differs from before.
        EXPECT_NE(w.game().question.savedData.currentQuestion, question);
    }
}

// The ready cases have the cross in row 3 and in row 1. The others fail through a missing mark,
// two crosses, no cross at all, no marks, and a cross with only one check.
INSTANTIATE_TEST_SUITE_P(Marks, SubmitReadiness,
                         ::testing::Values(ReadinessCase{{1, 1, 2}, true}, ReadinessCase{{2, 1, 1}, true},
                                           ReadinessCase{{1, 1, 0}, false}, ReadinessCase{{1, 2, 2}, false},
                                           ReadinessCase{{1, 1, 1}, false}, ReadinessCase{{0, 0, 0}, false},
                                           ReadinessCase{{2, 0, 1}, false}));

TEST_F(PlayScreen, TheLieIsAtItsPositionAndTheTruthsFillTheOtherRowsInOrder) {
    SceneGame& g = enter();
    const Question q = *w.game().question.savedData.currentQuestion;
    // Moves on only at rows that hold a truth. With the lie in row 2, row 1 is compared with
    // truths[0] and row 3 with truths[1].
    size_t truth = 0;
    for (int n = 1; n <= 3; ++n) {
        std::string shown;
        // A statement may be wrapped over several lines; joining them with spaces makes the
        // comparison independent of where it breaks.
        for (const auto& line : g.rows[n - 1].text->lines) shown += (shown.empty() ? "" : " ") + line->text();
        EXPECT_EQ(shown, n == q.answer ? q.lie.lieText : q.truths[truth++]) << "row " << n;
    }
    // Statement n fades in over 300 ms after 100 + n * 500 ms; the photo slides in.
    EXPECT_DOUBLE_EQ(g.rows[2].group->alpha, 1);
}

TEST_F(PlayScreen, ThreeFirstTryAnswersGiveTheBonusLifeAt1200msAndA2000msPause) {
    enter();
    ASSERT_EQ(lives(), 10);
    w.answerCorrectly();
    // Longer than the usual 1000 ms pause, so the next question is up before it is answered.
    w.advance(1500);
    w.answerCorrectly();
    w.advance(1500);
    SceneGame& g = *w.playScreen();
    EXPECT_EQ(g.streak, 2);

    w.mark(w.lieRow());
    // The helper returns at the very moment of judging, so the checks that follow see the first
    // state of the pause.
    const int64_t judged = submitAndJudge();
    EXPECT_EQ(g.streak, 0) << "the streak starts over after its bonus";
    EXPECT_TRUE(showsImage("images/result_streakbonus_384x384.png"));
    EXPECT_FALSE(showsImage("images/result_correct_384x384.png"));
    // The saved question is empty for the length of the pause; its return marks the next question.
    EXPECT_FALSE(w.game().question.savedData.currentQuestion);
    EXPECT_NE(lastSound().find("streak_bonus.mp3"), std::string::npos) << "the bonus has its own sound";

    // Moves to an absolute time and not by a fixed step: here the clock stands at the judging, so
    // this advances 1199 ms.
    w.advance(judged + 1199 - w.engine().nowMs());
    EXPECT_EQ(lives(), 10);
    w.advance(1);
    // The count goes from 10 to 11: the bonus life may pass the maximum, unlike a purchase.
    EXPECT_EQ(lives(), 11) << "one life 1200 ms after the third answer";
    EXPECT_NE(lastSound().find("click2.mp3"), std::string::npos) << "a pop as the heart swells";

    // The clock is already 1200 ms past the judging, so this adds 799 ms and stops one short of
    // the pause's end.
    w.advance(judged + 1999 - w.engine().nowMs());
    EXPECT_FALSE(w.game().question.savedData.currentQuestion) << "still pausing at 1999 ms";
    EXPECT_TRUE(w.game().buttons.buttonsDisabled());
    w.advance(1);
    EXPECT_TRUE(w.game().question.savedData.currentQuestion) << "the next question at 2000 ms";
    EXPECT_FALSE(w.game().buttons.buttonsDisabled());
    w.advance(400);
    EXPECT_FALSE(showsImage("images/result_streakbonus_384x384.png")) << "faded out over 300 ms";

    // The fourth answer starts a new streak: no bonus, the usual 1000 ms.
    w.advance(1500);
    w.mark(w.lieRow());
    const int64_t fourth = submitAndJudge();
    EXPECT_EQ(g.streak, 1);
    EXPECT_TRUE(showsImage("images/result_correct_384x384.png"));
    EXPECT_NE(lastSound().find("funnysound3.mp3"), std::string::npos);
    // 999 and then 1 ms pin the usual pause from both sides, as was done for the longer one.
    w.advance(fourth + 999 - w.engine().nowMs());
    EXPECT_FALSE(w.game().question.savedData.currentQuestion);
    w.advance(1);
    EXPECT_TRUE(w.game().question.savedData.currentQuestion);
    // Goes 3000 ms past the fourth answer, well beyond the 1200 ms at which a mistaken bonus life
    // would have arrived.
    w.advance(2000);
    EXPECT_EQ(lives(), 11);
}

// Two right answers bring the streak to the edge of its bonus, so a missing reset or a counted
// second try would show up as an extra life.
TEST_F(PlayScreen, AWrongAnswerResetsTheStreakAndTheRightOneAfterItDoesNotCount) {
    SceneGame& g = enter();
    w.answerCorrectly();
    w.advance(1000);
    w.answerCorrectly();
    w.advance(1000);
    ASSERT_EQ(g.streak, 2);

    // Copied before the wrong answer, to compare the lie afterwards: the question must stay while
    // its guess count changes.
    const Question q = *w.game().question.savedData.currentQuestion;
    w.answerWrongly();
    EXPECT_EQ(g.streak, 0);
    EXPECT_EQ(lives(), 9);
    ASSERT_TRUE(w.game().question.savedData.currentQuestion);
    EXPECT_EQ(w.game().question.savedData.currentQuestion->lie, q.lie) << "the same question stays";
    EXPECT_EQ(w.game().question.savedData.currentQuestion->numTimesGuessedWrong, 1);
    EXPECT_FALSE(w.game().buttons.buttonsDisabled()) << "buttons come back at once";
    // The marks stay; the player changes them and submits again.
    EXPECT_TRUE(g.rows[w.lieRow() % 3].cross->getState());

    w.advance(300);
    w.answerCorrectly();
    // The answer still earns the normal badge and moves the game on; only the streak ignores it.
    EXPECT_EQ(g.streak, 0) << "an answer after a wrong guess is no first-try answer";
    EXPECT_TRUE(showsImage("images/result_correct_384x384.png"));
    w.advance(1000);
    w.answerCorrectly();
    // The next question has no wrong guess behind it, so counting starts again from 1.
    EXPECT_EQ(g.streak, 1);
    w.advance(3000);
    EXPECT_EQ(lives(), 9) << "no bonus life";
}

TEST_F(PlayScreen, AWrongAnswerShakesTheQuestionAndAHeartFliesAway) {
    SceneGame& g = enter();
    // The resting position, taken before the answer so that the end of the shake can be compared
    // with it.
    const double x = g.questionGroup->x;
    w.answerWrongly();
    EXPECT_NE(g.questionGroup->x, x) << "shaking";
    // Stops the test if nothing has played, since the next line takes the last entry of the log.
    ASSERT_FALSE(w.world.testEngine().audio().playedLog().empty());
    EXPECT_NE(w.world.testEngine().audio().playedLog().back().find("clang"), std::string::npos);
    w.advance(400);
    EXPECT_DOUBLE_EQ(g.questionGroup->x, x) << "back where it was";
    // The number drawn on the heart is separate from the stored count, so it is checked once the
    // animation has had time to finish.
    EXPECT_EQ(g.heartWidget->getLivesAmountDisplayed(), 9);
}

TEST_F(PlayScreen, AWrongAnswerIsMarkedAndTheSameAnswerNeverCostsASecondLife) {
    SceneGame& g = enter();
    // The row after the lie, wrapping round: a lie in row 1 gives row 2, and a lie in row 3 gives
    // row 1. The same row is crossed by answerWrongly(), which the taps below rely on.
    const int wrongRow = w.lieRow() % 3 + 1;
    w.answerWrongly();
    EXPECT_EQ(lives(), 9);
    EXPECT_TRUE(w.hasText("Wrong!")) << "a word, not only a colour";
    EXPECT_FALSE(g.submitReady) << "the judged marks are not ready again";
    EXPECT_DOUBLE_EQ(g.submitButton->alpha, SceneGame::kNotReadyAlpha);

    // Submit again, and again after unmarking and re-marking the same row: no life lost.
    w.advance(600);
    w.submit();
    // The refused answer gets its own message, not the one about marking two truths and one lie,
    // because the marks themselves are complete.
    EXPECT_TRUE(w.hasText("Not that one: mark a different lie"));
    EXPECT_NE(lastSound().find("error.mp3"), std::string::npos);
    // Going through an unmarked row and back gives the same answer as before, so it must stay
    // refused although the marks were touched.
    w.tapObject(*g.rows[wrongRow - 1].cross);  // off
    w.tapObject(*g.rows[wrongRow - 1].cross);  // on again
    EXPECT_FALSE(g.submitReady);
    w.advance(600);
    w.submit();
    EXPECT_EQ(lives(), 9);
    // The guess count proves that neither repeat was judged, as the lives alone could hide a
    // judgement that costs nothing.
    EXPECT_EQ(w.game().question.savedData.currentQuestion->numTimesGuessedWrong, 1);

    w.advance(1000);
    EXPECT_FALSE(w.hasText("Wrong!")) << "the mark fades after a second";
    // Another answer is judged: the other truth crossed costs a life, the lie is correct.
    const int otherWrong = 6 - w.lieRow() - wrongRow;
    // The row numbers add up to 6, so subtracting the lie's row and the first wrong one leaves the
    // other truth: with the lie in row 2 and the first guess in row 3, that is row 1.
    w.mark(otherWrong);
    EXPECT_TRUE(g.submitReady);
    w.submit();
    EXPECT_EQ(lives(), 8);
    w.advance(600);
    w.answerCorrectly();
    EXPECT_TRUE(showsImage("images/result_correct_384x384.png"));
}

TEST_F(PlayScreen, OneLifeWrongThenRightLeadsToTheLivesPopupOverTheNextQuestionThenTheTitle) {
    SceneGame& g = enter();
    // With a single life, the wrong answer takes the count to 0 in the middle of a question, which
    // the player may still finish.
    w.game().heart_display.setLives(1);
    const Question q = *w.game().question.savedData.currentQuestion;
    w.answerWrongly();
    EXPECT_EQ(lives(), 0);
    EXPECT_EQ(w.topPopup(), std::nullopt) << "running out never interrupts the question";
    EXPECT_EQ(w.game().question.savedData.currentQuestion->lie, q.lie);
    EXPECT_EQ(g.rows.size(), 3u);

    w.advance(300);
    w.answerCorrectly();
    // The pause after the right answer ends here: the next question is laid out first and the
    // lives popup opens over it.
    w.advance(1000);
    ASSERT_TRUE(w.game().question.savedData.currentQuestion);
    EXPECT_NE(w.game().question.savedData.currentQuestion->lie, q.lie) << "the next question is on screen";
    EXPECT_EQ(g.rows.size(), 3u);
    ASSERT_EQ(w.topPopup(), std::optional<std::string>("popup_ool"));
    EXPECT_TRUE(w.hasText("Out of lives!"));
    EXPECT_EQ(w.events("Ran out of lives"), 1u);

    auto ool = std::dynamic_pointer_cast<OolPopup>(w.game().popups.getTopPopup());
    // The cast gives null if another kind of popup is on top, so this must hold before its button
    // is used.
    ASSERT_TRUE(ool);
    // The close button runs the popup's continuation, which leads to the title; the back key on
    // the same popup does not.
    w.tapObject(*ool->closeButton);
    w.advance(100);
    EXPECT_EQ(w.scene(), "scene_title");
    EXPECT_EQ(w.topPopup(), std::nullopt);
}

TEST_F(PlayScreen, TheFirstPlayPopupComesAfterTheInterstitialCheckAndOnlyUntilALieIsIdentified) {
    // Entered without enter(), which would have dismissed the popup this test is about.
    w.enterCelebrities();
    EXPECT_EQ(w.topPopup(), std::optional<std::string>("popup_instructions_playing"));
    EXPECT_TRUE(w.hasText("How to Play"));
    // The check for this question ran before the popup opened: no interstitial (the
    // defaults show none), so the rating check counted it.
    EXPECT_EQ(w.game().rating.savedData.numberOfChecks, 1);

    // While the popup is open, the screen beneath takes no touch.
    SceneGame& g = *w.playScreen();
    // The tap is aimed at a toggle of the screen below; the popup has to keep it from getting
    // there.
    w.tapObject(*g.rows[0].check);
    EXPECT_FALSE(g.rows[0].check->getState());

    // Leaving before identifying a lie: the popup comes again on the next visit.
    w.engine().injectKey("back", "down");
    w.engine().injectKey("back", "up");  // pops the popup
    w.advance(50);
    // The back key only took the popup away, so leaving the screen needs a step of its own.
    w.tapObject(*g.backButton);
    w.advance(100);
    ASSERT_EQ(w.scene(), "scene_title");
    w.enterCelebrities();
    EXPECT_EQ(w.topPopup(), std::optional<std::string>("popup_instructions_playing"));
    w.dismissInstructions();

    // Identifying one lie is what ends the instructions; closing them, as was done twice above, is
    // not enough.
    w.answerCorrectly();
    w.advance(1000);
    EXPECT_EQ(w.topPopup(), std::nullopt);
    w.tapObject(*g.backButton);
    w.advance(100);
    w.enterCelebrities();
    EXPECT_EQ(w.topPopup(), std::nullopt) << "not after the first identified lie";
}

TEST_F(PlayScreen, WhileTheFirstPlayPopupIsOnTopTheNextQuestionTriesNoRatingCheck) {
    w.enterCelebrities();
    ASSERT_EQ(w.game().rating.savedData.numberOfChecks, 1);
    SceneGame& g = *w.playScreen();
    // The popup is on top while the next question is prepared.
    g.nextQuestionStep();
    EXPECT_EQ(w.game().rating.savedData.numberOfChecks, 1);
    w.dismissInstructions();
    g.nextQuestionStep();
    EXPECT_EQ(w.game().rating.savedData.numberOfChecks, 2);
}

TEST_F(PlayScreen, TheBackKeyWithTheLivesPopupOpenStaysOnThePlayScreen) {
    enter();
    w.answerCorrectly();  // past the first-play instructions for good
    w.advance(1000);
    // Set while the screen is already up, so nothing opens yet; leaving and entering again makes
    // the screen find 0 lives.
    w.game().heart_display.setLives(0);
    SceneGame& g = *w.playScreen();
    w.tapObject(*g.backButton);
    w.advance(100);
    w.enterCelebrities();
    ASSERT_EQ(w.topPopup(), std::optional<std::string>("popup_ool"));
    auto ool = std::dynamic_pointer_cast<OolPopup>(w.game().popups.getTopPopup());
    auto widget = ool->heartWidget;

    // The first press goes to the popup alone. If it also reached the screen, the scene would
    // already be the title.
    w.engine().injectKey("back", "down");
    w.engine().injectKey("back", "up");
    w.advance(100);
    EXPECT_EQ(w.topPopup(), std::nullopt);
    EXPECT_EQ(w.scene(), "scene_game") << "the close continuation did not run";
    EXPECT_TRUE(widget->destroyed()) << "onPopped destroyed the popup's heart";

    w.engine().injectKey("back", "down");
    w.engine().injectKey("back", "up");
    w.advance(100);
    EXPECT_EQ(w.scene(), "scene_title");
    // Exactly one quit is logged for the two presses: the one that closed the popup is not
    // counted.
    EXPECT_EQ(w.events("Game Quit with Android Back Button"), 1u);
}

TEST_F(PlayScreen, LeavingDuringThePauseLaysOutNoQuestionOverTheTitleScreen) {
    enter();
    // With no lives, the next question would bring the lives popup, so a step that outlived the
    // screen would be visible over the title.
    w.game().heart_display.setLives(0);
    w.answerCorrectly();
    // The answer has just been judged, so the back key falls inside the 1000 ms pause with the
    // buttons disabled.
    w.engine().injectKey("back", "down");
    w.engine().injectKey("back", "up");
    w.advance(100);
    ASSERT_EQ(w.scene(), "scene_title");
    // Together with the 100 ms above this is 1600 ms, past the end of the pause, when the next
    // question would have been laid out.
    w.advance(1500);
    EXPECT_EQ(w.topPopup(), std::nullopt) << "no lives popup over the title screen";
    EXPECT_FALSE(w.game().buttons.buttonsDisabled()) << "the buttons came back";
}

// Opened by hand, the popup returns the player to the question when closed, whereas the one for
// running out of lives leads to the title.
TEST_F(PlayScreen, TheHeartOpensTheLivesPopupWithoutAContinuation) {
    SceneGame& g = enter();
    w.game().heart_display.setLives(3);
    w.tapObject(*g.heartWidget);
    w.advance(50);
    ASSERT_EQ(w.topPopup(), std::optional<std::string>("popup_ool"));
    EXPECT_TRUE(w.hasText("Lives left"));
    auto ool = std::dynamic_pointer_cast<OolPopup>(w.game().popups.getTopPopup());
    w.tapObject(*ool->closeButton);
    w.advance(100);
    EXPECT_EQ(w.topPopup(), std::nullopt);
    EXPECT_EQ(w.scene(), "scene_game");
}

TEST_F(PlayScreen, TheQuestionSurvivesARestartWithItsStatementsInPlace) {
    SceneGame& g = enter();
    std::vector<std::string> before;
    for (auto& row : g.rows) before.push_back(row.text->lines[0]->text());
    const Question q = *w.game().question.savedData.currentQuestion;
    // Judged wrong first, so the restart has to bring back a lost life as well as the question.
    w.answerWrongly();
    w.restart(600);
    SceneGame& again = w.enterCelebrities();
    std::vector<std::string> after;
    for (auto& row : again.rows) after.push_back(row.text->lines[0]->text());
    EXPECT_EQ(after, before);
    // The same lie and, above, the same order of statements: the question was restored from the
    // save and not drawn or shuffled again.
    EXPECT_EQ(w.game().question.savedData.currentQuestion->lie, q.lie);
    EXPECT_EQ(w.game().heart_display.getLives(), 9);
    for (auto& row : again.rows) EXPECT_FALSE(row.check->getState() || row.cross->getState()) << "marks are not kept";
}

// Each right answer uses up one lie for good, so five rounds empty the content.
TEST_F(PlayScreen, NoLieLeftShowsTheCelebrityToastAndGoesToTheTitle) {
    SceneGame& g = enter();
    for (size_t i = 0; i < kLies.size(); ++i) {
        ASSERT_EQ(w.scene(), "scene_game") << i;
        w.answerCorrectly();
        // Covers the longer pause too: the third answer in a row completes the streak and waits
        // 2000 ms, not 1000.
        w.advance(2100);
    }
    (void)g;
    EXPECT_EQ(w.scene(), "scene_title");
    EXPECT_TRUE(w.hasText("No more celebrity quizzes. More coming!"));
    w.advance(3300);
    EXPECT_FALSE(w.hasText("No more celebrity quizzes. More coming!"));
}

// The scene is opened without the mode that the title screen's button would pass.
TEST(PlayScreenEntry, WithoutParametersAnErrorToastAndTheTitle500msLater) {
    ScreensWorld w;
    w.bootToTitle();
    w.game().composer.gotoScene("scene_game");
    w.advance(20);
    EXPECT_TRUE(w.hasText("An error occurred."));
    EXPECT_EQ(w.events("ERROR event.params==nil"), 1u);
    EXPECT_FALSE(w.game().question.savedData.currentQuestion) << "nothing else";
    EXPECT_EQ(w.scene(), "scene_game");
    // 490 ms after the scene change, just before the jump to the title; the next 30 ms reach 520
    // and pass it.
    w.advance(470);
    EXPECT_EQ(w.scene(), "scene_game");
    w.advance(30);
    EXPECT_EQ(w.scene(), "scene_title");
}

// A saved question whose person has left the content (a content update dropped them) used
// to send every entry back to the title with "An error occurred.", for good: it is dropped
// and a new question drawn.
TEST(PlayScreenEntry, AQuestionWhosePersonIsGoneIsDroppedForANewOne) {
    ScreensWorld w;
    w.writeCelebs(kTruths, kLies);
    Question q;
    q.lie = LieCatalogue::newLie("He was never here.", "Nobody", TYPE_CELEB, "123.5", 1);
    // The content written above holds only Ada Lovelace, so this question's person cannot be
    // looked up.
    q.personId = "Nobody";
    q.type = TYPE_CELEB;
    q.truths = {"One.", "Two."};
    q.answer = 2;
    // The save has to exist before the boot, which is when the game reads it.
    w.world.writeSave("question.txt", toJson(QuestionSavedData{q}));
    w.bootToTitle();
    w.world.testEngine().tapImage("images/btn_celebrities_516x117.png");
    w.advance(200);
    ASSERT_EQ(w.scene(), "scene_game");
    EXPECT_FALSE(w.hasText("An error occurred."));
    // No event may show that the layout was tried with the missing person: the question must be
    // dropped before that.
    EXPECT_EQ(w.events("p was nil in makeQuestionDisplayObjects()"), 0u);
    const auto& current = w.game().question.savedData.currentQuestion;
    ASSERT_TRUE(current);
    EXPECT_EQ(current->personId, "Ada Lovelace");
    w.advance(2500);
    EXPECT_EQ(w.scene(), "scene_game");
    EXPECT_TRUE(w.hasText("Ada Lovelace"));
    // The new question is the saved one.
    w.game().saver.flush();
    auto saved = w.world.readSave("question.txt");
    ASSERT_TRUE(saved);
    EXPECT_EQ((*saved)["currentQuestion"]["personId"], "Ada Lovelace");
}

TEST(PlayScreenEntry, FriendsModeDropsACelebrityQuestionAndOffersInvitations) {
    ScreensWorld w;
    w.writeCelebs(kTruths, kLies);
    w.bootToTitle();
    w.enterCelebrities();
    ASSERT_TRUE(w.game().question.savedData.currentQuestion);
    w.dismissInstructions();
    // Goes straight to the friends mode while a celebrity question is still saved, which makes the
    // two modes clash.
    w.game().composer.gotoScene("scene_game", {{"mode", TYPE_FRIEND}});
    w.advance(100);
    EXPECT_EQ(w.scene(), "scene_title");
    EXPECT_FALSE(w.game().question.savedData.currentQuestion) << "the celebrity question was dropped";
    // All five lies are still available: dropping a question is not the same as identifying its
    // lie.
    EXPECT_EQ(w.game().lie.celebLiesNotYetIdentified.size(), kLies.size()) << "its lie stays unidentified";
    ASSERT_TRUE(w.hasText("You have no friends who have quizzes left for you to play. Invite more friends now?"));
    ASSERT_TRUE(w.tap("Later"));
    w.advance(100);
    EXPECT_EQ(w.events("Asked if wanted to invite more friends: Clicked Later"), 1u);
    EXPECT_EQ(w.topPopup(), std::nullopt);
}

// The play screen's pictures are fetched ahead while the celebrities load: no frame of the
// screen decodes one on the game thread or makes a large copy (the background's and the
// instructions' copies come from the worker), each is decoded once, and a second visit
// decodes none again while they are held.
TEST(PlayScreenPictures, AreDecodedAheadOfTheScreenAndOnce) {
    ScreensWorld w;
    w.bootToTitle();
    // The cast to a reference throws if the backend keeps no statistics, so the test cannot pass
    // on missing counts.
    auto stats = [&] { return dynamic_cast<engine::RenderStatsSource&>(w.engine().backend()).renderStats(); };
    // Draws a frame after each 100 ms step, since work done in draws is counted only when frames
    // are drawn. The ASSERT leaves only this lambda, not the test, but still marks it failed.
    auto run = [&](int64_t ms) {
        for (int64_t t = 0; t < ms; t += 100) {
            w.advance(100);
            std::string error;
            ASSERT_TRUE(w.engine().drawNow(error)) << error;
        }
    };
    run(100);  // the title and its pictures
    // The baseline is taken after the title's own pictures are decoded, so the differences below
    // belong to the play screen.
    const auto before = stats();
    const size_t pictures = SceneGame::pictures(w.game().lie).size();
    ASSERT_TRUE(w.world.testEngine().tapImage("images/btn_celebrities_516x117.png"));
    // Entry waits for loading, so this polls for up to 80 steps of 100 ms, 8 seconds in all, and
    // the check after it reports a screen that never came.
    for (int i = 0; i < 80 && w.scene() != "scene_game"; ++i) run(100);
    ASSERT_EQ(w.scene(), "scene_game");
    run(2500);
    w.dismissInstructions();
    w.answerCorrectly();
    run(1500);
    const auto played = stats();
    EXPECT_EQ(played.picturesDecodedInDraws, before.picturesDecodedInDraws) << "decoded on the game thread";
    // Equality catches both faults: a larger difference means a picture decoded twice, a smaller
    // one a listed picture never fetched.
    EXPECT_EQ(played.picturesDecoded - before.picturesDecoded, pictures) << "each of the screen's pictures once";
    EXPECT_EQ(played.largeCopiesInDraws, before.largeCopiesInDraws) << "a large copy made in a draw";

    ASSERT_TRUE(w.world.testEngine().tapImage("images/back_107x96.png"));
    run(1000);
    ASSERT_EQ(w.scene(), "scene_title");
    ASSERT_TRUE(w.world.testEngine().tapImage("images/btn_celebrities_516x117.png"));
    for (int i = 0; i < 80 && w.scene() != "scene_game"; ++i) run(100);
    run(1500);
    // Compared with the count after the first visit, so a single picture decoded again fails the
    // test.
    EXPECT_EQ(stats().picturesDecoded, played.picturesDecoded) << "held: not decoded again";
}

}  // namespace
TEST(PlayScreenLayout, TheCreditLineOfAShortPhotoStaysBesideItAndClearOfTheName) {
    // Statements of the greatest length leave the photo little room.
    const std::string longText(88, 'm');
    ScreensWorld w;
    // One lie and two truths leave no choice of statements, so the drawn question is known to be
    // the long one. Each statement has 88 + 2 = 90 characters.
    w.world.writeSave("celebs.txt",
                      nlohmann::json::array({{{"name", "Charles Dickens"},
                                              {"picurl", "https://upload.wikimedia.org/wikipedia/commons/d.jpg"},
                                              {"truths", {longText + " a", longText + " b"}},
                                              {"lies", {longText + " c"}}}}));
    w.bootToTitle();
    SceneGame& g = w.enterCelebrities();
    w.dismissInstructions();
    // Gives the photo time to slide in and come to rest, as its bounds are compared below.
    w.advance(2000);
    ASSERT_TRUE(g.attributionText);
    // Guards the premise: with a larger photo the checks below would pass without testing the
    // tight case.
    ASSERT_LT(g.photoSize, 150) << "the case needs a photo shorter than the credit line at size 10";
    const auto credit = g.attributionText->contentBounds();
    const auto photo = g.photo->contentBounds();
    const auto name = g.nameText->contentBounds();
    // Half a unit of slack at the photo's edges absorbs rounding; the gap to the name below gets
    // none.
    EXPECT_GE(credit.yMin, photo.yMin - 0.5);
    EXPECT_LE(credit.yMax, photo.yMax + 0.5);
    EXPECT_LE(credit.yMax, name.yMin) << "the credit line reaches into the name";
    EXPECT_GE(credit.xMin, photo.xMax - 0.5) << "beside the photo's right edge";
}

// Keyboard play: the instructions closed with Return, rows picked with 1-3 and marked with
// T / L or the arrows, Submit with Return; and Return on a focused button presses that one.
TEST_F(PlayScreen, AQuestionIsPlayedByKeyboardAlone) {
    SceneGame& g = w.enterCelebrities();
    // A full key press, down and up, followed by 50 ms so that its effect is in place before the
    // next check.
    auto press = [&](const std::string& name) {
        w.engine().injectKey(engine::KeyEvent{name, "down"});
        w.engine().injectKey(engine::KeyEvent{name, "up"});
        w.advance(50);
    };
    ASSERT_EQ(w.topPopup(), std::optional<std::string>("popup_instructions_playing"));
    press("1");  // the popup is in front: the rows are not the keyboard's
    EXPECT_FALSE(g.rows[0].check->getState());
    press("return");  // the popup's only button
    ASSERT_EQ(w.game().popups.numPopupsShowing(), 0);

    const int lie = w.lieRow();
    auto& keyboard = w.engine().keyboard();
    for (int row = 1; row <= 3; ++row) {
        press(std::to_string(row));
        // The digit alone moves the focus to that row's check; the mark comes only with the letter
        // pressed next.
        EXPECT_EQ(keyboard.focused(), g.rows[size_t(row - 1)].check.get()) << "row " << row;
        press(row == lie ? "l" : "t");
    }
    // The arrows mark the focused row too: left is true, right the lie, and back again.
    press(lie == 1 ? "left" : "right");
    // The order depends on whether the lie is in row 1, so the second arrow leaves row 1 with its
    // right mark: left then right if the lie is there, otherwise right then left. The loop below
    // would catch a wrong final mark.
    press(lie == 1 ? "right" : "left");
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(g.rows[size_t(row - 1)].cross->getState(), row == lie) << "row " << row;
        EXPECT_EQ(g.rows[size_t(row - 1)].check->getState(), row != lie) << "row " << row;
    }
    EXPECT_DOUBLE_EQ(g.submitButton->alpha, 1);
    // Taken before Return, as a rise of exactly one proves that the answer was submitted once and
    // judged right.
    const int64_t identified = w.game().lie.savedData.numberCelebLiesIdentified;
    press("return");
    EXPECT_EQ(w.game().lie.savedData.numberCelebLiesIdentified, identified + 1) << "Return submitted the answer";

    // Tab to the back arrow (the first control, top left): Return presses it, not Submit.
    w.advance(1500);
    ASSERT_EQ(w.scene(), "scene_game");
    // Clearing the focus makes Tab start from the first control, wherever the marking left it.
    keyboard.setFocus(nullptr);
    press("tab");
    EXPECT_EQ(keyboard.focused(), g.backButton.get());
    // Return means Submit only while no other button has the focus; here it must go to the back
    // arrow and leave the screen.
    press("return");
    w.advance(600);
    EXPECT_EQ(w.scene(), "scene_title");
}

}  // namespace quibbly::testing
