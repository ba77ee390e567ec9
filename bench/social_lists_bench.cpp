// The game's scrolling lists, headless at 640 x 960, drawing included:
//   - a friends' leaderboard of 10 000 entries: building the board screen (going to it with
//     the board, 50 rows kept, the visible ones made) and a frame while the finger scrolls it.
//     Budgets: building <= 5 ms, median scroll frame <= 2 ms.
//   - the life-requests popup with 1 000 requests and the friend picker with 50 friends:
//     opening each, and a drag frame. Budgets: opening <= 5 ms, median drag frame <= 2 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/engine.h"
#include "kit/saver.h"
#include "screens/scene_leaderboard.h"
#include "shell/game.h"
#include "support/test_engine.h"

using namespace quibbly;

namespace {

using bench::median;
using bench::msSince;
using bench::p95;
using bench::Steady;
using bench::verdict;

struct World {
    std::unique_ptr<engine::TestEngine> te;
    std::unique_ptr<Game> game;

    World() {
        engine::TestEngineOptions o;
        o.resourcesDir = QUIBBLY_ASSETS_DIR;
        o.backgroundThread = true;  // as in the game: saves, and large scene parameters freed, off the game thread
        te = std::make_unique<engine::TestEngine>(o);
        engine::Engine& e = te->engine();
        te->http().fail("");  // unreachable servers: placeholders for every picture
        kit::Saver saver(e);
        saver.Save({{"fb_id", "42"}, {"fb_access_token", "tok"}, {"fbNumLogin", 1}}, "fb.txt");
        // 50 friends, 20 of whom play, saved just now (no fetch).
        nlohmann::json friends = nlohmann::json::array();
        for (int i = 0; i < 50; ++i)
            friends.push_back({{"id", std::to_string(5000 + i)},
                               {"name", "Friend number " + std::to_string(i)},
                               {"installed", i % 5 < 2}});
        saver.Save({{"allFriends", friends}, {"lastTimeSaved", e.epochSeconds()}}, "friends.txt");
        game = std::make_unique<Game>(e, bench::benchServices());
        game->start();
        e.advance(3000);
    }
    engine::Engine& engine() { return te->engine(); }
    void draw() { bench::draw(engine()); }
    // A drag over a list (bench::dragFrames), then time for the list to settle.
    std::vector<double> dragFrames(double x, double y0, double span, int frames) {
        std::vector<double> out = bench::dragFrames(engine(), x, y0, span, frames);
        engine().advance(2000);
        return out;
    }
};

nlohmann::json bigBoard(int n) {
    nlohmann::json entries = nlohmann::json::array();
    for (int i = 0; i < n; ++i)
        entries.push_back({{"UID_Player", std::to_string(1000 + i)},
                           {"Name_Player", "Player number " + std::to_string(i)},
                           {"NumCorrect", i % 17},
                           {"NumIncorrect", i % 5}});
    return {{"UID_Playee", "100"}, {"Name_Playee", "Ada Lovelace"}, {"entries", entries}};
}

void benchBoard() {
    constexpr double kBuildBudgetMs = 5.0, kFrameBudgetMs = 2.0;
    World w;
    const nlohmann::json board = bigBoard(10000);
    std::vector<double> buildMs, frameMs, copyMs;
    size_t rows = 0, made = 0;
    for (int round = 0; round < 15; ++round) {
        w.game->composer.gotoScene("scene_title");
        w.engine().advance(100);
        auto c0 = Steady::now();
        nlohmann::json params = board;
        copyMs.push_back(msSince(c0));
        // As the list screen does: the board handed over (its copy made before, timed apart).
        auto t0 = Steady::now();
        w.game->composer.gotoScene(SceneLeaderboard::kName, std::move(params));
        buildMs.push_back(msSince(t0));
        auto* scene = dynamic_cast<SceneLeaderboard*>(w.game->composer.scene(SceneLeaderboard::kName));
        rows = scene->numEntryRows();
        made = scene->list->numRenderedRows();
        w.draw();
        if (round % 3 == 0) {
            const auto& l = *scene->list;
            auto f = w.dragFrames(l.x + 120, l.y + l.viewHeight() - 30, 200, 120);
            frameMs.insert(frameMs.end(), f.begin(), f.end());
        }
    }
    std::printf("\nfriends' leaderboard of 10000 entries, headless 640x960: %zu entry rows kept, %zu made\n", rows,
                made);
    std::printf("  building the board screen: median %.3f ms, p95 %.3f ms over %zu rounds   budget: <= %.1f ms   %s\n",
                median(buildMs), p95(buildMs), buildMs.size(), kBuildBudgetMs,
                verdict(median(buildMs) <= kBuildBudgetMs));
    std::printf("  (the caller's copy of the 10000-entry board it hands over: median %.3f ms, not counted)\n",
                median(copyMs));
    std::printf(
        "  scroll frame (touch, frame, drawing): median %.3f ms, p95 %.3f ms over %zu frames   budget: median "
        "<= %.1f ms   %s\n",
        median(frameMs), p95(frameMs), frameMs.size(), kFrameBudgetMs, verdict(median(frameMs) <= kFrameBudgetMs));
}

void printPopup(const char* what, const std::vector<double>& openMs, const std::vector<double>& frameMs) {
    constexpr double kOpenBudgetMs = 5.0, kFrameBudgetMs = 2.0;
    std::printf("\n%s, headless 640x960\n", what);
    std::printf("  opening it: median %.3f ms, p95 %.3f ms over %zu rounds   budget: <= %.1f ms   %s\n", median(openMs),
                p95(openMs), openMs.size(), kOpenBudgetMs, verdict(median(openMs) <= kOpenBudgetMs));
    std::printf(
        "  drag frame (touch, frame, drawing): median %.3f ms, p95 %.3f ms over %zu frames   budget: median <= "
        "%.1f ms   %s\n",
        median(frameMs), p95(frameMs), frameMs.size(), kFrameBudgetMs, verdict(median(frameMs) <= kFrameBudgetMs));
}

void benchRequestsPopup() {
    World w;
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < 1000; ++i)
        list.push_back({{"id", std::to_string(90000 + i)},
                        {"from", {{"id", std::to_string(7000 + i)}, {"name", "Sender number " + std::to_string(i)}}},
                        {"data", i % 3 == 0 ? "send.life" : (i % 3 == 1 ? "request.life" : "fake.request.life")}});
    w.te->http().respond("/es/s/CP", 200, nlohmann::json{{"status", 0}, {"apprequests", list}}.dump());
    std::vector<double> openMs, frameMs;
    for (int round = 0; round < 10; ++round) {
        w.game->popups.popOffAll();
        w.engine().advance(100);
        // The fetch goes out; opening is the frame its reply arrives in (the reply decoded, the
        // popup built, its first rows made).
        w.game->fb_apprequests_popup.getAppRequests(nullptr, AppRequestsOptions::gameButtons(8, true));
        auto t0 = Steady::now();
        w.engine().advance(17);
        openMs.push_back(msSince(t0));
        if (!w.game->fb_apprequests_popup.popupGroup) {
            std::printf("requests popup did not open\n");
            return;
        }
        w.draw();
        if (round % 3 == 0) {
            const auto& l = *w.game->fb_apprequests_popup.popupGroup->list;
            // Dragged from the space left of the buttons.
            auto f = w.dragFrames(l.x + 120, l.y + l.viewHeight() - 30, 220, 120);
            frameMs.insert(frameMs.end(), f.begin(), f.end());
        }
    }
    printPopup("life-requests popup with 1000 requests", openMs, frameMs);
}

