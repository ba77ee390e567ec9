// Scrolling lists, headless at 640 x 960, drawing included:
//   - a bare list of 1 000 rows (a text and a picture each): making it, and a frame while the
//     finger drags it (the touch, the frame's timers, the rows that scroll in, the drawing).
//     Budgets: making <= 5 ms, median drag frame <= 2 ms.
// The game's lists (the requests popup, the friend picker, the boards) are measured in
// social_lists_bench.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/table_view.h"
#include "support/test_engine.h"

using namespace engine;

using bench::median;
using bench::msSince;
using bench::p95;
using bench::Steady;
using bench::verdict;

int main() {
    constexpr double kBuildBudgetMs = 5.0, kFrameBudgetMs = 2.0;
    std::vector<double> buildMs, frameMs;
    size_t rendered = 0;
    for (int round = 0; round < 5; ++round) {
        TestEngine te;
        Engine& e = te.engine();
        auto scene = e.display().newGroup(&e.stage().scenes());
        e.display().newImage(scene.get(), "images/background_720x1280.jpg", 320, 480)->x = 160;
        TableViewOptions o;
        o.left = 10;
        o.top = 90;
        o.width = 300;
        o.height = 300;
        o.hideScrollBar = true;
        o.noLines = true;
        o.onRowRender = [&e](RowRenderEvent& ev) {
            auto t =
                e.display().newText(&ev.view, "Row number " + std::to_string(ev.index + 1), 70, ev.height / 2, "", 18);
            t->anchorX = 0;
            t->setFillColor(Color{0, 0, 0, 1});
            e.display().newImage(&ev.view, "images/pimsel_heart_82x69.png", 41, 35)->x = 30;
        };
        auto t0 = Steady::now();
        auto list = TableView::create(e, scene.get(), o);
        for (int i = 0; i < 1000; ++i)
            list->insertRow(RowOptions{70, i % 2 ? Color{0.93, 0.93, 1, 1} : Color{1, 1, 1, 1}});
        buildMs.push_back(msSince(t0));
        rendered = list->numRenderedRows();
        bench::draw(e);  // pictures decoded before the drag
        auto f = bench::dragFrames(e, 160, 380, 250, 120);
        frameMs.insert(frameMs.end(), f.begin(), f.end());
    }
    std::printf("\nbare list of 1000 rows (text + picture), headless 640x960, %zu rows made\n", rendered);
    std::printf("  making it: median %.3f ms over %zu rounds   budget: <= %.1f ms   %s\n", median(buildMs),
                buildMs.size(), kBuildBudgetMs, verdict(median(buildMs) <= kBuildBudgetMs));
    std::printf(
        "  drag frame (touch, frame, drawing): median %.3f ms, p95 %.3f ms over %zu frames   budget: median <= "
        "%.1f ms   %s\n",
        median(frameMs), p95(frameMs), frameMs.size(), kFrameBudgetMs, verdict(median(frameMs) <= kFrameBudgetMs));
    return 0;
}
