#pragma once
// The font table: sixteen entries, each the font name to ask the engine for and a vertical
// correction as a fraction of the font size. A text of size s in font n is drawn
// s * offset(n) content units lower than it would otherwise sit (higher when negative);
// every text the kit draws applies it.
//
// Constructing Fonts fills both lists from the platform flags and registers the bundled
// font files with the engine under every name the table may hand out (family names and
// the Android font-file names), so any simulated platform finds them.
#include <array>
#include <string>

#include "kit/platform_flags.h"

namespace engine {
class Engine;
}

namespace kit {

class Fonts {
public:
    static constexpr int kNumFonts = 16;
    static constexpr int kSystemFont = 0;

    Fonts(engine::Engine& engine, const PlatformFlags& platform);

    // Entry n of the table: "" is the system font.
    std::array<std::string, kNumFonts> _ttf_font;
    std::array<double, kNumFonts> _ttf_font_offset{};

    // Font name of entry n (the system font for a number outside the table).
    std::string font(int fontNum) const;
    // Vertical correction of entry n (0 outside the table).
    double offset(int fontNum) const;

private:
    engine::Engine& m_engine;
};

}  // namespace kit
