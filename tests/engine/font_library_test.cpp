// The fonts: what a line measures against what it draws, the fallback for a bad file, odd
// input, and the rasterised line's pixels.
#include "engine/draw/font_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::FontLibrary;
using engine::Pixels;

const std::string kAmatic = std::string(QUIBBLY_ASSETS_DIR) + "/fonts/AmaticSC-Bold.ttf";
const std::string kCondensed = std::string(QUIBBLY_ASSETS_DIR) + "/fonts/RobotoCondensed-Regular.ttf";

const std::vector<std::string> kLines = {
    "Quibbly",
    "Which of these is the lie?",
    "Zoë, José & Łukasz: 12,345 pts (100%)",
    "AVAWAYATToLYVa ffi",
    " lead and trail ",
    "I once swam with dolphins, climbed Kilimanjaro and ate a whole pizza alone in one go"};

struct Font {
    const char* family;
    std::string file;
};

class Fonts : public ::testing::Test {
protected:
    std::vector<std::string> console;
    FontLibrary fonts{[this](const std::string& l) { console.push_back(l); }};
    std::vector<Font> all;

    void SetUp() override {
        fonts.registerFont("Amatic", kAmatic);
        fonts.registerFont("Condensed", kCondensed);
        all = {{"", FontLibrary::kSystemFontFile}, {"Amatic", kAmatic}, {"Condensed", kCondensed}};
        ASSERT_TRUE(console.empty()) << console.front();
    }
};

// A line drawn at the measuring size is exactly as wide as it measured, and as tall as its
// box; at every drawing size it stays within a pixel or so of the measure scaled, so wrapped
// and fitted texts never overrun what was laid out for them.
TEST_F(Fonts, ALineDrawsAsWideAsItMeasures) {
    for (const Font& f : all) {
        for (const std::string& line : kLines) {
            SCOPED_TRACE(std::string(f.family) + ": " + line);
            const Pixels at64 = fonts.drawLine(f.file, FontLibrary::kMeasurePixels, 0, 0, 0, line);
            ASSERT_FALSE(at64.empty());
            EXPECT_EQ(at64.width(), fonts.lineWidth(f.family, FontLibrary::kMeasurePixels, line));
            EXPECT_GE(at64.height(), fonts.lineSkip(f.file, FontLibrary::kMeasurePixels) * 0.8);
            for (int pixels : {12, 17, 24, 31, 48, 60}) {
                SCOPED_TRACE(pixels);
                const Pixels drawn = fonts.drawLine(f.file, pixels, 0, 0, 0, line);
                const FontLibrary::Extent extent = fonts.lineExtent(f.file, pixels, line);
                EXPECT_EQ(drawn.width(), extent.width);
                EXPECT_EQ(drawn.height(), extent.height);
                const double measured = fonts.lineWidth(f.family, pixels, line);
                EXPECT_NEAR(drawn.width(), measured, 1.5 + measured * 0.01);
                EXPECT_NEAR(fonts.lineSkip(f.file, pixels), fonts.lineHeight(f.family, pixels), 1.0);
            }
        }
    }
    // All that drawing at other sizes of the same files left the measures as a library that
    // never drew gives them.
    FontLibrary fresh({});
    fresh.registerFont("Amatic", kAmatic);
    fresh.registerFont("Condensed", kCondensed);
    for (const Font& f : all)
        for (const std::string& line : kLines)
            EXPECT_EQ(fresh.lineWidth(f.family, 20, line), fonts.lineWidth(f.family, 20, line));
}

// A file that is no font, or none at all, gives one console line naming it; its family
// measures and draws as the system font.
TEST_F(Fonts, ABadFileFallsBackToTheSystemFontWithOneConsoleLine) {
    const std::string garbage = ::testing::TempDir() + "not_a_font.ttf";
    std::ofstream(garbage) << "this is no font at all\n";
    const std::string missing = "/nonexistent/Missing.ttf";
    for (const std::string& file : {garbage, missing}) {
        SCOPED_TRACE(file);
        console.clear();
        fonts.registerFont("Broken", file);
        fonts.registerFont("Broken again", file);
        ASSERT_EQ(console.size(), 1u);
        EXPECT_NE(console[0].find(file), std::string::npos) << console[0];
        EXPECT_EQ(fonts.fileFor("Broken"), FontLibrary::kSystemFontFile);
        EXPECT_EQ(fonts.lineWidth("Broken", 20, "Quibbly"), fonts.lineWidth("", 20, "Quibbly"));
        EXPECT_EQ(fonts.lineHeight("Broken", 20), fonts.lineHeight("", 20));
        // Drawn with the file itself (a caller that did not ask fileFor): nothing, no retry.
        EXPECT_TRUE(fonts.drawLine(file, 20, 0, 0, 0, "Quibbly").empty());
        EXPECT_EQ(console.size(), 1u);
    }
}

