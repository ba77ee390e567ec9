// The pure parsers between raw request bytes and commands.
#include "backend/wire.h"

#include <gtest/gtest.h>

namespace backend {
namespace {

// Feeds literal strings to the request parsers and checks the JSON writer, with no server or
// socket involved. parseForm and parseMultipart turn a body into ordered name and value pairs, and
// parseCommand picks the query or the body by method and path and names the reason when it
// refuses. The writer's output goes back through a separate JSON parser, so the two have to agree.
TEST(Wire, FormKeepsEveryPairInOrderWithDuplicatesAndDecodesAsTheGameEncodes) {
    auto f = parseForm(
        "Command=Games_QuibblySaveFacts&facts=I+have+been+to+Paris%2E&truths=1"
        "&facts=I+have+been+to+Paris%2E&truths=1&&facts=%E2%9C%93%0D%0A&truths=0&flag");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getAll("facts"),
              (std::vector<std::string>{"I have been to Paris.", "I have been to Paris.", "\xE2\x9C\x93\r\n"}));
    EXPECT_EQ(f->getAll("truths"), (std::vector<std::string>{"1", "1", "0"}));
    // Command, three pairs of facts and truths, and flag make eight. The empty piece between the
    // two ampersands adds none.
    ASSERT_EQ(f->pairs.size(), 8u);
    EXPECT_EQ(f->pairs[1].first, "facts");
    EXPECT_EQ(f->pairs[2].first, "truths");
    // A name without an equals sign counts as present with an empty value.
    EXPECT_EQ(f->get("flag"), std::string());
    EXPECT_EQ(f->get("Command"), std::string("Games_QuibblySaveFacts"));
}

TEST(Wire, BadEncodingsAndTooManyPairsAreRefused) {
    // These are a bare percent sign, one with a single digit, one with a letter that is not hex,
    // one in a name and one in a later pair.
    for (const char* bad : {"a=%", "a=%4", "a=%G1", "%zz=1", "a=1&b=%%"}) EXPECT_FALSE(parseForm(bad)) << bad;
    std::string many;
    for (int i = 0; i < 1001; ++i) many += "facts=x&";
    std::string error;
    EXPECT_FALSE(parseForm(many, {}, &error));
    EXPECT_NE(error.find("too many"), std::string::npos);
    EXPECT_TRUE(parseForm("a=%00b"));  // a NUL byte is data
    // The length is given because a plain literal would end at the NUL.
    EXPECT_EQ(parseForm("a=%00b")->get("a"), std::string("\0b", 2));
}

TEST(Wire, Utf8IsCheckedStrictly) {
    // The refused ones are a lead byte with nothing after it, an overlong slash, the surrogate
    // U+D800, U+110000 just past the last code point, a byte UTF-8 does not use, and a lone
    // continuation byte.
    const std::pair<std::string, bool> cases[] = {
        {"plain", true},
        {"caf\xC3\xA9", true},
        {"\xF0\x9F\x98\x80", true},
        {std::string("a\0b", 3), true},
        {"\xC3", false},
        {"\xC0\xAF", false},
        {"\xED\xA0\x80", false},  // overlong, surrogate
        {"\xF4\x90\x80\x80", false},
        {"\xFF", false},
        {"\x80", false},
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(isValidUtf8(text), valid) << text;
}

TEST(Wire, CommandsComeFromTheQueryOfAGetOrTheFormBodyOfAPost) {
    RawRequest get{"GET", "/es/s/Ctrl", "Command=Games_QuibblyGetFacts&faid=&fid=1", {}, "", ""};
    ParsedCommand c = parseCommand(get);
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.name, "Games_QuibblyGetFacts");
    EXPECT_EQ(c.fields.get("fid"), std::string("1"));

    RawRequest post{
        "POST", "/es/s/CP", "", {{"content-type", "application/x-www-form-urlencoded"}}, "Command=Games_NewUser&fn=Ada",
        ""};
    c = parseCommand(post);
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.name, "Games_NewUser");

