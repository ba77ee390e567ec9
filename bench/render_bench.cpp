// A headless frame drawn offscreen at 640 x 960: a full-screen background picture, 4 other
// pictures, 12 texts (4 of them wrapped over 3 lines) and 10 rectangles, with every cache
// warm, as a screen looks between changes. Budget: median <= 3 ms per frame, and no text
// rasterised again while the texts do not change.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/backends.h"
#include "engine/draw/render_stats.h"
#include "engine/engine.h"
#include "support/fake_http.h"

using namespace engine;

namespace {

// The budget is held against the median, so a few slow frames on a busy machine do not decide the
// verdict.
constexpr double kBudgetMs = 3.0;
// These three carry results out of the benchmark function to main. Google Benchmark may call that
// function several times while it looks for an iteration count: g_frameMs then gathers the frames
// of every call, while the other two keep the last call's values.
std::vector<double> g_frameMs;
uint64_t g_rasterisedInLoop = 0;
size_t g_wrappedLines = 0;

struct Scene {
    std::unique_ptr<Engine> engine;
    size_t wrappedLines = 0;

    // Builds everything once; no picture, text or rectangle changes afterwards, so draws after the
    // first can be served from caches.
    Scene() {
        auto clock = std::make_unique<VirtualClock>();
        EngineSetup s;
        // FakeHttp must be made from *clock before the next line moves the pointer away. The move
        // hands over ownership but leaves the clock object at the same address.
        s.http = std::make_unique<FakeHttp>(*clock);
        s.clock = std::move(clock);
        s.backend = makeHeadlessBackend(640, 960, {});
        s.documentsDir = (std::filesystem::temp_directory_path() / "quibbly_render_bench").string();
        s.resourcesDir = QUIBBLY_ASSETS_DIR;
        s.renderEveryFrame = false;
        s.quietConsole = true;
        engine = std::make_unique<Engine>(std::move(s));
        // Both fonts are registered before the texts below ask for them by name.
        engine->backend().registerFont("condensed",
                                       std::string(QUIBBLY_ASSETS_DIR) + "/fonts/RobotoCondensed-Regular.ttf");
        engine->backend().registerFont("title", std::string(QUIBBLY_ASSETS_DIR) + "/fonts/AmaticSC-Bold.ttf");

        DisplayFactory& d = engine->display();
        Group& layer = engine->stage().scenes();
        auto bg = d.newImage(&layer, "images/background_720x1280.jpg", 320, 480);
        bg->x = 160;
        bg->y = 240;
        const char* pictures[4] = {"images/logo_545x548.png", "images/btn_celebrities_516x117.png",
                                   "images/btn_friends_516x118.png", "images/heart_86x68.png"};
        for (int i = 0; i < 4; ++i) {
            auto img = d.newImage(&layer, pictures[i], i == 0 ? 150 : 172, i == 0 ? 150 : 39);
            img->x = 160;
            img->y = 90 + i * 60.0;
        }
        const char* wrapped = "Which of these three statements about this person is the lie? Two are true.";
        // Three kinds of text, four of each: i 0 to 3 wrapped at width 200, 4 to 7 embossed, 8 to
        // 11 on one line.
        for (int i = 0; i < 12; ++i) {
            std::shared_ptr<Text> t;
            if (i < 4) {
                t = d.newText(&layer, wrapped, 160, 300 + i * 45.0, "condensed", 14, 200, TextAlign::center);
                // Summed over the four wrapped texts: 3 lines each would give 12.
                wrappedLines += t->lines().size();
            } else if (i < 8) {
                auto e = d.newEmbossedText(&layer, "Button " + std::to_string(i), 60, 20 + i * 30.0, "title", 24);
                e->setEmbossColor({1, 1, 1, 0.6}, {0, 0, 0, 0.6});
                t = e;
            } else {
                t = d.newText(&layer, "Lives: " + std::to_string(i), 260, 20 + i * 30.0, "", 16);
            }
            t->setFillColor({1, 1, 1, 1});
        }
        // A step of 26 with a width of 24 leaves gaps of 2. Odd i are rounded, and i = 0, 3, 6 and
        // 9 get a stroke, so plain and rounded shapes are both drawn with and without one.
        for (int i = 0; i < 10; ++i) {
            std::shared_ptr<Rect> r;
            if (i % 2)
                r = d.newRoundedRect(&layer, 40 + i * 26.0, 450, 24, 40, 8);
            else
                r = d.newRect(&layer, 40 + i * 26.0, 450, 24, 40);
            r->setFillColor({0.2, 0.3 + i * 0.05, 0.8, 0.7});
            if (i % 3 == 0) {
                r->strokeWidth = 2;
                r->setStrokeColor({1, 1, 1, 1});
            }
        }
    }
    void draw() { engine->backend().render(engine->stage(), engine->contentArea()); }
    // The cast is to a reference, so a backend that does not implement RenderStatsSource throws
    // std::bad_cast here instead of reporting zeros.
    RenderStats stats() { return dynamic_cast<RenderStatsSource&>(engine->backend()).renderStats(); }
};

void BM_HeadlessFrame640x960(benchmark::State& state) {
    Scene scene;
    scene.draw();  // warms the caches: pictures decoded, texts rasterised once
    // Read after the warming draw, so that the first rasterising of each text is left out of the
    // difference taken after the loop.
    const uint64_t before = scene.stats().textsRasterised;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        scene.draw();
        auto t1 = std::chrono::steady_clock::now();
        double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        g_frameMs.push_back(ms);
        // Google Benchmark wants seconds here: a frame of 3 ms is passed as 0.003. UseManualTime
        // makes it count these values, so the bookkeeping around draw() is left out.
        state.SetIterationTime(ms / 1000.0);
    }
    g_rasterisedInLoop = scene.stats().textsRasterised - before;
    g_wrappedLines = scene.wrappedLines;
    state.counters["texts_rasterised_in_loop"] = static_cast<double>(g_rasterisedInLoop);
    state.counters["wrapped_lines"] = static_cast<double>(scene.wrappedLines);
}
BENCHMARK(BM_HeadlessFrame640x960)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Nothing was measured, for instance when a benchmark filter matched no name; the indexing
    // below needs at least one element.
    if (g_frameMs.empty()) return 0;
    std::sort(g_frameMs.begin(), g_frameMs.end());
    double median = g_frameMs[g_frameMs.size() / 2];
    // Integer arithmetic keeps the index below the size: 200 frames give index 190, and a single
    // frame gives 0.
    double p95 = g_frameMs[g_frameMs.size() * 95 / 100];
    std::printf("\nheadless frame 640x960 (1 background + 4 pictures, 12 texts with %zu wrapped lines, 10 rects)\n",
                g_wrappedLines);
    std::printf("  median %.3f ms, p95 %.3f ms over %zu frames   budget: median <= %.1f ms   %s\n", median, p95,
                g_frameMs.size(), kBudgetMs, median <= kBudgetMs ? "within budget" : "OVER BUDGET");
    std::printf("  texts rasterised again with unchanged texts: %llu   budget: 0   %s\n",
                static_cast<unsigned long long>(g_rasterisedInLoop),
                g_rasterisedInLoop == 0 ? "within budget" : "OVER BUDGET");
    // A missed budget shows in the printed verdict alone; the exit code stays 0.
    return 0;
}
