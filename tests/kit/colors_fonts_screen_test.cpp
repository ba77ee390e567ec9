/*
 * Checks the colour table, the font table and the screen metrics against fixed numbers. The colour
 * tests call Colors directly and need no engine. The font tests build Fonts over a bare
 * TestEngine, so that a row can choose its own platform flags. The screen tests build a whole
 * KitWorld, because Screen is constructed from the engine and the flags that its options set.
 * Tests and table rows build their own engine or world, so nothing carries over from one to the
 * next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "kit_world.h"

using kit::Colors;

namespace {

// Channels are fractions of 255, so a byte of 128 reads as 128/255, about 0.502, and an opaque
// alpha is 1. The expected values use the same divisions, which keeps the comparisons exact.
TEST(Colors, NamedColoursGiveTheirChannels) {
    engine::Color none = Colors::none();
    EXPECT_EQ(none, (engine::Color{0, 0, 0, 0}));
    engine::Color gray = Colors::gray;  // read as a colour without calling it
    EXPECT_DOUBLE_EQ(gray.r, 128.0 / 255.0);
    EXPECT_DOUBLE_EQ(gray.a, 1);
    EXPECT_EQ(Colors::getTableComplex(Colors::quibbly_orange), (Colors::Channels{1, 102.0 / 255.0, 45.0 / 255.0, 1}));
    // The index counts from zero, so t[2] is the third of the four channels.
    auto t = Colors::getTable(Colors::verydarkblue);
    EXPECT_EQ(t.size(), 4u);
    EXPECT_DOUBLE_EQ(t[2], 50.0 / 255.0);
}

// Both helpers scale the three colour channels by the factor and leave alpha alone. Lighter
// multiplies: 128/255 times 2 is 256/255, just above 1, and it must stay there. Darker divides:
// 0.8 becomes 0.4 while the alpha of 0.5 is kept.
TEST(Colors, DarkerAndLighterLeaveAlphaAndAreNotClamped) {
    engine::Color l = Colors::getLighter(Colors::gray, 2);
    EXPECT_DOUBLE_EQ(l.r, 256.0 / 255.0);
    EXPECT_DOUBLE_EQ(l.g, 256.0 / 255.0);
    EXPECT_DOUBLE_EQ(l.a, 1);
    engine::Color d = Colors::getDarker(engine::Color{0.8, 0.4, 0.2, 0.5}, 2);
    EXPECT_EQ(d, (engine::Color{0.4, 0.2, 0.1, 0.5}));
}

// Looks up each listed name, then walks the palette itself for repeats. The list is checked one
// way: a palette colour that is absent here is tested only for a unique name, so a new colour that
// must not disappear needs its own entry.
TEST(Colors, ThePaletteIsCompleteUniqueAndOpaqueButNone) {
    const char* required[] = {"none",
                              "white",
                              "black",
                              "red",
                              "green",
                              "blue",
                              "yellow",
                              "purple",
                              "cyan",
                              "orange",
                              "lightgray",
                              "superlightgray",
                              "crazylightgray",
                              "gray",
                              "darkgray",
                              "verydarkgray",
                              "lightblue",
                              "verylightblue",
                              "verydarkblue",
                              "button_orange",
                              "pimsel_darkgreen",
                              "pimsel_brown",
                              "quarn_bluegreen",
                              "quibbly_purplishblue",
                              "quibbly_blue",
                              "quibbly_orange",
                              "quibbly_green",
                              "teal",
                              "darkorange",
                              "offwhite",
                              "verylightgray",
                              "kindalightgray",
                              "kindadarkgray",
                              "prettydarkgray",
                              "pink",
                              "darkgreen",
                              "lightyellow",
                              "mediumgreen",
                              "darkred",
                              "pureblue",
                              "pleasantblue",
                              "paleyellow",
                              "faintyellow",
                              "brown",
                              "lightred",
                              "lightgreen",
                              "tan",
                              "pimsel_lightbrown",
                              "pimsel_lightblue",
                              "pimsel_tan",
                              "pimsel_tan_lighter",
                              "pimsel_gray",
                              "pimsel_gold",
                              "pimsel_orange",
                              "pimsel_brown2",
                              "pimsel_score_purple",
                              "pimsel_score_gold_emboss",
                              "particle_yellow",
                              "particle_yellow_light",
                              "superdarkyellow",
                              "particle_green",
                              "particle_green_light",
                              "superdarkgreen",
                              "particle_blue",
                              "particle_blue_light",
                              "superdarkblue",
                              "particle_purple",
                              "particle_purple_light",
                              "superdarkpurple",
                              "particle_red",
                              "particle_red_light",
                              "superdarkred",
                              "quibbly_verylightteal",
                              "quibbly_heartred",
                              "googleplay_green",
                              "facebook_blue"};
    for (const char* n : required) {
        auto c = Colors::byName(n);
        // Stops the test on a missing name, because the next line reads through the result.
        ASSERT_TRUE(c) << n;
        EXPECT_STREQ(c->name, n);
        if (std::string(n) != "none") {
            EXPECT_EQ(c->value.a, 1) << n;
        }
    }
    std::set<std::string> names;
    // insert() reports false in second when the name is already in the set. The set holds
    // std::string, so names are compared by their text and not by their pointers.
    for (const auto& c : Colors::all()) EXPECT_TRUE(names.insert(c.name).second) << "twice: " << c.name;
    // An unknown name gives an empty result, not some default colour.
    EXPECT_FALSE(Colors::byName("mauve"));
    auto ob = Colors::byName("button_orange");
    EXPECT_EQ(ob->value, (engine::Color{1, 83.0 / 255.0, 0, 1}));
}

// One row of the font table test. The numbers in the field names are table slots: gameSkin() uses
// slot 7 for default text and slot 8 as its ttlFont.
struct PlatformCase {
    const char* what;
    kit::PlatformFlags flags;
    const char* font7;
    double offset0, offset7, offset8;
};

TEST(Fonts, TableFollowsThePlatform) {
    // Each of the first three gets one flag. The last keeps its defaults and covers a platform
    // that is none of the three.
    kit::PlatformFlags ios, android, mac, other;
    ios.ios = true;
    android.android = true;
    mac.mac = true;
    const PlatformCase cases[] = {
        {"ios", ios, "Gill Sans MT Condensed", 0, 0, 0},
        {"android", android, "_font_GillSansMTCondensed", -0.04, 0, -0.05},
        {"mac", mac, "Gill Sans MT Condensed", -0.03, -0.15, -0.18},
        {"elsewhere", other, "Gill Sans MT Condensed", 0, 0, 0},
    };
    for (const auto& c : cases) {
        engine::TestEngine te;
        kit::Fonts f(te.engine(), c.flags);
        // Slot 0 is the empty name, which the next test measures as the system font.
        EXPECT_EQ(f._ttf_font[0], "") << c.what;
        EXPECT_EQ(f._ttf_font[7], c.font7) << c.what;
        EXPECT_DOUBLE_EQ(f._ttf_font_offset[0], c.offset0) << c.what;
        EXPECT_DOUBLE_EQ(f._ttf_font_offset[7], c.offset7) << c.what;
        EXPECT_DOUBLE_EQ(f._ttf_font_offset[8], c.offset8) << c.what;
        // Indexes outside the table, past the end or negative, give an empty name and a zero
        // offset, so callers need no range check.
        EXPECT_EQ(f.font(99), "");
        EXPECT_EQ(f.offset(-1), 0);
    }
}

TEST(Fonts, BundledFacesAreMeasuredUnderEveryNameTheTableHandsOut) {
    engine::TestEngine te;
    // Only the construction matters: f is not used again, and the checks below read the engine's
    // measurer and console. No platform flag is set, yet the names with the _font_ prefix must
    // work too.
    kit::Fonts f(te.engine(), kit::PlatformFlags{});
    engine::TextMeasurer& m = te.engine().display().measurer();
    const std::string sample = "The quick brown fox";
    const double system = m.lineWidth("", 20, sample);
    const double gill = m.lineWidth("Gill Sans MT Condensed", 20, sample);
    const double amatic = m.lineWidth("Amatic SC", 20, sample);
    EXPECT_NE(gill, system);  // a condensed face, not the system font
    EXPECT_LT(gill, system);
    EXPECT_NE(amatic, gill);
    // Both names must lead to the same face, so the same text at the same size has the same width.
    EXPECT_DOUBLE_EQ(m.lineWidth("_font_GillSansMTCondensed", 20, sample), gill);
    EXPECT_DOUBLE_EQ(m.lineWidth("_font_AmaticSCBold", 20, sample), amatic);
    EXPECT_FALSE(te.engine().console().contains("could not"));
}

TEST(Screen, MetricsOfTheContentAreaWithAndWithoutBands) {
    {
        kittest::KitWorld w;
        const kit::Screen& s = w.screen;
        EXPECT_EQ(s.W, 320);
        EXPECT_EQ(s.H, 480);
        EXPECT_EQ(s.centerX, 160);
        EXPECT_EQ(s.screenLeft, 0);
        EXPECT_EQ(s.screenWidth, 320);
        EXPECT_EQ(s.W4, 80);
        EXPECT_EQ(s.H34, 360);
        EXPECT_EQ(s._simpleOrientation, "portrait");
    }
    {
        kittest::KitWorldOptions o;
        // The screen is then 400 content units across 800 pixels, a scale of 2. The content keeps
        // 320 of them, and the other 80 are split between the two sides.
        o.engine.windowWidth = 800;  // 40 content units of band on each side
        kittest::KitWorld w(o);
        const kit::Screen& s = w.screen;
        EXPECT_EQ(s.screenX, -40);
        EXPECT_EQ(s.screenWidth, 400);
        EXPECT_EQ(s.screenRight, 360);
        // The quarter lines follow the visible screen, not the content. This one lies halfway
        // between the left edge at -40 and the centre at 160, which is 60; W34 mirrors it at 260.
        EXPECT_EQ(s.W4, -40 + (160 + 40) / 2.0);
        EXPECT_EQ(s.W34, 360 - (160 + 40) / 2.0);
        EXPECT_EQ(s.screenHeight, 480);
    }
}

TEST(Screen, DiagonalEstimate) {
    struct Case {
        const char* what;
        std::string model;
        int iVersion;
        double w, h;
        double inches;
        bool tablet;
    };
    // The rows set only the model, the version and the sizes. Two sizes give the diagonal by
    // Pythagoras, so 5 by 8 is the root of 89, about 9.43. If either size is zero, neither is used
    // and the estimate is 4.
    const Case cases[] = {
        {"android phone", "Nexus", 0, 2.5, 4.5, std::sqrt(2.5 * 2.5 + 4.5 * 4.5), false},
        {"android tablet", "Nexus 10", 0, 5, 8, std::sqrt(89.0), true},
        {"android without sizes", "Nexus", 0, 0, 0, 4, false},
        {"old iPhone", "iPhone", 4, 0, 0, 3.5, false},
        {"newer iPhone", "iPhone", 5, 0, 0, 4, false},
        {"iPod", "iPod touch", 3, 0, 0, 3.5, false},
        {"iPad", "iPad", 3, 0, 0, 9.7, true},
        {"desktop", "Desktop", 0, 0, 0, 4, false},
        {"half a size", "Nexus", 0, 3, 0, 4, false},
    };
    for (const auto& c : cases) {
        kittest::KitWorldOptions o;
        o.platform.model = c.model;
        o.platform.iVersion = c.iVersion;
        o.platform.displayWidthInches = c.w;
        o.platform.displayHeightInches = c.h;
        kittest::KitWorld w(o);
        EXPECT_NEAR(w.screen._diagonalInches, c.inches, 1e-9) << c.what;
        EXPECT_EQ(w.screen._tablet, c.tablet) << c.what;
    }
    EXPECT_NEAR(std::sqrt(2.5 * 2.5 + 4.5 * 4.5), 5.15, 0.01);
}

// The content diagonal of 320 by 480 is about 576.9 units; over the 3.5 inches of this model that
// gives 164.8 per inch. The drag threshold follows from it at about 0.06 inch, or 9.9 units, so a
// change to the diagonal estimate also moves the threshold.
TEST(Screen, PixelsPerInchGivesTheButtonsDragThreshold) {
    kittest::KitWorldOptions o;
    o.platform.model = "iPhone";
    o.platform.iVersion = 4;
    kittest::KitWorld w(o);
    EXPECT_NEAR(w.screen._pixelsPerInch, 164.8, 0.05);
    EXPECT_NEAR(w.buttons.dragThreshold(), 9.9, 0.02);
}

}  // namespace
