#pragma once
// What the benchmarks share: wall-clock times, the median and 95th percentile of a set of
// them, the budget's verdict, a finger dragging over a list, and the services of a Game that
// a benchmark builds (the test doubles of the services that would write files or open
// windows; the rest are the Game's own sandboxes).
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "platform/analytics.h"
#include "platform/game_network.h"
#include "platform/mail.h"
#include "platform/share_sheet.h"
#include "platform/sms.h"
#include "shell/platform_services.h"

namespace bench {

using Steady = std::chrono::steady_clock;

inline double msSince(Steady::time_point t0) {
    return std::chrono::duration<double, std::milli>(Steady::now() - t0).count();
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double p95(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 95 / 100)];
}

inline const char* verdict(bool ok) { return ok ? "within budget" : "OVER BUDGET"; }

// Draws the stage as the backend would show it.
inline void draw(engine::Engine& e) { e.backend().render(e.stage(), e.contentArea()); }

// Drags the point (x, y0) up and down by span for `frames` frames, one 12-unit move and one
// 17 ms frame each, and returns each frame's time: the move, the frame, the drawing.
inline std::vector<double> dragFrames(engine::Engine& e, double x, double y0, double span, int frames) {
    std::vector<double> out;
    e.injectTouch(engine::TouchEvent::Phase::began, x, y0);
    double y = y0, dir = -1;
    for (int i = 0; i < frames; ++i) {
        y += dir * 12;
        if (y < y0 - span || y > y0) dir = -dir;
        auto t0 = Steady::now();
        e.injectTouch(engine::TouchEvent::Phase::moved, x, y);
        e.advance(17);
        draw(e);
        out.push_back(msSince(t0));
    }
    e.injectTouch(engine::TouchEvent::Phase::ended, x, y);
    return out;
}

// The services of a benchmark's Game: analytics, the game network, mail, SMS and the share
// sheet as test doubles.
inline quibbly::PlatformServices benchServices() {
    quibbly::PlatformServices services;
    services.flurry = std::make_unique<quibbly::TestFlurry>();
    services.gameAnalytics = std::make_unique<quibbly::TestGameAnalytics>();
    services.gameNetwork = std::make_unique<quibbly::TestGameNetwork>();
    services.mail = std::make_unique<quibbly::TestMail>();
    services.sms = std::make_unique<quibbly::TestSms>();
    services.shareSheet = std::make_unique<quibbly::TestShareSheet>();
    return services;
}

}  // namespace bench
