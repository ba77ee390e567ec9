/*
 * Palette colours are built at compile time from whole-number channels and paired with their
 * names. The constants are the one source of the values: the palette list copies them, and the
 * name search compares against the names stored in them. Two kinds of brightness change read their
 * factor in opposite ways: shade darkens below 1, while getDarker darkens above 1. Both give back
 * a new colour and leave the constant as it was.
 */
#pragma once
// The palette: named colours as process-wide constant values. A NamedColor can be called
// (colour()) or read as an engine::Color wherever one is expected, so code passes the
// colour itself around and turns it into channels at the moment it fills something.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/types.h"

namespace kit {

// Usable in constant expressions, so whole colours can be constexpr. A default-made one equals
// Colors::none: the same name and four zero channels.
struct NamedColor {
    // Not owned: the text must outlive the value and its copies, as the string literals used here
    // do. byName reads it as a terminated string, so it must not be null.
    const char* name = "none";
    engine::Color value{0, 0, 0, 0};
    constexpr engine::Color operator()() const { return value; }
    // Being implicit, it lets a constant go straight into shade or getDarker, which take an
    // engine::Color; the name is dropped on the way.
    constexpr operator engine::Color() const { return value; }
};

// Channels given as whole numbers 0..255, stored as fractions.
constexpr NamedColor rgba255(const char* name, int r, int g, int b, int a = 255) {
    // Dividing by 255.0 keeps the division in floating point; with an integer 255, every channel
    // from 0 to 254 would become 0. So 128 becomes about 0.502 and 255 exactly 1. The range is not
    // checked, and leaving out alpha gives an opaque colour.
    return NamedColor{name, engine::Color{r / 255.0, g / 255.0, b / 255.0, a / 255.0}};
}

// The same hue darker (factor below 1) or lighter towards white (factor above 1), alpha
// kept: for a named colour that must stay recognisable but read on a light background.
constexpr engine::Color shade(const engine::Color& c, double factor) {
    // Scales towards black: factor 0.5 turns (1, 0.4, 0.4) into (0.5, 0.2, 0.2), and factor 1
    // changes nothing. The factor should not be negative, since nothing here limits the channels
    // from below.
    if (factor <= 1) return engine::Color{c.r * factor, c.g * factor, c.b * factor, c.a};
    // The share of the way to white, capped at 1: factor 1.25 gives 0.25, and 2 or more gives 1,
    // which is plain white. Without the cap, channels would overshoot 1.
    const double t = factor - 1 > 1 ? 1 : factor - 1;
    // Each channel covers the share t of its own distance to 1, so 0.4 with t = 0.25 becomes 0.4 +
    // 0.6 * 0.25 = 0.55, and a channel already at 1 stays there.
    return engine::Color{c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

// The static constexpr members are implicitly inline, so they need no definition in a source file.
// Each name string repeats its identifier and is what byName searches for, so rename both
// together.
class Colors {
public:
    // Colours used by the kit and the game.
    static constexpr NamedColor none = rgba255("none", 0, 0, 0, 0);
    static constexpr NamedColor white = rgba255("white", 255, 255, 255);
    static constexpr NamedColor black = rgba255("black", 0, 0, 0);
    // Stored as 1, about 0.376 and about 0.376: a softened red, not the full primary.
    static constexpr NamedColor red = rgba255("red", 255, 96, 96);
    static constexpr NamedColor green = rgba255("green", 128, 255, 128);
    static constexpr NamedColor blue = rgba255("blue", 100, 128, 255);
    static constexpr NamedColor yellow = rgba255("yellow", 255, 255, 0);
    static constexpr NamedColor purple = rgba255("purple", 200, 142, 255);
    static constexpr NamedColor cyan = rgba255("cyan", 160, 235, 225);
    static constexpr NamedColor orange = rgba255("orange", 255, 167, 0);
    // The names of the neutral grays do not show their order. From light to dark: crazylightgray
    // 250, superlightgray 245, verylightgray 230, lightgray 200, kindalightgray 180, gray 128,
    // kindadarkgray 100, prettydarkgray 80, darkgray 64, verydarkgray 32.
    static constexpr NamedColor lightgray = rgba255("lightgray", 200, 200, 200);
    static constexpr NamedColor superlightgray = rgba255("superlightgray", 245, 245, 245);
    static constexpr NamedColor crazylightgray = rgba255("crazylightgray", 250, 250, 250);
    static constexpr NamedColor gray = rgba255("gray", 128, 128, 128);
    static constexpr NamedColor darkgray = rgba255("darkgray", 64, 64, 64);
    static constexpr NamedColor verydarkgray = rgba255("verydarkgray", 32, 32, 32);
    static constexpr NamedColor lightblue = rgba255("lightblue", 110, 190, 255);
    static constexpr NamedColor verylightblue = rgba255("verylightblue", 200, 210, 255);
    static constexpr NamedColor verydarkblue = rgba255("verydarkblue", 0, 0, 50);
    static constexpr NamedColor button_orange = rgba255("button_orange", 255, 83, 0);
    static constexpr NamedColor pimsel_darkgreen = rgba255("pimsel_darkgreen", 102, 140, 35);
    static constexpr NamedColor pimsel_brown = rgba255("pimsel_brown", 80, 78, 28);
    static constexpr NamedColor quarn_bluegreen = rgba255("quarn_bluegreen", 66, 199, 135);
    static constexpr NamedColor quibbly_purplishblue = rgba255("quibbly_purplishblue", 205, 217, 247);
    static constexpr NamedColor quibbly_blue = rgba255("quibbly_blue", 73, 100, 216);
    static constexpr NamedColor quibbly_orange = rgba255("quibbly_orange", 255, 102, 45);
    static constexpr NamedColor quibbly_green = rgba255("quibbly_green", 139, 197, 63);

    // The rest of the palette (no screen of this game uses them); all opaque.
    static constexpr NamedColor teal = rgba255("teal", 0, 128, 128);
    static constexpr NamedColor darkorange = rgba255("darkorange", 255, 140, 0);
    static constexpr NamedColor offwhite = rgba255("offwhite", 250, 248, 240);
    static constexpr NamedColor verylightgray = rgba255("verylightgray", 230, 230, 230);
    static constexpr NamedColor kindalightgray = rgba255("kindalightgray", 180, 180, 180);
    static constexpr NamedColor kindadarkgray = rgba255("kindadarkgray", 100, 100, 100);
    static constexpr NamedColor prettydarkgray = rgba255("prettydarkgray", 80, 80, 80);
    static constexpr NamedColor pink = rgba255("pink", 255, 170, 200);
    static constexpr NamedColor darkgreen = rgba255("darkgreen", 0, 110, 40);
    static constexpr NamedColor lightyellow = rgba255("lightyellow", 255, 255, 170);
    static constexpr NamedColor mediumgreen = rgba255("mediumgreen", 60, 180, 75);
    static constexpr NamedColor darkred = rgba255("darkred", 150, 20, 20);
    static constexpr NamedColor pureblue = rgba255("pureblue", 0, 0, 255);
    static constexpr NamedColor pleasantblue = rgba255("pleasantblue", 70, 130, 220);
    static constexpr NamedColor paleyellow = rgba255("paleyellow", 255, 245, 190);
    static constexpr NamedColor faintyellow = rgba255("faintyellow", 255, 252, 225);
    static constexpr NamedColor brown = rgba255("brown", 140, 90, 40);
    static constexpr NamedColor lightred = rgba255("lightred", 255, 150, 150);
    static constexpr NamedColor lightgreen = rgba255("lightgreen", 180, 255, 180);
    static constexpr NamedColor tan = rgba255("tan", 210, 180, 140);
    static constexpr NamedColor pimsel_lightbrown = rgba255("pimsel_lightbrown", 160, 130, 80);
    static constexpr NamedColor pimsel_lightblue = rgba255("pimsel_lightblue", 150, 200, 235);
    static constexpr NamedColor pimsel_tan = rgba255("pimsel_tan", 222, 200, 160);
    static constexpr NamedColor pimsel_tan_lighter = rgba255("pimsel_tan_lighter", 238, 224, 195);
    static constexpr NamedColor pimsel_gray = rgba255("pimsel_gray", 110, 110, 105);
    static constexpr NamedColor pimsel_gold = rgba255("pimsel_gold", 230, 180, 40);
    static constexpr NamedColor pimsel_orange = rgba255("pimsel_orange", 240, 130, 30);
    // Distinct from pimsel_brown (80, 78, 28); the digit is part of the name byName looks for.
    static constexpr NamedColor pimsel_brown2 = rgba255("pimsel_brown2", 110, 80, 45);
    static constexpr NamedColor pimsel_score_purple = rgba255("pimsel_score_purple", 120, 60, 160);
    static constexpr NamedColor pimsel_score_gold_emboss = rgba255("pimsel_score_gold_emboss", 255, 225, 120);
    // From here to superdarkred, each hue has a base, a light and a superdark colour. They are
    // separate literals, so changing a base does not move its companions.
    static constexpr NamedColor particle_yellow = rgba255("particle_yellow", 255, 230, 60);
    static constexpr NamedColor particle_yellow_light = rgba255("particle_yellow_light", 255, 245, 160);
    static constexpr NamedColor superdarkyellow = rgba255("superdarkyellow", 90, 80, 0);
    static constexpr NamedColor particle_green = rgba255("particle_green", 80, 220, 80);
    static constexpr NamedColor particle_green_light = rgba255("particle_green_light", 170, 255, 170);
    static constexpr NamedColor superdarkgreen = rgba255("superdarkgreen", 0, 50, 0);
    static constexpr NamedColor particle_blue = rgba255("particle_blue", 70, 140, 255);
    static constexpr NamedColor particle_blue_light = rgba255("particle_blue_light", 170, 205, 255);
    static constexpr NamedColor superdarkblue = rgba255("superdarkblue", 0, 0, 30);
    static constexpr NamedColor particle_purple = rgba255("particle_purple", 170, 90, 240);
    static constexpr NamedColor particle_purple_light = rgba255("particle_purple_light", 215, 180, 255);
    static constexpr NamedColor superdarkpurple = rgba255("superdarkpurple", 40, 0, 60);
    static constexpr NamedColor particle_red = rgba255("particle_red", 240, 60, 60);
    static constexpr NamedColor particle_red_light = rgba255("particle_red_light", 255, 170, 170);
    static constexpr NamedColor superdarkred = rgba255("superdarkred", 60, 0, 0);
    static constexpr NamedColor quibbly_verylightteal = rgba255("quibbly_verylightteal", 215, 245, 240);
    static constexpr NamedColor quibbly_heartred = rgba255("quibbly_heartred", 230, 40, 60);
    static constexpr NamedColor googleplay_green = rgba255("googleplay_green", 52, 168, 83);
    static constexpr NamedColor facebook_blue = rgba255("facebook_blue", 59, 89, 152);

    // Every named colour, in the order above.
    static const std::vector<NamedColor>& all();
    // The colour of that name, or nothing for an unknown name.
    static std::optional<NamedColor> byName(std::string_view name);

    // Red, green and blue divided by factor; alpha unchanged.
    static engine::Color getDarker(const engine::Color& c, double factor);
    // Red, green and blue multiplied by factor (not limited to 1); alpha unchanged.
    static engine::Color getLighter(const engine::Color& c, double factor);
    // The four channels as a list: red, green, blue, alpha.
    static std::array<double, 4> getTable(const engine::Color& c);
    struct Channels {
        double r = 0, g = 0, b = 0, a = 0;
        // Compares the four doubles exactly, so channels reached by different arithmetic may
        // differ in the last bits and count as unequal.
        bool operator==(const Channels&) const = default;
    };
    // The values of getTable reached by name instead of by index, copied without limiting them to
    // 0..1.
    static Channels getTableComplex(const engine::Color& c);
};

}  // namespace kit
