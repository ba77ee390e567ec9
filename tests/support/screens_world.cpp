/*
 * Plays the game as a user would, by tapping displayed objects and advancing virtual time.
 * bootToTitle() comes first, then enterCelebrities(); both poll for their screen and throw if it
 * does not appear. mark() and submit() need the play screen to exist, as they dereference it
 * unchecked. The answer helpers take the lie's row from lieRow() and pass through those two.
 */
#include "screens_world.h"

#include <stdexcept>

namespace quibbly::testing {

void ScreensWorld::restart(int64_t secondsLater) {
    world.restart(secondsLater, false);
    // Set before booting, so requests made during start-up already find the rule.
    world.http().fail("");
    bootToTitle();
}

Game& ScreensWorld::bootToTitle() {
    boot(true);
    // Waits at most 100 steps of 100 ms, ten virtual seconds, and stops as soon as the title
    // shows.
    for (int i = 0; i < 100 && scene() != "scene_title"; ++i) advance(100);
    if (scene() != "scene_title") throw std::runtime_error("no title screen after start-up");
    advance(100);
    return game();
}

void ScreensWorld::tapObject(const engine::DisplayObject& obj, int64_t holdMs) {
    const auto b = obj.contentBounds();
    world.testEngine().tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, holdMs);
}

SceneGame* ScreensWorld::playScreen() { return dynamic_cast<SceneGame*>(game().composer.scene(SceneGame::kName)); }

SceneGame& ScreensWorld::enterCelebrities() {
    auto* title = game().composer.scene("scene_title");
    if (!title) throw std::runtime_error("no title screen");
    if (!world.testEngine().tapImage("images/btn_celebrities_516x117.png")) throw std::runtime_error("no Celebrities");
    for (int i = 0; i < 80 && scene() != "scene_game"; ++i) advance(100);
    if (scene() != "scene_game") throw std::runtime_error("no play screen");
    advance(2500);
    return *playScreen();
}

int ScreensWorld::lieRow() {
    const auto& q = game().question.savedData.currentQuestion;
    if (!q) throw std::runtime_error("no current question");
    return q->answer;
}

void ScreensWorld::dismissInstructions() {
    if (topPopup() == std::optional<std::string>("popup_instructions_playing")) {
        tap("Ok, Let's Play!");
        advance(100);
    }
}

void ScreensWorld::writeCelebs(const std::vector<std::string>& truths, const std::vector<std::string>& lies,
                               const std::string& name) {
    world.writeSave(
        "celebs.txt",
        nlohmann::json::array(
            {{{"name", name}, {"picurl", "https://pics.example/ada.jpg"}, {"truths", truths}, {"lies", lies}}}));
}

void ScreensWorld::mark(int crossRow) {
    SceneGame& g = *playScreen();
    for (size_t i = 0; i < g.rows.size(); ++i) {
        auto& row = g.rows[i];
        // Rows are indexed from 0 but crossRow counts from 1: crossRow 2 crosses index 1 and
        // checks the others.
        const bool cross = static_cast<int>(i) + 1 == crossRow;
        auto& want = cross ? row.cross : row.check;
        // A mark that is already set is not tapped again.
        if (!want->getState()) tapObject(*want);
    }
}

void ScreensWorld::submit() {
    SceneGame& g = *playScreen();
    tapObject(*g.submitButton);
    advance(100);
}

void ScreensWorld::answerCorrectly() {
    mark(lieRow());
    submit();
}

void ScreensWorld::answerWrongly() {
    // Picks another of the three rows: lie 1 gives 2, 2 gives 3, and 3 wraps to 1.
    mark(lieRow() % 3 + 1);
    submit();
}

}  // namespace quibbly::testing
