// JSON from untrusted text, MD5, and the way numbers are written.
#include "engine/json_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::Json;

TEST(ParseJsonTest, GarbageAndInvalidUtf8GiveNothing) {
    // The NUL case passes its length, 5, because a std::string built from the bare literal would
    // stop at the NUL and test a different text.
    const std::string cases[] = {
        "",
        "   ",
        "{",
        "nul",
        "[1,]",
        "{\"a\":1}x",
        "{'a':1}",
        "<html><body>502 Bad Gateway</body></html>",
        "\"\xff\"",                  // a byte that is never UTF-8
        "\"\xc0\xaf\"",              // an overlong encoding of '/'
        "\"\xed\xa0\x80\"",          // an encoded surrogate
        "{\"name\":\"caf\xe9\"}",    // Latin-1, not UTF-8
        std::string("\"a\0b\"", 5),  // a raw NUL inside a string
        std::string(100000, '['),    // deep and unfinished
        "// comment\n{}",
    };
    // The message is cut to 40 characters so that a failure on the 100000-bracket case does not
    // flood the log.
    for (const auto& text : cases) EXPECT_FALSE(engine::parseJson(text).has_value()) << text.substr(0, 40);
}

TEST(ParseJsonTest, ValidTextParses) {
    auto j = engine::parseJson(" {\"status\":0,\"name\":\"Ren\xc3\xa9\",\"list\":[1,2.5,true,null]} ");
    ASSERT_TRUE(j.has_value());
    EXPECT_EQ((*j)["status"], 0);
    EXPECT_EQ((*j)["name"], "Ren\xc3\xa9");
    EXPECT_EQ((*j)["list"].size(), 4u);
    const size_t limit = engine::kMaxJsonDepth;
    // Nesting of exactly kMaxJsonDepth must still parse, so the limit is inclusive; the first
    // refused depth is limit + 1.
    auto deep = engine::parseJson(std::string(limit, '[') + std::string(limit, ']'));
    EXPECT_TRUE(deep.has_value());
    // A bare value is a complete text: callers that need an object must check for one after a
    // successful parse.
    auto scalar = engine::parseJson("42");
    ASSERT_TRUE(scalar.has_value());
    EXPECT_TRUE(scalar->is_number());
}

TEST(ToJsonTest, CompactAndNeverThrowsOnBadUtf8) {
    Json j = {{"a", 1}, {"s", "x\"y"}};
    EXPECT_EQ(engine::toJson(j), "{\"a\":1,\"s\":\"x\\\"y\"}");
    Json bad = {{"name", std::string("caf\xe9")}};
    std::string out;
    // A fatal assertion, since the checks below read out, which stays empty if the call throws.
    ASSERT_NO_THROW(out = engine::toJson(bad));
    EXPECT_NE(out.find("caf\xef\xbf\xbd"), std::string::npos) << out;  // U+FFFD in place of the byte
    // The replacement makes the output valid UTF-8, so the parser that refuses a raw \xe9 byte
    // accepts what toJson wrote.
    EXPECT_TRUE(engine::parseJson(out).has_value());
}

