// A frame of the engine without rendering: 400 display objects on the stage, 20 running
// transitions and 50 pending timers (a few of them repeating, so timers do fire). Budget:
// median <= 50 us per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/backends.h"
#include "engine/engine.h"
#include "support/fake_http.h"

using namespace engine;

namespace {

constexpr double kBudgetUs = 50.0;
std::vector<double> g_frameUs;
size_t g_objects = 0, g_transitions = 0, g_timers = 0;

// Counts the node itself and then, for a group, everything below it, so one of the groups of 19
// objects yields 20. Counted from the stage's root, the total also includes the groups that hold
// the layers.
size_t countObjects(const DisplayObject& o) {
    size_t n = 1;
    if (o.kind() == ObjectKind::group)
        for (const auto& c : static_cast<const Group&>(o).children()) n += countObjects(*c);
    return n;
}

struct World {
    std::unique_ptr<Engine> engine;
    uint64_t fired = 0;

    World() {
        // The clock is made first because FakeHttp is built on a reference to it. Moving the
        // unique_ptr into the setup hands over ownership but leaves the clock at the same address.
        auto clock = std::make_unique<VirtualClock>();
        EngineSetup s;
        s.http = std::make_unique<FakeHttp>(*clock);
        s.clock = std::move(clock);
        s.backend = makeHeadlessBackend(640, 960, {});
        s.documentsDir = (std::filesystem::temp_directory_path() / "quibbly_engine_frame_bench").string();
        s.resourcesDir = QUIBBLY_ASSETS_DIR;
        s.renderEveryFrame = false;
        s.quietConsole = true;
        engine = std::make_unique<Engine>(std::move(s));

        DisplayFactory& d = engine->display();
        Group& layer = engine->stage().scenes();
        // 20 groups of 19 objects (rectangles, texts, pictures) plus the groups themselves.
        std::vector<std::shared_ptr<DisplayObject>> movers;
        for (int g = 0; g < 20; ++g) {
            auto group = d.newGroup(&layer);
            group->x = 16.0 * g;
            for (int i = 0; i < 19; ++i) {
                std::shared_ptr<DisplayObject> o;
                // The order of the tests decides the mix: i = 0 passes both and becomes a text.
                // Each group gets 4 texts (0, 5, 10, 15), 2 pictures (7, 14) and 13 rectangles.
                if (i % 5 == 0)
                    o = d.newText(group.get(), "Text " + std::to_string(i), 10, 20.0 * i, "", 14);
                else if (i % 7 == 0)
                    o = d.newImage(group.get(), "images/heart_86x68.png", 43, 34);
                else
                    o = d.newRect(group.get(), 10, 20.0 * i, 30, 12);
                // Index 3 is a rectangle in every group, which gives one mover per group, 20 in
                // all.
                if (i == 3) movers.push_back(o);
            }
        }
        // 20 transitions that stay running for the whole measurement.
        for (auto& m : movers) {
            TweenParams p;
            p.x = 300;
            p.alpha = 0.2;
            p.time = 1000 * 1000 * 1000;
            p.easing = easing::inOutQuad;
            engine->transitions().to(m, p);
        }
        // 50 pending timers: 45 far in the future, 5 repeating every 50 to 90 ms.
        for (int i = 0; i < 45; ++i) engine->timers().after(3600 * 1000 + i, [] {});
        // The callbacks capture this, so the World must stay where it was built while the timers
        // live.
        for (int i = 0; i < 5; ++i)
            engine->timers().performWithDelay(
                50 + 10 * i, [this](const TimerEvent&) { ++fired; }, 0);
    }
};

// The library may call this several times while it looks for an iteration count that fills
// MinTime. Each call builds a new World, but g_frameUs keeps the frames of all the calls.
void BM_EngineFrameNoRender(benchmark::State& state) {
    World w;
    w.engine->advance(100);  // settle: first steps taken
    g_objects = countObjects(w.engine->stage().root());
    g_transitions = w.engine->transitions().activeCount();
    g_timers = w.engine->timers().pendingCount();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        w.engine->advance(17);  // one frame
        auto t1 = std::chrono::steady_clock::now();
        double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
        g_frameUs.push_back(us);
        // The library expects seconds: 40 us is passed as 0.00004. UseManualTime below makes it
        // use this value instead of its own timing.
        state.SetIterationTime(us / 1e6);
    }
    state.counters["timers_fired"] = static_cast<double>(w.fired);
}
BENCHMARK(BM_EngineFrameNoRender)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A filter on the command line can leave the benchmark out; the indexing below needs at least
    // one frame.
    if (g_frameUs.empty()) return 0;
    std::sort(g_frameUs.begin(), g_frameUs.end());
    double median = g_frameUs[g_frameUs.size() / 2];
    // The integer division keeps the index below the size: 1 frame gives 0, 200 frames give 190.
    double p95 = g_frameUs[g_frameUs.size() * 95 / 100];
    std::printf("\nengine frame without rendering (%zu display objects, %zu running transitions, %zu pending timers)\n",
                g_objects, g_transitions, g_timers);
    std::printf("  median %.2f us, p95 %.2f us over %zu frames   budget: median <= %.0f us   %s\n", median, p95,
                g_frameUs.size(), kBudgetUs, median <= kBudgetUs ? "within budget" : "OVER BUDGET");
    // The verdict is only printed; a run over budget still exits with 0.
    return 0;
}
