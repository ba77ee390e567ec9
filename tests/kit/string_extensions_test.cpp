/*
 * Checks the kit's string helpers, from trimming, URL encoding and splitting to pattern search, a
 * text hash and the choice of a font size. Most tests walk a table of inputs and expected results,
 * so a new case is one more row. The pattern functions report failure through an error string,
 * read along with the result. Only the font size test builds a KitWorld, because it measures real
 * text.
 */
#include "kit/string_extensions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "kit_world.h"

using kit::StringExtensions;

namespace {

// Both fields are std::string so that a row can carry NUL bytes when its length is given:
// std::string("\0a\0", 3) holds three bytes, while the plain literal would end at the first NUL.
struct TextCase {
    std::string in, out;
};

TEST(StringExtensions, Trim) {
    const TextCase cases[] = {
        {"  a  ", "a"},
        {"   ", ""},
        {"", ""},
        {"\t\n\r\v\fa b\f\v\r\n\t", "a b"},
        {"a", "a"},
        {" x\ny ", "x\ny"},
        {std::string("\0a\0", 3), std::string("\0a\0", 3)},  // NUL is no white space
    };
    for (const auto& c : cases) EXPECT_EQ(StringExtensions::trim(c.in), c.out) << "[" << c.in << "]";
}

// Works byte by byte: letters and digits pass, a space becomes "+", the other bytes shown become
// "%" and two hex digits. LF is written as CR LF, so the "\n" after "b-c" gives "%0D%0A".
TEST(StringExtensions, UrlEncode) {
    const TextCase cases[] = {
        {"a+b", "a%2Bb"},
        {"x y", "x+y"},
        {"\xC3\xBC", "%C3%BC"},
        {"a b-c\n", "a+b%2Dc%0D%0A"},
        {"-._~", "%2D%2E%5F%7E"},
        {"AZaz09", "AZaz09"},
        {"", ""},
        {std::string("\0\xff", 2), "%00%FF"},
        {"\r\n", "%0D%0D%0A"},  // only LF gains a CR
    };
    for (const auto& c : cases) EXPECT_EQ(StringExtensions::urlEncode(c.in), c.out) << c.in;
    EXPECT_EQ(StringExtensions::urlEncode(std::optional<std::string>()), std::nullopt);
}

// The text is trimmed first, then gets a period unless it already ends a sentence. The period goes
// inside a closing quote; a lone quote mark has nothing before it, so there the period comes
// first.
TEST(StringExtensions, AddPeriod) {
    const TextCase cases[] = {
        {"Hello", "Hello."},
        {"Hello!", "Hello!"},
        {"Wow?", "Wow?"},
        {"He said \"hi\"", "He said \"hi.\""},
        {"It's 'fine'", "It's 'fine.'"},
        {"  Done. ", "Done."},
        {"\"Stop!\"", "\"Stop!\""},  // punctuation before the closing quote
        {"(yes.)", "(yes.)"},
        {"", "."},
        {"   ", "."},
        {"\"", ".\""},
    };
    for (const auto& c : cases) EXPECT_EQ(StringExtensions::addPeriod(c.in), c.out) << c.in;
    EXPECT_EQ(StringExtensions::addPeriod(std::optional<std::string>()), std::nullopt);
}

// The empty piece before a separator at the start is dropped, and none is returned after a
// separator at the end. So ",,a" cuts into "", "", "a" and keeps the last two; "a.b" with "."
// makes four empty pieces, of which the two inner ones remain.
TEST(StringExtensions, SplitKeepsInnerEmptyPiecesAndDropsOnlyALeadingOne) {
    struct Case {
        std::string text, sep;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a,b,,c", ",", {"a", "b", "", "c"}},
        {",a", ",", {"a"}},
        {",,a", ",", {"", "a"}},
        {"a,", ",", {"a"}},
        {"", ",", {}},
        {"one two  three", " ", {"one", "two", "", "three"}},
        {"line1\nline2", "\n", {"line1", "line2"}},
        {"images/pics/a.png", "/", {"images", "pics", "a.png"}},
        {"x&toy&toz", "&to", {"x", "y", "z"}},
        {"?toa?tob", "?to", {"a", "b"}},  // a leading "?" stands for itself
        {"abc", ",", {"abc"}},
        {"a.b", ".", {"", ""}},  // "." is any character: every byte separates
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_EQ(StringExtensions::split(c.text, c.sep, &err), c.pieces) << c.text << " / " << c.sep;
        EXPECT_EQ(err, "");
    }
}

// The pattern may match anywhere unless ^ or $ ties it to an end. In "pre-game" the "e-" takes as
// few "e" as it can before "game" must follow: "pregame" fits, but in "pre-game" a hyphen stands
// where "g" is needed.
TEST(StringExtensions, ContainsTakesPatterns) {
    struct Case {
        std::string text, pattern;
        bool found;
    };
    const Case cases[] = {
        {"aXb", "a.b", true},
        {"pre-game", "pre-game", false},  // "-" repeats the "e" lazily and matches no hyphen
        {"pregame", "pre-game", true},
        {"http://x.com", "http:", true},
        {"Hello world", "lo wo", true},
        {"abc", "^b", false},
        {"abc", "^a", true},
        {"abc", "c$", true},
        {"abc", "b$", false},
        {"a1", "%d", true},
        {"ab", "%d", false},
        {"ab", "%D", true},
        {"a b", "%s", true},
        {"x%y", "%%", true},
        {"a.b", "%.", true},
        {"ab", "%.", false},
        {"hello", "[xyh]", true},
        {"hello", "[^helo]", false},
        {"H", "[a-z]", false},
        {"h", "[a-z]", true},
        {"aaa", "^a+$", true},
        {"", "^a*$", true},
        {"color", "colou?r", true},
        {"*x", "*x", true},  // "*" at the start stands for itself
        {"(a)", "%(a%)", true},
        {"ab", "(a)b", true},
        {"abc", "", true},
        {"x]", "[]]", true},
        {"word", "%w+", true},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_EQ(StringExtensions::contains(c.text, c.pattern, &err), c.found) << c.text << " ~ " << c.pattern;
        EXPECT_EQ(err, "") << c.pattern;
    }
}

// The error must depend on the pattern alone, not on how far matching gets: in "a,b" the
// comparison with "abc%" already fails at the comma, yet the dangling "%" has to be reported.
TEST(StringExtensions, MalformedPatternsAreErrorsNotCrashes) {
    for (const char* bad : {"abc%", "[abc", "(abc", "a)b", "[%", "%1", "((a)"}) {
        std::string err;
        EXPECT_FALSE(StringExtensions::contains("abc(", bad, &err)) << bad;
        EXPECT_NE(err, "") << bad;
        // Cleared so that the message left by contains cannot satisfy the check on split.
        err.clear();
        EXPECT_TRUE(StringExtensions::split("a,b", bad, &err).empty()) << bad;
        EXPECT_NE(err, "") << bad;
    }
    // A separator that matches the empty text would never advance.
    std::string err;
    EXPECT_TRUE(StringExtensions::split("abc", "x*", &err).empty());
    EXPECT_NE(err, "");
}

TEST(StringExtensions, StartsWithIsByteForByteNotAPattern) {
    EXPECT_TRUE(StringExtensions::startsWith("http://a", "http:"));
    EXPECT_FALSE(StringExtensions::startsWith("hxxp", "h.xp"));
    EXPECT_TRUE(StringExtensions::startsWith("a.b", "a."));
    EXPECT_TRUE(StringExtensions::startsWith("x", ""));
    EXPECT_FALSE(StringExtensions::startsWith("ab", "abc"));
}

// The hash is the sum of each byte times its position, counted from 1, to the power 1.1, written
// with up to 14 significant digits. For "ab" that is 97 * 1 + 98 * 2.1435, about 307.07.
TEST(StringExtensions, QuarnHash) {
    const TextCase cases[] = {
        {"abc", "638.55618134518"}, {"", "0"}, {"a", "97"},  // one byte at position 1: a whole number, no decimal point
    };
    for (const auto& c : cases) EXPECT_EQ(StringExtensions::getQuarnHash(c.in), c.out) << c.in;
    // Bytes above 127 count as 0..255, not as negative chars.
    EXPECT_EQ(StringExtensions::getQuarnHash("\xff"), "255");
    EXPECT_DOUBLE_EQ(StringExtensions::getQuarnHashValue("ab"), 97 + 98 * std::pow(2.0, 1.1));
    // Order matters: the same bytes in another order give another id.
    EXPECT_NE(StringExtensions::getQuarnHash("ab"), StringExtensions::getQuarnHash("ba"));
    // The hash reads its weights from a table and writes its digits without printf: both
    // agree with pow and "%.14g", also past the table's end (4096 bytes).
    auto reference = [](const std::string& text) {
        double sum = 0;
        for (size_t i = 0; i < text.size(); ++i)
            sum += static_cast<unsigned char>(text[i]) * std::pow(static_cast<double>(i + 1), 1.1);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.14g", sum);
        return std::string(buf);
    };
    std::mt19937 gen(11);
    // 4095, 4096 and 4097 lie just before, at and just past the table's end; 9000 takes more than
    // half its weights from beyond it.
    for (size_t size : {1u, 15u, 4095u, 4096u, 4097u, 9000u}) {
        std::string text(size, '\0');
        for (auto& c : text) c = static_cast<char>(gen() & 0xff);
        EXPECT_EQ(StringExtensions::getQuarnHash(text), reference(text)) << size;
    }
}

// No result is checked here; returning from every call is the test. Texts have 0 to 39 bytes and
// patterns 0 to 7, and the fixed seed makes a failing round repeatable.
TEST(StringExtensions, ArbitraryBytesNeverCrash) {
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 300; ++round) {
        std::string s(static_cast<size_t>(byte(gen) % 40), '\0');
        for (auto& c : s) c = static_cast<char>(byte(gen));
        std::string p(static_cast<size_t>(byte(gen) % 8), '\0');
        for (auto& c : p) c = static_cast<char>(byte(gen));
        std::string err;
        StringExtensions::trim(s);
        StringExtensions::urlEncode(s);
        StringExtensions::addPeriod(s);
        StringExtensions::getQuarnHash(s);
        StringExtensions::contains(s, p, &err);
        StringExtensions::split(s, p, &err);
    }
}

TEST(StringExtensions, FontSizeThatFitCountsDownToTheFirstSizeThatFits) {
    kittest::KitWorld w;
    engine::TextMeasurer& m = w.eng().display().measurer();
    const std::string title = "A rather long title for a popup";
    const std::string font = w.fonts.font(7);
    const double start = 30;
    // With the width at 20 as the limit, the count runs 30, 29 and so on down to 20. The 0.01
    // keeps rounding from deciding whether 20 fits.
    const double maxWidth = m.lineWidth(font, 20, title) + 0.01;  // fits at 20, not at 21
    const double size = w.strings.getFontSizeThatFit(title, start, maxWidth, 7);
    EXPECT_EQ(size, 20);
    EXPECT_LE(m.lineWidth(font, size, title), maxWidth);
    EXPECT_GT(m.lineWidth(font, size + 1, title), maxWidth);
    // A text that fits at once keeps the starting size.
    EXPECT_EQ(w.strings.getFontSizeThatFit("Hi", start, 1000, 7), start);
    // Nothing fits a width of 0: the count stops at 1 instead of running on.
    EXPECT_EQ(w.strings.getFontSizeThatFit("Hello", start, 0, 7), 1);
}

}  // namespace
