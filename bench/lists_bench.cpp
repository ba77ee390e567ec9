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

#include "engine/table_view.h"
#include "support/test_engine.h"

using namespace engine;

namespace {

using Steady = std::chrono::steady_clock;
double msSince(Steady::time_point t0) { return std::chrono::duration<double, std::milli>(Steady::now() - t0).count(); }

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double p95(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 95 / 100)];
}

const char* verdict(bool ok) { return ok ? "within budget" : "OVER BUDGET"; }

// Drags the point (x, y0) up and down by `span` for `frames` frames, one move per frame, and
// returns each frame's time: the move, the frame, the drawing.
std::vector<double> dragFrames(TestEngine& te, double x, double y0, double span, int frames) {
    Engine& e = te.engine();
    std::vector<double> out;
    e.injectTouch(TouchEvent::Phase::began, x, y0);
    double y = y0, dir = -1;
    const double step = 12;
    for (int i = 0; i < frames; ++i) {
        y += dir * step;
        if (y < y0 - span || y > y0) dir = -dir;
        auto t0 = Steady::now();
        e.injectTouch(TouchEvent::Phase::moved, x, y);
        e.advance(17);
        e.backend().render(e.stage(), e.contentArea());
        out.push_back(msSince(t0));
    }
    e.injectTouch(TouchEvent::Phase::ended, x, y);
    return out;
}

}  // namespace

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
        e.backend().render(e.stage(), e.contentArea());  // pictures decoded before the drag
        auto f = dragFrames(te, 160, 380, 250, 120);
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