void benchPicker() {
    World w;
    std::vector<double> openMs, frameMs;
    for (int round = 0; round < 10; ++round) {
        w.game->popups.popOffAll();
        w.engine().advance(100);
        auto t0 = Steady::now();
        w.game->fb_askfriends_popup.askFriends(
            nullptr, [] {},
            FbAskfriendsPopup::Options{"images/btn1_background_516x118.png",
                                       {{"text", "Ask Friends"},
                                        {"fixedWidth", 172},
                                        {"fixedHeight", 39.33},
                                        {"fontSize", 26},
                                        {"fontNum", 8},
                                        {"textColor", "blue"}}});
        openMs.push_back(msSince(t0));
        auto popup = w.game->fb_askfriends_popup.popupGroup.lock();
        if (!popup) {
            std::printf("friend picker did not open\n");
            return;
        }
        w.draw();
        if (round % 3 == 0) {
            const auto& l = *popup->list;
            auto f = w.dragFrames(l.x + 200, l.y + l.viewHeight() - 20, 220, 120);
            frameMs.insert(frameMs.end(), f.begin(), f.end());
        }
    }
    printPopup("friend picker with 50 friends", openMs, frameMs);
}

}  // namespace

int main() {
    benchBoard();
    benchRequestsPopup();
    benchPicker();
    return 0;
}