    // Each request breaks one rule, and the text beside it must appear in the error. %FF decodes
    // well but is not UTF-8, while %F already fails at decoding.
    const std::pair<RawRequest, const char*> bad[] = {
        {{"POST", "/es/s/Ctrl", "Command=X", {}, "", ""}, "GET"},
        {{"GET", "/es/s/CP", "Command=X", {}, "", ""}, "POST"},
        {{"POST", "/es/s/CP", "", {{"content-type", "text/plain"}}, "Command=X", ""}, "urlencoded"},
        {{"GET", "/es/s/Ctrl", "fid=1", {}, "", ""}, "missing Command"},
        {{"GET", "/es/s/Ctrl", "Command=A&Command=B", {}, "", ""}, "more than once"},
        {{"GET", "/es/s/Ctrl", "Command=A&fn=%FF", {}, "", ""}, "UTF-8"},
        {{"GET", "/es/s/Ctrl", "Command=A&fn=%F", {}, "", ""}, "encoded"},
    };
    for (const auto& [req, why] : bad) {
        c = parseCommand(req);
        EXPECT_FALSE(c.ok);
        EXPECT_NE(c.error.find(why), std::string::npos) << c.error;
    }
}

TEST(Wire, MultipartBodiesGiveTheirNamedParts) {
    std::string body =
        "--XyZ\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\nMy score\r\n"
        "--XyZ\r\nContent-Disposition: form-data; name=\"source\"; filename=\"fb_upload.jpg\"\r\n"
        "Content-Type: image/jpeg\r\n\r\n\xFF\xD8\r\n#\xFF\xD9\r\n--XyZ--\r\n";
    // The literal is read up to its first NUL, so a # holds the place and is overwritten here. It
    // stands three bytes after the start of the match.
    body[body.find("\xD8\r\n#") + 3] = '\0';  // a NUL byte inside the picture
    auto f = parseMultipart(body, "multipart/form-data; boundary=XyZ");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->get("message"), std::string("My score"));
    // The line break inside the picture is kept, since no delimiter follows it, and the one before
    // the delimiter is not part of the value. That leaves seven bytes.
    EXPECT_EQ(f->get("source"), std::string("\xFF\xD8\r\n\0\xFF\xD9", 7));
    // The three refusals are a content type without a boundary, a part without a name and a body
    // without its closing delimiter.
    EXPECT_FALSE(parseMultipart(body, "multipart/form-data"));
    EXPECT_FALSE(parseMultipart("--XyZ\r\nContent-Disposition: form-data\r\n\r\nx\r\n--XyZ--",
                                "multipart/form-data; boundary=XyZ"));
    EXPECT_FALSE(parseMultipart("--XyZ\r\nContent-Disposition: form-data; name=a\r\n\r\nno end",
                                "multipart/form-data; boundary=XyZ"));
}

}  // namespace
}  // namespace backend

#include <nlohmann/json.hpp>

#include "backend/json_writer.h"

namespace backend {
namespace {

TEST(JsonWriterTest, WritesWhatAJsonParserReadsBackExactly) {
    // The explicit length carries the string past its NUL. Quote, backslash and control characters
    // all need escaping in JSON.
    const std::string odd = std::string("quote\" back\\slash \x01\x1f\n\t nul\0 caf\xC3\xA9", 30);
    JsonWriter w;
    w.beginObject().member("status", 0).member("t", true).member("s", odd).key("list").beginArray();
    // Objects and empty arrays inside a list test where the commas go. Each begin needs its own
    // end before the text is taken.
    for (int i = 0; i < 3; ++i) w.beginObject().member("n", i).key("empty").beginArray().endArray().endObject();
    w.value("x").endArray().key("o").beginObject().endObject().endObject();
    auto j = nlohmann::json::parse(w.take(), nullptr, false);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j["status"], 0);
    EXPECT_EQ(j["t"], true);
    EXPECT_EQ(j["s"], odd);
    // Three objects and the final "x".
    ASSERT_EQ(j["list"].size(), 4u);
    EXPECT_EQ(j["list"][2]["n"], 2);
    EXPECT_EQ(j["list"][3], "x");
    EXPECT_TRUE(j["o"].is_object() && j["o"].empty());
}

}  // namespace
}  // namespace backend
