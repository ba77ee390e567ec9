// The one-pass reader of content replies against the JSON library: the same texts refused,
// the same people made from the rest (through the two builds of the person store).
#include "model/people_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/json_util.h"
#include "model/person.h"

using nlohmann::json;
using quibbly::PersonStore;
using quibbly::TYPE_CELEB;
using quibbly::TYPE_FRIEND;

namespace {

// Lists the entries in the map's own order, so two builds are equal only if keys, records and
// order all agree.
std::vector<json> records(const quibbly::PersonMap& map) {
    std::vector<json> out;
    for (const auto& [id, p] : map) out.push_back(json{{"key", std::string(id)}, {"record", quibbly::toJson(p)}});
    return out;
}

// Drafts are compared by name, type and lies only; a difference in another member would not be
// seen here.
std::vector<json> drafts(const std::vector<quibbly::PersonDraft>& list) {
    std::vector<json> out;
    for (const auto& d : list) out.push_back(json{{"name", d.name}, {"type", d.type}, {"lies", d.lies}});
    return out;
}

// Both ways of building get the same context, so a difference between them can only come from
// reading the text.
PersonStore::BuildContext context() {
    PersonStore::BuildContext c;
    c.wikimediaHost = "wikimedia.org";
    c.twitterHost = "twimg.com";
    return c;
}

// The reader's build against the JSON library's parse of the same text built from its array.
void expectSameAsTheLibrary(const std::string& text) {
    // Puts the text into the failure message, which would otherwise not tell which one of the long
    // table was at work.
    SCOPED_TRACE(text);
    auto parsed = engine::parseJson(text);
    // Stays null when the library refuses the text, when the top level is not an object, and when
    // celebs is absent or no array. In each of these cases the reader must return nothing as well.
    const json* list = nullptr;
    if (parsed && parsed->is_object()) {
        auto it = parsed->find("celebs");
        if (it != parsed->end() && it->is_array()) list = &*it;
    }
    std::pair<size_t, size_t> span;
    auto read = PersonStore::buildCelebsFromReply(context(), text, &span);
    ASSERT_EQ(read.has_value(), list != nullptr);
    if (!read) return;
    // Celebrities come without a separate list of facts, so the library's build gets a null value
    // for it.
    static const json kNone;
    PersonStore::Build expected = PersonStore::buildOffThread(context(), TYPE_CELEB, *list, kNone);
    EXPECT_EQ(records(read->map), records(expected.map));
    EXPECT_EQ(drafts(read->others), drafts(expected.others));
    // The span is an offset and a length. Parsing fails on cut or extra characters, so this holds
    // only if it runs from the opening to the closing bracket. When celebs occurs twice, it must
    // be the span of the later array.
    EXPECT_EQ(json::parse(text.substr(span.first, span.second)), *list) << "the span is the array's text";
    // The array's text alone (the cache file) reads as the same people.
    auto alone = PersonStore::buildCelebsFromList(context(), "\n " + text.substr(span.first, span.second) + " \n");
    ASSERT_TRUE(alone);
    EXPECT_EQ(records(alone->map), records(expected.map));
    EXPECT_EQ(drafts(alone->others), drafts(expected.others));
}

TEST(PeopleReader, RefusesWhatTheJsonLibraryRefusesAndReadsTheRestAlike) {
    const std::string ok = R"({"name":"Ann","truths":["a","b"],"lies":["l"]})";
    const std::vector<std::string> texts = {
        // People of every shape, and the members around them.
        R"({"celebs":[)" + ok + R"(]})",
        R"( {"other":{"celebs":5},"celebs":[)" + ok + R"(,7,"x",null,[1],{}],"more":[true,false,null,-0.5e+3]} )",
        R"({"celebs":[{"name":"  Bo\tb\n ","fid":null,"id":"b1","picurl":"http://x.twimg.com/p","truths":[1,"t","u",{}],"lies":["\u00e9\ud83d\ude00\"\\\/\b\f\n\r\t"]}]})",
        R"({"celebs":[{"name":"Cy","type":2,"id":"c"},{"name":"Di","type":1.0,"fid":"xxxxx","id":"d"},{"name":"Ed","type":3}]})",
        R"({"celebs":[{"name":"xxxxx"},{"name":5},{"name":"F","fid":5},{"name":"G","picurl":[]},{"name":"H","lies":"no"}]})",
        R"({"celebs":[{"name":"Twice","name":"Again","lies":["a"],"lies":["b","c"],"type":"x","type":null}]})",
        R"({"na\u006de":1,"celebs":[{"n\u0061me":"Esc","tru\u0074hs":["a","b"],"lies":["l"]}]})",
        "{\"celebs\":[{\"name\":\"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"}]}",
        // A later celebs replaces an earlier one, whatever it holds.
        R"({"celebs":[)" + ok + R"(],"celebs":[{"name":"Later","truths":["x","y"],"lies":["z"]}]})",
        R"({"celebs":[)" + ok + R"(],"celebs":{}})",
        // Refused whole.
        R"({"celebs":[)" + ok + R"(]} x)",
        R"({"celebs":[)" + ok + R"(,]})",
        R"({"celebs":[{"name":"A","lies":["\x"]}]})",
        R"({"celebs":[{"name":"A","lies":["\ud800"]}]})",
        R"({"celebs":[{"name":"A","lies":["\udc00x"]}]})",
        R"({"celebs":[{"name":"A","lies":["\u12g4"]}]})",
        "{\"celebs\":[{\"name\":\"\xc3\"}]}",
        "{\"celebs\":[{\"name\":\"\xc0\xaf\"}]}",
        "{\"celebs\":[{\"name\":\"\xed\xa0\x80\"}]}",
        "{\"celebs\":[{\"name\":\"\xf4\x90\x80\x80\"}]}",
        "{\"celebs\":[{\"name\":\"tab\there\"}]}",
        R"({"celebs":[{"name":"A","type":01}]})",
        R"({"celebs":[{"name":"A","type":1.}]})",
        R"({"celebs":[{"name":"A","type":-}]})",
        R"({"celebs":[{"name":"A","x":tru}]})",
        R"({"celebs":[{"name":"A" "x":1}]})",
        R"({"celebs":[)",
        R"(["celebs"])",
        R"({"people":[]})",
        "",
        std::string(200, '[') + std::string(200, ']'),
        R"({"celebs":[)" + std::string(130, '[') + std::string(130, ']') + "]}",
    };
    for (const auto& text : texts) expectSameAsTheLibrary(text);
}

