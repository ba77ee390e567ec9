// Lines of text as the fonts shape, measure and rasterise them: names and statements come
// from the server and from other players, any bytes at all. The first byte picks the font and
// the pixel size; the rest is the line. What is measured and what is drawn must agree, and
// the drawn pixels hold the colour everywhere.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/draw/font_library.h"

namespace {

// Lines are wrapped to the screen's width before they are drawn; a longer input only makes a
// longer line of the same glyphs.
constexpr size_t kLongestLine = 4096;

engine::FontLibrary& fonts() {
    static engine::FontLibrary* library = [] {
        auto* f = new engine::FontLibrary([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
        f->registerFont("amatic", std::string(QUIBBLY_ASSETS_DIR) + "/fonts/AmaticSC-Bold.ttf");
        f->registerFont("condensed", std::string(QUIBBLY_ASSETS_DIR) + "/fonts/RobotoCondensed-Regular.ttf");
        return f;
    }();
    return *library;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* const kFamilies[] = {"", "amatic", "condensed"};
    const char* family = kFamilies[data[0] % 3];
    const int pixels = 4 + (data[0] / 3) % 80;
    const std::string line(reinterpret_cast<const char*>(data + 1), std::min(size - 1, kLongestLine));
    engine::FontLibrary& f = fonts();
    const std::string& file = f.fileFor(family);

    const engine::FontLibrary::Extent extent = f.lineExtent(file, pixels, line);
    const engine::Pixels drawn = f.drawLine(file, pixels, 0x12, 0x34, 0x56, line);
    if (drawn.width() != extent.width || drawn.height() != extent.height) __builtin_trap();
    if (extent.width < 0 || extent.height < 0) __builtin_trap();
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if ((drawn.row(y)[x] & 0xffffff) != 0x123456) __builtin_trap();
    // Measured at the measuring size, a line is exactly as wide as drawn there.
    const engine::Pixels measuring = f.drawLine(file, engine::FontLibrary::kMeasurePixels, 0, 0, 0, line);
    if (f.lineWidth(family, engine::FontLibrary::kMeasurePixels, line) != measuring.width()) __builtin_trap();
    return 0;
}
