// The play screen, headless at 640 x 960, with every module of the game loaded and the saves
// going to real files:
//
//  1. Entry animations: each round enters the play screen anew (photo from the picture cache
//     sliding in, name and three statements fading in) and times every frame of the first
//     2000 ms, logic and drawing together. Budget: median frame <= 4 ms.
//  2. Submit to the next question: a correct answer tapped on Submit, timed as the work the
//     player waits for outside the 1000 ms pause: the tap, the frame that judges the answer
//     (identifying the lie, "lie.txt", "question.txt", reports) with its drawing, and the
//     frame at the end of the pause that lays out the next question and draws it (a new
//     question, its saves, the lifetime-value record, the rating check). The frames of the
//     button's 30 ms pressed look count with their logic only. Budget: <= 5 ms per answer
//     (median), and the tighter one of an instant answer: median <= 2 ms, p95 <= 3 ms. The saves reach the disk through
//     the engine's background queue, as in the game; the time until they are all on disk is printed beside the budget.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/draw/render_stats.h"
#include "engine/engine.h"
#include "kit/saver.h"
#include "kit/string_extensions.h"
#include "screens/scene_game.h"
#include "shell/game.h"
#include "social/fb_pics.h"
#include "support/test_engine.h"

using namespace quibbly;

namespace {

constexpr double kFrameBudgetMs = 4.0;
constexpr double kAnswerBudgetMs = 5.0;
// What a player should feel as instant: the next question's first frame this soon after the
// tap, typically and nearly always.
constexpr double kAnswerMedianGoalMs = 2.0;
constexpr double kAnswerP95GoalMs = 3.0;
constexpr double kFrameMs = 1000.0 / 60;

// --documents DIR: where the saves go (a fresh directory under the system's temporary
// directory by default).
std::string g_documentsParent;
std::vector<double> g_entryFrameMs;
std::vector<double> g_answerWorkMs;
std::vector<double> g_answerCpuMs;
std::vector<double> g_pauseFrameMs;
std::vector<double> g_onDiskMs;
std::vector<double> g_answerDrawCpuMs;
std::vector<double> g_answerPixels;
uint64_t g_pausePixels = 0;

using Clock = bench::Steady;
using bench::median;
using bench::msSince;
using bench::p95;
double cpuMs() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

struct World {
    std::unique_ptr<engine::TestEngine> te;
    std::unique_ptr<Game> game;

