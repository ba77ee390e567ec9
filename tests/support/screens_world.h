#pragma once
// ScreensWorld: a TestWorld whose Game has doubles for every service a screen reaches
// (analytics, game network, mail, text messages, share sheet, store; the ads stay the
// device's sandboxes), plus the helpers the screen tests share: starting up to the title
// screen, reading the displayed question, marking rows and submitting.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/scene_game.h"
#include "screens/scene_title.h"
#include "shell/game.h"
#include "test_world.h"

namespace quibbly::testing {

class ScreensWorld {
public:
    // Every request without a more recent rule fails at once as a refused connection (the
    // servers are unreachable); tests add their own rules on top.
    explicit ScreensWorld(TestWorldOptions options = {}) : world(screenOptions(std::move(options))) {
        world.http().fail("");
    }

    // Loads every module and, with start, runs start-up.
    Game& boot(bool start = true) { return world.boot(start); }
    // A second launch over the same documents directory, secondsLater on the wall clock.
    void restart(int64_t secondsLater);
    // Boots and waits for the title screen.
    Game& bootToTitle();

    Game& game() { return world.game(); }
    engine::Engine& engine() { return world.engine(); }
    void advance(int64_t ms) { world.advance(ms); }
    bool tap(const std::string& text, int64_t holdMs = 0) { return world.tap(text, holdMs); }
    bool hasText(const std::string& text) { return world.find(text) != nullptr; }
    std::string scene() { return game().composer.currentSceneName(); }
    std::optional<std::string> topPopup() { return game().popups.getTypeOfTopPopup(); }
    size_t events(const std::string& name) { return game().analytics_log.count("flurry", name); }
    // Taps the centre of a display object.
    void tapObject(const engine::DisplayObject& obj, int64_t holdMs = 0);

    // The play screen (null before it was entered).
    SceneGame* playScreen();
    // Celebrities from the title screen, then past the entry animations.
    SceneGame& enterCelebrities();
    // Marks every row: check on rows other than crossRow, cross on crossRow (1-based).
    void mark(int crossRow);
    void submit();
    // Marks the lie of the current question and submits.
    void answerCorrectly();
    // Marks a truth as the lie and submits.
    void answerWrongly();
    int lieRow();
    // Closes the first-play instructions when they are in front.
    void dismissInstructions();

    // Writes the celebrity cache ("celebs.txt") that a load falls back to when the content
    // server cannot be reached: one person with these truths and lies (before boot).
    void writeCelebs(const std::vector<std::string>& truths, const std::vector<std::string>& lies,
                     const std::string& name = "Ada Lovelace");

    TestWorld world;
    // The world's doubles of the current run (they follow each boot and restart).
    TestFlurry*& flurry = world.flurry;
    TestGameAnalytics*& gameAnalytics = world.gameAnalytics;
    TestGameNetwork*& gameNetwork = world.gameNetwork;
    TestMail*& mail = world.mail;
    TestSms*& sms = world.sms;
    TestShareSheet*& shareSheet = world.shareSheet;
    TestStore*& store = world.store;

private:
    static TestWorldOptions screenOptions(TestWorldOptions options) {
        options.adDoubles = false;
        options.messageDoubles = true;
        return options;
    }
};

}  // namespace quibbly::testing
