#pragma once
// What the game's scrolling lists share: row colours from the skin (odd rows the first
// colour, even rows the second, the pressed row the third, lines the fourth) and row texts
// fitted to a width.
#include <memory>
#include <string>

#include "engine/display.h"
#include "engine/table_view.h"

namespace kit {

class Fonts;
class StringExtensions;
struct Skin;

// Row i (0-based: the first row is odd). pressable false: the row shows no pressed colour
// (filler rows, lists without row taps).
engine::RowOptions skinRowOptions(const Skin& skin, size_t index, double height, bool pressable = true);

// A one-line text, left-aligned at x and centred on y, starting at size and made smaller one
// point at a time until it fits maxWidth (getFontSizeThatFit). A text that would need a size
// under kMinFittedSize to fit (a name of hundreds of characters) keeps that size and is cut,
// at a character boundary, with "..." at its end.
constexpr double kMinFittedSize = 8;
std::shared_ptr<engine::Text> newFittedRowText(engine::Engine& engine, const Fonts& fonts,
                                               const StringExtensions& strings, engine::Group& parent,
                                               const std::string& text, double x, double y, int fontNum, double size,
                                               double maxWidth, const engine::Color& color);

// Cuts text to at most maxCodePoints characters (UTF-8; invalid bytes count as one each).
std::string cutToCodePoints(const std::string& text, size_t maxCodePoints);

}  // namespace kit
