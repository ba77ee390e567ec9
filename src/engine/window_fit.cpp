#include "window_fit.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "files.h"
#include "json_util.h"

namespace engine {

namespace {

constexpr int kMinSide = 100;
constexpr int kTitleBar = 32;  // room kept above (and, for balance, below) the window at 96 DPI

}  // namespace

double dpiScale(double horizontalDpi) {
    if (!(horizontalDpi > 0) || !std::isfinite(horizontalDpi)) return 1;
    double s = std::round(horizontalDpi / 96.0 * 4) / 4;
    return std::clamp(s, 1.0, 8.0);
}

ScreenRect fitWindow(const ScreenRect& usable, double scale, int wantW, int wantH) {
    const int margin = int(std::lround(kTitleBar * scale));
    const double w0 = wantW * scale, h0 = wantH * scale;
    const double availW = std::max(kMinSide, usable.w - 2 * margin);
    const double availH = std::max(kMinSide, usable.h - 2 * margin);
    const double s = std::min({1.0, availW / w0, availH / h0});
    ScreenRect r;
    r.w = std::max(1, int(std::min(availW, double(std::lround(w0 * s)))));
    r.h = std::max(1, int(std::min(availH, double(std::lround(h0 * s)))));
    r.x = usable.x + (usable.w - r.w) / 2;
    r.y = usable.y + (usable.h - r.h) / 2;
    return r;
}

bool placementFits(const ScreenRect& saved, const std::vector<ScreenRect>& usable) {
    if (saved.w < kMinSide || saved.h < kMinSide) return false;
    for (const auto& u : usable) {
        if (saved.x >= u.x && saved.y >= u.y && saved.x + saved.w <= u.x + u.w && saved.y + saved.h <= u.y + u.h)
            return true;
    }
    return false;
}

std::optional<WindowPlacement> readPlacement(const std::string& path) {
    // A placement is a line of JSON; a FIFO or a huge file at the name is none.
    auto text = Files::readFileAt(path, 4096);
    if (!text) return std::nullopt;
    auto j = parseJson(*text);
    if (!j || !j->is_object()) return std::nullopt;
    for (const char* k : {"x", "y", "width", "height"})
        if (!j->contains(k) || !(*j)[k].is_number_integer()) return std::nullopt;
    auto clampInt = [](int64_t v) { return int(std::clamp<int64_t>(v, -100000, 100000)); };
    WindowPlacement p;
    p.rect = {clampInt(getInt(*j, "x")), clampInt(getInt(*j, "y")), clampInt(getInt(*j, "width")),
              clampInt(getInt(*j, "height"))};
    p.fullscreen = getBool(*j, "fullscreen", false);
    return p;
}

bool writePlacement(const std::string& path, const WindowPlacement& p) {
    Json j{{"x", p.rect.x}, {"y", p.rect.y}, {"width", p.rect.w}, {"height", p.rect.h}, {"fullscreen", p.fullscreen}};
    // Written new beside the name and renamed over it, never through a link at either name.
    return Files::writePrivateFile(path, toJson(j) + '\n');
}

}  // namespace engine
