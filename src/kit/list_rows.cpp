/*
 * Colours list rows by their position and makes one-line row texts that fit a width.
 * newFittedRowText first asks the string helper for a fitting size; if that is below the minimum,
 * it searches for the longest beginning that fits, and cutToCodePoints makes each trial. Nothing
 * is remembered between calls.
 */
#include "kit/list_rows.h"

#include "engine/engine.h"
#include "kit/fonts.h"
#include "kit/string_extensions.h"
#include "kit/widget_skin.h"

namespace kit {

engine::RowOptions skinRowOptions(const Skin& skin, size_t index, double height, bool pressable) {
    engine::RowOptions r;
    r.height = height;
    r.rowColor = index % 2 == 0 ? skin.rowColors[0]() : skin.rowColors[1]();
    // A row that cannot be pressed gets its own colour as over colour, so a touch changes nothing.
    r.overColor = pressable ? skin.rowColors[2]() : r.rowColor;
    r.lineColor = skin.rowColors[3]();
    return r;
}

std::string cutToCodePoints(const std::string& text, size_t maxCodePoints) {
    size_t count = 0, i = 0;
    while (i < text.size()) {
        // Tested before the next character is read: a limit of 0 gives an empty string, and a text
        // of exactly maxCodePoints characters leaves the loop uncut.
        if (count == maxCodePoints) return text.substr(0, i);
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t len = 1;
        if (c >= 0xF0 && c <= 0xF4)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC2 && c < 0xE0)
            len = 2;
        // A sequence cut short or with a wrong follower byte: its lead byte counts alone.
        if (len > 1) {
            if (i + len > text.size()) len = 1;
            for (size_t k = 1; k < len; ++k)
                if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) len = 1;
        }
        i += len;
        ++count;
    }
    return text;
}

std::shared_ptr<engine::Text> newFittedRowText(engine::Engine& engine, const Fonts& fonts,
                                               const StringExtensions& strings, engine::Group& parent,
                                               const std::string& text, double x, double y, int fontNum, double size,
                                               double maxWidth, const engine::Color& color) {
    const std::string font = fonts.font(fontNum);
    auto& measurer = engine.display().measurer();
    std::string shown = text;
    double fitted = strings.getFontSizeThatFit(shown, size, maxWidth, fontNum);
    if (fitted < kMinFittedSize) {
        fitted = kMinFittedSize;
        // Count the characters, then drop them from the end until the rest fits.
        size_t n = 0;
        for (size_t i = 0; i < text.size(); ++i)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
        size_t lo = 0, hi = n;
        while (lo < hi) {  // the most characters that fit, by halving
            // Rounding up shrinks the range on each pass: with lo 4 and hi 5, mid is 5; rounded
            // down it would be 4, and lo = mid would repeat forever.
            const size_t mid = (lo + hi + 1) / 2;
            if (measurer.lineWidth(font, fitted, cutToCodePoints(text, mid) + "...") <= maxWidth)
                lo = mid;
            else
                hi = mid - 1;
        }
        // If no character fits beside the dots, lo is 0 and only "..." is shown.
        shown = cutToCodePoints(text, lo) + "...";
    }
    auto t = engine.display().newText(&parent, shown, x, y + fonts.offset(fontNum) * fitted, font, fitted);
    t->anchorX = 0;
    t->setFillColor(color);
    return t;
}

}  // namespace kit