    World() {
        engine::TestEngineOptions o;
        o.resourcesDir = QUIBBLY_ASSETS_DIR;
        if (!g_documentsParent.empty()) {
            static int n = 0;
            o.documentsDir = g_documentsParent + "/quibbly_play_screen_bench_" + std::to_string(++n);
            std::filesystem::remove_all(o.documentsDir);
            std::filesystem::create_directories(o.documentsDir);
        }
        o.backgroundThread = true;  // the saves go to disk off the game thread, as in the game
        te = std::make_unique<engine::TestEngine>(o);
        engine::Engine& e = te->engine();
        te->http().fail("");  // unreachable servers: the packaged celebrities, no downloads

        // A player past the first-play instructions, with every celebrity photo on disk.
        kit::Saver saver(e);
        saver.Save({{"identifiedLies", nlohmann::json::array({"0"})},
                    {"numberCelebLiesIdentified", 1},
                    {"numberFriendLiesIdentified", 0}},
                   "lie.txt");
        std::ifstream in(std::string(QUIBBLY_ASSETS_DIR) + "/master.jsp");
        nlohmann::json master = nlohmann::json::parse(in, nullptr, false);
        for (const auto& c : master.value("celebs", nlohmann::json::array())) {
            if (!c.contains("picurl") || !c["picurl"].is_string()) continue;
            std::filesystem::copy_file(std::string(QUIBBLY_ASSETS_DIR) + "/Icon-152.png",
                                       e.files().pathForFile(FbPics::fileNameForURL(c["picurl"].get<std::string>()),
                                                             engine::BaseDir::documents),
                                       std::filesystem::copy_options::overwrite_existing);
        }

        game = std::make_unique<Game>(e, bench::benchServices());
        game->start();
        e.advance(500);
        // The list is built off the game thread: frames until it is current.
        bool loaded = false;
        game->person.loadCelebs("master", [&loaded] { loaded = true; });
        for (int i = 0; i < 200 && !loaded; ++i) {
            e.advance(17);
            e.finishBackgroundWork();
        }
    }
    engine::Engine& engine() { return te->engine(); }
    SceneGame& play() { return *dynamic_cast<SceneGame*>(game->composer.scene(SceneGame::kName)); }
    void draw() { bench::draw(engine()); }
    uint64_t pixelsDrawn() {
        return dynamic_cast<engine::RenderStatsSource&>(engine().backend()).renderStats().pixelsDrawn;
    }
    // One frame of logic and its drawing; returns the time it took.
    double frame() {
        auto t0 = Clock::now();
        engine().advance(static_cast<int64_t>(kFrameMs + 0.5));
        draw();
        return msSince(t0);
    }
    void enter() {
        game->composer.gotoScene("scene_game", {{"mode", TYPE_CELEB}});
        engine().advance(0);
    }
};

void BM_PlayScreenEntryAnimations(benchmark::State& state) {
    World w;
    // This player answered "Don't ask again" to the rating prompt: entering the screen over
    // and over would otherwise bring the prompt up and leave it over every later round.
    w.game->rating.savedData.optedOut = true;
    w.enter();
    w.draw();  // warms the caches: pictures decoded, the fonts' glyphs
    for (auto _ : state) {
        w.game->composer.gotoScene("scene_title");
        w.engine().advance(20);
        auto t0 = Clock::now();
        w.enter();
        double total = msSince(t0);
        for (int f = 0; f < 120; ++f) {  // the first 2000 ms
            double ms = w.frame();
            if (f == 0) ms += total;  // entering belongs to the first frame
            g_entryFrameMs.push_back(ms);
            total += ms;
        }
        state.SetIterationTime(total / 1000.0);
    }
}
BENCHMARK(BM_PlayScreenEntryAnimations)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Wall time and the game thread's CPU time of the pieces that count.
struct Work {
    double wallMs = 0, cpuMs = 0;
    template <class F>
    void add(F&& f) {
        auto w0 = Clock::now();
        double c0 = ::cpuMs();
        f();
        wallMs += msSince(w0);
        cpuMs += ::cpuMs() - c0;
    }
};

void BM_SubmitToNextQuestion(benchmark::State& state) {
    World w;
    w.enter();
    for (int f = 0; f < 150; ++f) w.frame();
    const auto step = [&w] { w.engine().advance(static_cast<int64_t>(kFrameMs + 0.5)); };
    for (auto _ : state) {
        SceneGame& g = w.play();
        const auto& q = w.game->question.savedData.currentQuestion;
        if (!q) {
            state.SkipWithError("no question left");
            break;
        }
        for (int n = 1; n <= 3; ++n) {
            auto& row = g.rows[n - 1];
            (n == q->answer ? row.cross : row.check)->setState(true);
        }
        g.onToggle();
        // The player takes a moment between the last mark and the tap.
        for (int f = 0; f < 10; ++f) w.frame();
        const auto b = g.submitButton->contentBounds();
        const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;

        Work work, drawing;
        const uint64_t pixelsBefore = w.pixelsDrawn();
        work.add([&] {
            w.engine().injectTouch(engine::TouchEvent::Phase::began, x, y);
            w.engine().injectTouch(engine::TouchEvent::Phase::ended, x, y);
        });
        // The button acts 30 ms after a short press; the frames of that wait only draw the
        // pressed look, so only their logic counts, then the drawing of the judging frame.
        for (int f = 0; f < 10 && w.game->question.savedData.currentQuestion; ++f) work.add(step);
        const bool answered = !w.game->question.savedData.currentQuestion;
        drawing.add([&] { w.draw(); });
        // The pause (not counted), then the frame that shows the next question.
        for (int f = 0; f < 200 && !w.game->question.savedData.currentQuestion; ++f) {
            Work frame, frameDrawing;
            frame.add(step);
            const uint64_t pausePixels = w.pixelsDrawn();
            frameDrawing.add([&] { w.draw(); });
            if (w.game->question.savedData.currentQuestion) {
                work.wallMs += frame.wallMs;
                work.cpuMs += frame.cpuMs;
                drawing.wallMs += frameDrawing.wallMs;
                drawing.cpuMs += frameDrawing.cpuMs;
            } else {
                g_pausePixels += w.pixelsDrawn() - pausePixels;
                g_pauseFrameMs.push_back(frame.wallMs);
            }
        }
        // Not counted: how long after that frame the answer's saves are all on disk.
        {
            auto t0 = Clock::now();
            w.engine().finishBackgroundWork();
            g_onDiskMs.push_back(msSince(t0));
        }
        g_answerPixels.push_back(static_cast<double>(w.pixelsDrawn() - pixelsBefore - g_pausePixels));
        g_pausePixels = 0;
        g_answerDrawCpuMs.push_back(drawing.cpuMs);
        work.wallMs += drawing.wallMs;
        work.cpuMs += drawing.cpuMs;
        g_answerWorkMs.push_back(work.wallMs);
        g_answerCpuMs.push_back(work.cpuMs);
        state.SetIterationTime(work.wallMs / 1000.0);
        // Let the new question's animations finish before the next round; every twelfth
        // question brings the rating prompt, which the player puts off.
        for (int f = 0; f < 130; ++f) step();
        if (w.engine().native().isAlertShowing()) {
            w.te->tap("Yes!");
            w.engine().advance(100);
            w.te->tap("Later");
            w.engine().advance(100);
        }
        if (!answered) {
            state.SkipWithError("the answer was not taken");
            break;
        }
    }
}
// One round per lie: the packaged celebrities hold a few hundred.
BENCHMARK(BM_SubmitToNextQuestion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(150);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--documents" && i + 1 < argc) {
            g_documentsParent = argv[++i];
        } else {
            args.push_back(argv[i]);
        }
    }
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_entryFrameMs.empty()) {
        double m = median(g_entryFrameMs);
        std::printf(
            "\nplay screen entry animations, headless 640x960 (photo sliding in, three statements fading in)\n");
        std::printf("  median frame %.3f ms, p95 %.3f ms over %zu frames   budget: median <= %.1f ms   %s\n", m,
                    p95(g_entryFrameMs), g_entryFrameMs.size(), kFrameBudgetMs,
                    m <= kFrameBudgetMs ? "within budget" : "OVER BUDGET");
    }
    if (!g_answerWorkMs.empty()) {
        double m = median(g_answerWorkMs);
        std::printf("\nSubmit to the next question's first frame, saves included, outside the pause (saves in %s)\n",
                    g_documentsParent.empty() ? "the temporary directory" : g_documentsParent.c_str());
        std::printf("  median %.3f ms, p95 %.3f ms over %zu answers   budget: <= %.1f ms   %s\n", m,
                    p95(g_answerWorkMs), g_answerWorkMs.size(), kAnswerBudgetMs,
                    m <= kAnswerBudgetMs ? "within budget" : "OVER BUDGET");
        const bool instant = m <= kAnswerMedianGoalMs && p95(g_answerWorkMs) <= kAnswerP95GoalMs;
        std::printf("  budget: median <= %.1f ms, p95 <= %.1f ms   %s\n", kAnswerMedianGoalMs, kAnswerP95GoalMs,
                    instant ? "within budget" : "OVER BUDGET");
        std::printf("  of it on the game thread's CPU: median %.3f ms, p95 %.3f ms\n", median(g_answerCpuMs),
                    p95(g_answerCpuMs));
        std::printf(
            "  of which drawing: median %.3f ms CPU, %.0f pixels of %d redrawn (the judging frame and the next "
            "question's)\n",
            median(g_answerDrawCpuMs), median(g_answerPixels), 640 * 960);
        std::printf(
            "  the saves are written off the game thread; all on disk a further median %.3f ms, p95 %.3f ms\n"
            "  after the next question's first frame (not counted: the player does not wait for it)\n",
            median(g_onDiskMs), p95(g_onDiskMs));
        std::printf("  (frames during the pause: median %.3f ms)\n", median(g_pauseFrameMs));
    }
    return 0;
}
