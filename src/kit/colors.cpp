/*
 * Serves the palette as a searchable list and does plain channel arithmetic on colours. The list
 * is built once and shared, and the name search walks that same list, so a colour is found by name
 * only if it stands in it. The arithmetic and table functions keep no state and hand back new
 * values.
 */
#include "kit/colors.h"

namespace kit {

const std::vector<NamedColor>& Colors::all() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // good. A constant newly added to the class must be added here too, at the matching place.
    static const std::vector<NamedColor> palette = {
        none,
        white,
        black,
        red,
        green,
        blue,
        yellow,
        purple,
        cyan,
        orange,
        lightgray,
        superlightgray,
        crazylightgray,
        gray,
        darkgray,
        verydarkgray,
        lightblue,
        verylightblue,
        verydarkblue,
        button_orange,
        pimsel_darkgreen,
        pimsel_brown,
        quarn_bluegreen,
        quibbly_purplishblue,
        quibbly_blue,
        quibbly_orange,
        quibbly_green,
        teal,
        darkorange,
        offwhite,
        verylightgray,
        kindalightgray,
        kindadarkgray,
        prettydarkgray,
        pink,
        darkgreen,
        lightyellow,
        mediumgreen,
        darkred,
        pureblue,
        pleasantblue,
        paleyellow,
        faintyellow,
        brown,
        lightred,
        lightgreen,
        tan,
        pimsel_lightbrown,
        pimsel_lightblue,
        pimsel_tan,
        pimsel_tan_lighter,
        pimsel_gray,
        pimsel_gold,
        pimsel_orange,
        pimsel_brown2,
        pimsel_score_purple,
        pimsel_score_gold_emboss,
        particle_yellow,
        particle_yellow_light,
        superdarkyellow,
        particle_green,
        particle_green_light,
        superdarkgreen,
        particle_blue,
        particle_blue_light,
        superdarkblue,
        particle_purple,
        particle_purple_light,
        superdarkpurple,
        particle_red,
        particle_red_light,
        superdarkred,
        quibbly_verylightteal,
        quibbly_heartred,
        googleplay_green,
        facebook_blue,
    };
    return palette;
}

std::optional<NamedColor> Colors::byName(std::string_view name) {
    for (const NamedColor& c : all()) {
        // Compares the characters, case included: "none" gives the transparent entry, while "None"
        // gives an empty optional.
        if (name == c.name) return c;
    }
    return std::nullopt;
}

engine::Color Colors::getDarker(const engine::Color& c, double factor) {
    // Factor 2 turns 0.8 into 0.4. The factor must not be 0, and one between 0 and 1 brightens
    // instead.
    return engine::Color{c.r / factor, c.g / factor, c.b / factor, c.a};
}

engine::Color Colors::getLighter(const engine::Color& c, double factor) {
    // 0.8 times 2 gives 1.6, so a caller that needs channels up to 1 must limit them itself.
    return engine::Color{c.r * factor, c.g * factor, c.b * factor, c.a};
}

std::array<double, 4> Colors::getTable(const engine::Color& c) { return {c.r, c.g, c.b, c.a}; }

Colors::Channels Colors::getTableComplex(const engine::Color& c) { return Channels{c.r, c.g, c.b, c.a}; }

}  // namespace kit