// Empty lines, broken UTF-8, combining accents and the like: no crash, and sizes a line of
// that many characters could have.
TEST_F(Fonts, OddLinesGiveSaneSizes) {
    const int skip = fonts.lineSkip(FontLibrary::kSystemFontFile, 20);
    EXPECT_EQ(fonts.lineWidth("", 20, ""), 0);
    EXPECT_TRUE(fonts.drawLine(FontLibrary::kSystemFontFile, 20, 0, 0, 0, "").empty());
    EXPECT_EQ(fonts.lineExtent(FontLibrary::kSystemFontFile, 20, "").width, 0);
    struct Case {
        const char* what;
        std::string line;
        int characters;  // what it should measure about as wide as
    };
    const std::vector<Case> cases = {
        {"a space", " ", 0},
        {"invalid bytes",
         "ab\xff\xfe"
         "cd",
         6},
        {"a cut sequence", "abc\xc3", 4},
        {"a lone continuation byte", "a\x80z", 3},
        {"an overlong encoding", "a\xc0\xafz", 4},
        {"a NUL inside", std::string("ab\0cd", 5), 5},
        {"combining accents", "e\xcc\x81t\xc3\xa9", 2},
        {"a character no font has", "\xf4\x8f\xbf\xbf", 1},
        {"a long line", std::string(3000, 'x'), 3000},
    };
    const double em = fonts.lineWidth("", 20, "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Pixels drawn = fonts.drawLine(FontLibrary::kSystemFontFile, 20, 10, 20, 30, c.line);
        ASSERT_FALSE(drawn.empty());
        EXPECT_GE(drawn.height(), skip * 0.8);
        EXPECT_LE(drawn.height(), skip * 1.5);
        const double width = fonts.lineWidth("", 20, c.line);
        EXPECT_GT(width, 0);
        EXPECT_LE(width, std::max(1, c.characters) * em * 2.5);
        if (c.characters > 1) {
            EXPECT_GE(width, c.characters * em * 0.5);
        }
    }
    // A combining accent sits on its letter: "é" made of two code points is as wide as one.
    EXPECT_NEAR(fonts.lineWidth("", 20, "e\xcc\x81"), fonts.lineWidth("", 20, "\xc3\xa9"), 1.0);
}

// The colour's RGB in every pixel; alpha is coverage: full inside a stem, none between
// glyphs or around a line of spaces.
TEST_F(Fonts, ARasterisedLineHasTheColourEverywhereAndCoverageOnlyOnGlyphs) {
    for (const Font& f : all) {
        SCOPED_TRACE(f.family);
        const Pixels lit = fonts.drawLine(f.file, 40, 0x12, 0x9a, 0xfe, "l      l");
        ASSERT_FALSE(lit.empty());
        std::vector<int> columnCoverage(static_cast<size_t>(lit.width()), 0);
        int fullest = 0;
        for (int y = 0; y < lit.height(); ++y) {
            for (int x = 0; x < lit.width(); ++x) {
                const uint32_t p = lit.row(y)[x];
                ASSERT_EQ(p & 0xffffff, 0x129afeu) << x << "," << y;
                columnCoverage[static_cast<size_t>(x)] += static_cast<int>(p >> 24);
                fullest = std::max(fullest, static_cast<int>(p >> 24));
            }
        }
        EXPECT_EQ(fullest, 255);
        // Two inked runs of columns, one per l, blank between them.
        int runs = 0;
        for (size_t x = 0; x < columnCoverage.size(); ++x)
            if (columnCoverage[x] > 0 && (x == 0 || columnCoverage[x - 1] == 0)) ++runs;
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(columnCoverage[static_cast<size_t>(lit.width() / 2)], 0);
        const Pixels blank = fonts.drawLine(f.file, 40, 0x12, 0x9a, 0xfe, "   ");
        ASSERT_FALSE(blank.empty());
        for (int y = 0; y < blank.height(); ++y)
            for (int x = 0; x < blank.width(); ++x) ASSERT_EQ(blank.row(y)[x], 0x00129afeu) << x << "," << y;
        // Another colour changes the colour only.
        const Pixels other = fonts.drawLine(f.file, 40, 0xff, 0, 0x01, "l      l");
        ASSERT_EQ(other.width(), lit.width());
        ASSERT_EQ(other.height(), lit.height());
        for (int y = 0; y < lit.height(); ++y)
            for (int x = 0; x < lit.width(); ++x) ASSERT_EQ(other.row(y)[x] >> 24, lit.row(y)[x] >> 24);
    }
}

}  // namespace
