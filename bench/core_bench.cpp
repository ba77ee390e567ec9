// The game core's budgets:
//   - building the celebrity list and regenerating the lie lists for 10 000 people with 5 lies
//     each against 50 000 identified ids: <= 30 ms; and growing linearly: 100 000 people
//     <= 12 x the time of 10 000;
//   - markAsIdentified with 50 000 identified ids, "lie.txt" saved: <= 10 ms on the game
//     thread (the file is written by the engine's background thread, as in the game; the time
//     until it is on disk is printed too);
//   - start-up to the title scene with a refused command server, headless: <= 200 ms of wall
//     time, reached through the refusal, never through the 3500 ms time-out.
// The list is built from the decoded content array, as the loader does (decoding the JSON text
// is not counted). The machine is shared, so the build is judged on the best and on the
// median of its rounds (the typical build); the growth is judged best against best, and the
// median against median is printed beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends.h"
#include "engine/engine.h"
#include "kit/saver.h"
#include "model/lie.h"
#include "shell/game.h"
#include "support/test_engine.h"

namespace {

using nlohmann::json;

constexpr int kLiesPerPerson = 5;
constexpr size_t kIdentified = 50000;

json makePeople(int n) {
    json entries = json::array();
    for (int i = 0; i < n; ++i) {
        std::string name = "Person number " + std::to_string(i);
        json lies = json::array();
        for (int l = 0; l < kLiesPerPerson; ++l)
            lies.push_back("This person once did thing " + std::to_string(l) + " somewhere far away.");
        entries.push_back(json{{"name", name},
                               {"picurl", "https://upload.wikimedia.org/p" + std::to_string(i) + ".jpg"},
                               {"truths", {"A true statement about them.", "Another true statement."}},
                               {"lies", lies}});
    }
    return entries;
}

// 50 000 identified ids: 5 000 of them lies of the first people (a tenth of the lies of
// 10 000 people), the rest ids of nobody. Both sizes skip the same 5 000 lies, so the
// 100 000-people list holds 11 times the records of the 10 000-people list.
constexpr size_t kMatching = 5000;
json identifiedFor(const json& people) {
    json ids = json::array();
    for (const auto& p : people) {
        for (const auto& l : p["lies"]) {
            if (ids.size() >= kMatching) break;
            ids.push_back(quibbly::LieCatalogue::generateId(p["name"].get<std::string>(), l.get<std::string>()));
        }
        if (ids.size() >= kMatching) break;
    }
    for (size_t i = 0; ids.size() < kIdentified; ++i) ids.push_back(std::to_string(1000000.5 + static_cast<double>(i)));
    return json{{"identifiedLies", ids}, {"numberCelebLiesIdentified", ids.size()}, {"numberFriendLiesIdentified", 0}};
}

struct Loaded {
    std::unique_ptr<engine::TestEngine> te;
    std::unique_ptr<quibbly::Game> game;
    json people;
};

// threaded: the saves are written by the engine's background thread, as in the game.
Loaded loadWithIdentified(int n, bool threaded = false) {
    Loaded w;
    engine::TestEngineOptions options;
    options.backgroundThread = threaded;
    w.te = std::make_unique<engine::TestEngine>(options);
    w.people = makePeople(n);
    kit::Saver(w.te->engine()).Save(identifiedFor(w.people), "lie.txt");
    w.game = std::make_unique<quibbly::Game>(w.te->engine(), quibbly::PlatformServices{});
    return w;
}

std::map<int, double> g_buildMs, g_buildMedianMs;
double g_pairRatioMedian = 0;

// Builds of 10 000 and of 100 000 people, in alternating rounds: the machine is shared and
// runs in faster and slower spells, and a ratio is only fair between builds made under the
// same conditions.
void BM_BuildCelebsAndLieLists(benchmark::State& state) {
    const int sizes[2] = {10000, 100000};
    Loaded worlds[2] = {loadWithIdentified(sizes[0]), loadWithIdentified(sizes[1])};
    std::vector<double> rounds[2], pairRatios;
    json entries;
    for (auto _ : state) {
        double ms[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            Loaded& w = worlds[k];
            // The loader builds from the decoded array it owns (saved to the cache first), so
            // the build may take the texts out of it; making (and dropping) each round's copy
            // is not counted. Each timed build follows an untimed one of the same size, so
            // neither size is timed with the caches the other one left.
            state.PauseTiming();
            entries = w.people;
            w.game->person.buildCelebs(std::move(entries));
            entries = w.people;
            state.ResumeTiming();
            auto t0 = std::chrono::steady_clock::now();
            w.game->person.buildCelebs(std::move(entries));
            auto t1 = std::chrono::steady_clock::now();
            ms[k] = std::chrono::duration<double, std::milli>(t1 - t0).count();
            rounds[k].push_back(ms[k]);
            benchmark::DoNotOptimize(w.game->lie.celebLiesNotYetIdentified.size());
        }
        pairRatios.push_back(ms[1] / ms[0]);
    }
    for (int k = 0; k < 2; ++k) {
        std::sort(rounds[k].begin(), rounds[k].end());
        g_buildMs[sizes[k]] = rounds[k].front();
        g_buildMedianMs[sizes[k]] = rounds[k][rounds[k].size() / 2];
        const std::string n = std::to_string(sizes[k]);
        state.counters["best_ms_" + n] = g_buildMs[sizes[k]];
        state.counters["median_ms_" + n] = g_buildMedianMs[sizes[k]];
        state.counters["lies_listed_" + n] = static_cast<double>(worlds[k].game->lie.celebLiesNotYetIdentified.size());
    }
    std::sort(pairRatios.begin(), pairRatios.end());
    g_pairRatioMedian = pairRatios[pairRatios.size() / 2];
}
BENCHMARK(BM_BuildCelebsAndLieLists)->Unit(benchmark::kMillisecond)->Iterations(15);

double g_markMs = 0;

double g_markOnDiskMs = 0;

// Timed on the game thread, where the player waits: finding and removing the lie, the record's
// text for "lie.txt". Its writing to disk runs on the background thread; the time until it is
// on disk is measured after each call (not counted) and printed beside the budget.
void BM_MarkAsIdentified(benchmark::State& state) {
    Loaded w = loadWithIdentified(20000, true);
    w.game->person.buildCelebs(w.people);
    double worst = 0, total = 0;
    int count = 0;
    std::vector<double> times, onDisk;
    for (auto _ : state) {
        auto& list = w.game->lie.celebLiesNotYetIdentified;
        if (list.empty()) break;
        quibbly::Lie lie = list[list.size() / 2];
        auto t0 = std::chrono::steady_clock::now();
        w.game->lie.markAsIdentified(lie);
        auto t1 = std::chrono::steady_clock::now();
        double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        worst = std::max(worst, ms);
        total += ms;
        ++count;
        times.push_back(ms);
        state.PauseTiming();
        w.te->engine().finishBackgroundWork();
        onDisk.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count());
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    std::sort(onDisk.begin(), onDisk.end());
    g_markMs = times.empty() ? 0 : times[times.size() / 2];
    g_markOnDiskMs = onDisk.empty() ? 0 : onDisk[onDisk.size() / 2];
    state.counters["median_ms"] = g_markMs;
    state.counters["mean_ms"] = count ? total / count : 0;
    state.counters["worst_ms"] = worst;
    state.counters["identified"] = static_cast<double>(w.game->lie.savedData.identifiedLies.size());
}
BENCHMARK(BM_MarkAsIdentified)->Unit(benchmark::kMillisecond)->Iterations(50);

double g_startupMs = 0;
int64_t g_startupVirtualMs = 0;

// A whole start-up over the real HTTP stack: the command server is 127.0.0.1:9, where nothing
// listens, so the check-in is refused and the title comes without waiting for the time-out.
void BM_StartupToTitleWithRefusedServer(benchmark::State& state) {
    double worst = 0;
    for (auto _ : state) {
        std::string docs = (std::filesystem::temp_directory_path() / "quibbly_core_bench_startup").string();
        std::filesystem::remove_all(docs);
        auto t0 = std::chrono::steady_clock::now();
        engine::EngineSetup s;
        s.clock = std::make_unique<engine::VirtualClock>(1767225600);
        s.backend = engine::makeHeadlessBackend(640, 960, {});
        s.http = engine::makeCurlHttp();
        s.documentsDir = docs;
        s.resourcesDir = QUIBBLY_ASSETS_DIR;
        s.config = json{{"commandServer", "127.0.0.1:9"}, {"contentServer", "127.0.0.1:9"}};
        engine::deviceByName("desktop", s.device);
        s.renderEveryFrame = false;
        s.quietConsole = true;
        engine::Engine eng(std::move(s));
        quibbly::Game game(eng, quibbly::PlatformServices{});
        game.start();
        // Frames as the driver's wait_network gives them: the virtual clock moves only by the
        // frames needed to deliver what the network brings.
        while (eng.scenes().currentSceneName() != "scene_title" && eng.nowMs() < 10000) {
            eng.rawHttp().waitForActivity(5);
            eng.advance(17);
        }
        auto t1 = std::chrono::steady_clock::now();
        double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
        worst = std::max(worst, ms);
        g_startupVirtualMs = std::max(g_startupVirtualMs, eng.nowMs());
    }
    g_startupMs = worst;
    state.counters["worst_wall_ms"] = worst;
    state.counters["virtual_ms"] = static_cast<double>(g_startupVirtualMs);
}
BENCHMARK(BM_StartupToTitleWithRefusedServer)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bool ok = true;
    auto line = [&](const char* what, double value, double budget, const char* unit) {
        bool pass = value <= budget;
        ok = ok && pass;
        std::printf("%-70s %10.2f %s  (budget <= %.2f %s)  %s\n", what, value, unit, budget, unit,
                    pass ? "ok" : "OVER BUDGET");
    };
    std::printf("\nBudgets\n");
    if (g_buildMs.count(10000)) {
        line("build celebs + lie lists, 10 000 people x 5 lies, 50 000 ids, median", g_buildMedianMs[10000], 30, "ms");
        line("build celebs + lie lists, 10 000 people x 5 lies, 50 000 ids, best", g_buildMs[10000], 30, "ms");
    }
    if (g_buildMs.count(10000) && g_buildMs.count(100000)) {
        line("growth: 100 000 people / 10 000 people, best / best", g_buildMs[100000] / g_buildMs[10000], 12, "x");
        std::printf("%-70s %10.2f x\n", "  (median / median)", g_buildMedianMs[100000] / g_buildMedianMs[10000]);
        std::printf("%-70s %10.2f x\n", "  (median of the ratios of rounds made one after the other)",
                    g_pairRatioMedian);
    }
    if (g_markMs > 0) {
        line("markAsIdentified with 50 000 ids (saves lie.txt), game thread, median", g_markMs, 10, "ms");
        std::printf("%-70s %10.2f ms\n", "  (then lie.txt on disk, written off the game thread, median)",
                    g_markOnDiskMs);
    }
    if (g_startupMs > 0) {
        line("start-up to scene_title, refused command server, wall time", g_startupMs, 200, "ms");
        line("  virtual time at the title (must come before the 3500 ms time-out)",
             static_cast<double>(g_startupVirtualMs), 3499, "ms");
    }
    return ok ? 0 : 1;
}