// The count covers each item of the array, but the handler is called only for those that make a
// person. The number 1 and the object without a name add to the count alone, hence 4 against 2.
TEST(PeopleReader, CountsEveryItemOfTheList) {
    size_t people = 0;
    quibbly::PeopleReader::Handler h;
    h.person = [&](const quibbly::PersonDraft&) { ++people; };
    auto list = quibbly::PeopleReader::read(R"({"celebs":[{"name":"A"},1,{"name":"B"},{}]})", TYPE_CELEB, h);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count, 4u);
    EXPECT_EQ(people, 2u);
}

// A friends reply built off the game thread files every entry as a friend, as buildFriends does.
TEST(PeopleReader, FriendsBuiltOffTheGameThreadAreAllFriends) {
    // The types are a number, a text and absent. None of them may move an entry to the others, as
    // happens with mixed types in a celebrity reply.
    const json friends = json::array({json{{"name", "Ann"}, {"id", "a1"}, {"type", 1}},
                                      json{{"name", "Bea"}, {"id", "b1"}, {"type", "x"}}, json{{"name", "Cy"}}});
    // A fact finds its friend through UID, which matches the friend's id, and Truth being true
    // puts its text among the truths.
    const json facts = json::array({json{{"UID", "a1"}, {"Truth", true}, {"Fact", "t"}}});
    PersonStore::Build b = PersonStore::buildOffThread(context(), TYPE_FRIEND, friends, facts);
    EXPECT_TRUE(b.others.empty());
    // Cy has no id and must still get an entry of his own.
    ASSERT_EQ(b.map.size(), 3u);
    for (const auto& [id, p] : b.map) EXPECT_EQ(p.type, TYPE_FRIEND) << id;
    EXPECT_EQ(b.map.at("a1").truths(), std::vector<std::string>{"t"});
}

}  // namespace