TEST(Md5Test, KnownDigestsInLowerCaseHex) {
    EXPECT_EQ(engine::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(engine::md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(engine::md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    // Bytes after a NUL count.
    EXPECT_NE(engine::md5Hex(std::string("a\0b", 3)), engine::md5Hex("a"));
    // In parts, the digest of the parts one after the other.
    EXPECT_EQ(engine::md5Hex({"The quick ", "", "brown fox jumps over the lazy dog"}),
              "9e107d9d372bb6826bd81d3542a419d6");
    // The spelled-out list type calls the form that takes parts with no parts at all; it must
    // equal the digest of the empty string.
    EXPECT_EQ(engine::md5Hex(std::initializer_list<std::string_view>{}), "d41d8cd98f00b204e9800998ecf8427e");
}

// The padding's edges (a length that leaves 55, 56 or 63 bytes in the last block needs one
// more block or none) and long input; digests from md5sum(1). Any split into parts gives the
// digest of the whole.
TEST(Md5Test, LengthsAroundTheBlockEdgesAndEverySplit) {
    // The bytes cycle through 43 characters, '0' to 'Z'. As 43 does not divide 64, neighbouring
    // blocks differ (byte 0 is '0', byte 64 is 'E'), so a block hashed twice or out of order
    // changes the digest.
    auto text = [](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + i % 43));
        return s;
    };
    struct Case {
        size_t length;
        const char* digest;
    };
    // Padding adds at least one byte and an 8-byte length: 55 + 9 = 64 fills one block exactly,
    // while 56 + 9 = 65 spills into a second. 119 and 120 repeat that edge after one full block.
    const Case cases[] = {{55, "c491f24a17da77eecdf9c9c1bccf87d2"},  {56, "fe408bd524e014d23ce1f47f3b56f3ad"},
                          {63, "98881643ba875021217ad1d8d80b85ea"},  {64, "a95bf7e8196a3e0f77c618f498bd3c87"},
                          {65, "b2f911bb397c4cf499a6fb90264e1b86"},  {119, "88c35be4d9bf9daddb5095f79449a693"},
                          {120, "d679eb6fc193fbb5bfda13299b61168b"}, {128, "8be8c8959b93eb4fae13af5cdab24c5b"}};
    for (const auto& c : cases) {
        const std::string s = text(c.length);
        EXPECT_EQ(engine::md5Hex(s), c.digest) << c.length;
        // The bound is inclusive, so both an empty first part and an empty last part are tried;
        // length 56 gives 57 splits.
        for (size_t cut = 0; cut <= s.size(); ++cut) {
            const std::string_view v(s);
            ASSERT_EQ(engine::md5Hex({v.substr(0, cut), v.substr(cut)}), c.digest) << c.length << " cut at " << cut;
        }
    }
    // 1000000 is 15625 blocks of 64 with nothing left over, so the padding takes a block of its
    // own.
    EXPECT_EQ(engine::md5Hex(std::string(1000000, 'a')), "7707d6ae4e027c70eea2a935c2296f21");
    // Parts are joined with no separator: this is the digest of the 13 bytes QBL{"v":1}YQZ.
    EXPECT_EQ(engine::md5Hex({"QBL", "{\"v\":1}", "YQZ"}), "afc8cc8b09e9325b5da4f72ce0c6fb4f");
}

TEST(FormatNumberTest, WholeNumbersPlainOthersFourteenDigits) {
    struct Case {
        double v;
        const char* text;
    };
    // Whole values must bypass %.14g, which would turn 1e15 into 1e+15, and negative zero must
    // lose its sign. For the rest, 14 significant digits hide binary noise: 0.1 + 0.2 is stored as
    // 0.30000000000000004 and comes out as 0.3.
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {3, "3"},
        {-42, "-42"},
        {75, "75"},                          // 50 * 1.5, a picture size
        {1767225600, "1767225600"},          // epoch seconds
        {1767225600123.0, "1767225600123"},  // epoch milliseconds
        {1e15, "1000000000000000"},          // whole, past where %.14g switches to an exponent
        {0.5, "0.5"},
        {-2.25, "-2.25"},
        {1.0 / 3.0, "0.33333333333333"},
        {0.1 + 0.2, "0.3"},
        {123456.789, "123456.789"},
        {2.5e-7, "2.5e-07"},
        {1234.5678901234567, "1234.5678901235"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::formatNumber(c.v), c.text) << c.text;
}

TEST(TypedGettersTest, WrongTypesAndMissingMembersGiveTheFallback) {
    auto j = engine::parseJson(
        "{\"s\":\"text\",\"n\":2.75,\"i\":-7,\"b\":true,\"big\":18446744073709551615,\"null\":null,\"arr\":[1]}");
    ASSERT_TRUE(j.has_value());
    EXPECT_EQ(engine::getString(*j, "s"), "text");
    EXPECT_EQ(engine::getString(*j, "n", "fb"), "fb");
    EXPECT_EQ(engine::getString(*j, "missing", "fb"), "fb");
    EXPECT_EQ(engine::getNumber(*j, "n"), 2.75);
    EXPECT_EQ(engine::getNumber(*j, "i"), -7);
    EXPECT_EQ(engine::getNumber(*j, "s", 9), 9);
    EXPECT_EQ(engine::getInt(*j, "i"), -7);
    // A fraction is cut off rather than refused: 2.75 gives 2, not the fallback.
    EXPECT_EQ(engine::getInt(*j, "n"), 2);
    EXPECT_EQ(engine::getInt(*j, "big", 5), 5);  // does not fit
    // A boolean does not count as a number, so true gives the fallback 5 and not 1.
    EXPECT_EQ(engine::getInt(*j, "b", 5), 5);
    EXPECT_TRUE(engine::getBool(*j, "b"));
    EXPECT_TRUE(engine::getBool(*j, "i", true));  // a number is not a flag
    EXPECT_FALSE(engine::getBool(*j, "null"));
    EXPECT_EQ(engine::getString(*j, "arr", "fb"), "fb");
    // Not an object at all.
    for (const Json& notObject : {Json::array({1, 2}), Json("text"), Json(3), Json()}) {
        // The getters must check the value's own type before looking up a member, so callers can
        // pass the top level of any parsed reply.
        EXPECT_EQ(engine::getString(notObject, "s", "fb"), "fb");
        EXPECT_EQ(engine::getNumber(notObject, "s", 1.5), 1.5);
        EXPECT_EQ(engine::getInt(notObject, "s", 4), 4);
        EXPECT_TRUE(engine::getBool(notObject, "s", true));
    }
}

// Every parse stops at one depth: a reply of 100 000 nested arrays (200 KB) once ran the
// stack out in the library's recursive copies and encodings.
TEST(ParseJsonTest, TextNestedPastTheLimitIsRefused) {
    const size_t limit = engine::kMaxJsonDepth;
    // Repeats open and close depth times around inner: depth 2 with brackets and "1" gives [[1]].
    auto nested = [](size_t depth, const std::string& open, const std::string& close, const std::string& inner) {
        std::string s;
        for (size_t i = 0; i < depth; ++i) s += open;
        s += inner;
        for (size_t i = 0; i < depth; ++i) s += close;
        return s;
    };
    struct Case {
        std::string text;
        bool parses;
    };
    // Each text is well formed, so depth is the only ground for refusal. In the string case, a
    // scan that took \" for the closing quote would count the 1000 braces after it as nesting. In
    // the last case the string is an escaped backslash, and the quote after it does close the
    // string.
    const Case cases[] = {
        {nested(limit, "[", "]", "1"), true},
        {nested(limit, "{\"a\":", "}", "1"), true},
        {nested(limit + 1, "[", "]", "1"), false},
        {nested(limit + 1, "{\"a\":", "}", "1"), false},
        {nested(100000, "[", "]", ""), false},
        {"{\"celebs\":" + nested(100000, "[", "]", "") + "}", false},
        // Brackets inside strings, escaped quotes included, are text.
        {"[\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"]", true},
        {nested(limit - 1, "[", "]", "\"\\\\\""), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::parseJson(c.text).has_value(), c.parses) << c.text.substr(0, 60);
        // nestingWithin judges the raw text and must agree with parseJson on both sides of the
        // limit.
        EXPECT_EQ(engine::nestingWithin(c.text), c.parses) << c.text.substr(0, 60);
    }
    auto j = engine::parseJson(nested(limit, "[", "]", "1"));
    ASSERT_TRUE(j.has_value());
    EXPECT_EQ(engine::depthOf(*j), limit);
    EXPECT_EQ(engine::depthOf(Json(3)), 0u);
    // The value is {"a":[1,{"b":2}]}: object, array, object make 3, and scalars add nothing.
    EXPECT_EQ(engine::depthOf(Json{{"a", {1, {{"b", 2}}}}}), 3u);
}

TEST(SavedWholeTest, StoredNumbersAreHeldInRangeAndCountersSaturate) {
    auto j = engine::parseJson(
        "{\"max\":9223372036854775807,\"min\":-9223372036854775808,\"u\":18446744073709551615,"
        "\"huge\":1e300,\"neg\":-1e300,\"f\":12.9,\"n\":41,\"s\":\"7\"}");
    ASSERT_TRUE(j.has_value());
    const int64_t top = engine::kMaxSavedWhole;
    EXPECT_EQ(engine::getSavedWhole(*j, "max"), top);
    // The range is symmetric, so the lowest 64-bit value is raised to -top; a saved number can
    // then be negated without overflow.
    EXPECT_EQ(engine::getSavedWhole(*j, "min"), -top);
    // Out-of-range numbers are clamped here, whereas getInt gives its fallback for this same
    // value.
    EXPECT_EQ(engine::getSavedWhole(*j, "u"), top);
    // Converting 1e300 straight to int64_t is undefined behaviour, so the range has to be tested
    // while the value is still a double.
    EXPECT_EQ(engine::getSavedWhole(*j, "huge"), top);
    EXPECT_EQ(engine::getSavedWhole(*j, "neg"), -top);
    EXPECT_EQ(engine::getSavedWhole(*j, "f"), 12);
    EXPECT_EQ(engine::getSavedWhole(*j, "n"), 41);
    // Digits inside a string are not converted: "7" gives the fallback 3.
    EXPECT_EQ(engine::getSavedWhole(*j, "s", 3), 3);
    EXPECT_EQ(engine::getSavedWhole(*j, "missing", 3), 3);
    EXPECT_EQ(engine::saturatingAdd(top, 1), top);
    EXPECT_EQ(engine::saturatingAdd(top - 1, 1), top);
    // An argument may already sit at the edge of its type, where a plain addition would overflow,
    // so the bound must be applied without first forming the sum.
    EXPECT_EQ(engine::saturatingAdd(INT64_MAX, 1), top);
    EXPECT_EQ(engine::saturatingAdd(-top, -5), -top);
    EXPECT_EQ(engine::saturatingAdd(40, 2), 42);
}

}  // namespace
