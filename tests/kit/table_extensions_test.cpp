/*
 * Checks helpers for JSON values and for unordered lists, and the picker that draws random
 * elements from a table. The lists store each element's position in its index field, and removal
 * must keep that true. The picker hands out an integer handle for each table; draws go through the
 * handle until finishTable ends it.
 */
#include "kit/table_extensions.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/random.h"
#include "kit/utils_random.h"

using kit::TableExtensions;
using nlohmann::json;

namespace {

// A null and a text count as size 0, though json's own size() gives 1 for a text. contains
// compares the top-level values by content and type, so the object {"x": 1} is found as a whole.
TEST(TableExtensions, SizeContainsKeys) {
    EXPECT_EQ(TableExtensions::getSize(json{{"a", 1}, {"b", 2}, {"c", 3}}), 3u);
    EXPECT_EQ(TableExtensions::getSize(json::array({1, 2})), 2u);
    EXPECT_EQ(TableExtensions::getSize(json()), 0u);
    EXPECT_EQ(TableExtensions::getSize(json("text")), 0u);

    json rec = {{"name", "Ann"}, {"n", 3}, {"ok", true}, {"sub", {{"x", 1}}}};
    EXPECT_TRUE(TableExtensions::contains(rec, "Ann"));
    EXPECT_TRUE(TableExtensions::contains(rec, 3));
    EXPECT_TRUE(TableExtensions::contains(rec, true));
    EXPECT_TRUE(TableExtensions::contains(rec, json{{"x", 1}}));
    EXPECT_FALSE(TableExtensions::contains(rec, "name"));  // keys are not values
    EXPECT_FALSE(TableExtensions::contains(rec, "3"));     // a text is not a number
    EXPECT_TRUE(TableExtensions::contains(json::array({"a", "b"}), "b"));

    // json objects keep their keys sorted, so "a" comes first whatever the order of insertion.
    EXPECT_EQ(TableExtensions::getKeysAsString(json{{"b", 1}, {"a", 2}}), "a b");
    EXPECT_EQ(TableExtensions::getKeysAsString(json::object()), "");
}

TEST(TableExtensions, ConcatenateAndMergeChangeTheFirstArgument) {
    json first = json::array({1, 2});
    json& r = TableExtensions::concatenate(first, json::array({3, 4}));
    EXPECT_EQ(&r, &first);
    EXPECT_EQ(first, json::array({1, 2, 3, 4}));
    // Null counts as an empty list here and adds no null element.
    TableExtensions::concatenate(first, json());
    EXPECT_EQ(first, json::array({1, 2, 3, 4}));

    json a = {{"x", 1}, {"y", 2}};
    TableExtensions::merge(a, json{{"y", 20}, {"z", 30}});
    EXPECT_EQ(a, (json{{"x", 1}, {"y", 20}, {"z", 30}}));
}

// index is the element's place in the list counted from 1; removal finds the gap by it and updates
// it in the element that moves.
struct Item {
    std::string name;
    int index = 0;
};

TEST(TableExtensions, RemoveFromUnorderedListMovesTheLastIntoTheGap) {
    std::vector<Item> list = {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}};
    // Copied beforehand because the slot list[1] is overwritten: a, b, c, d becomes a, d, c, and
    // d's index goes from 4 to 2.
    Item removed = list[1];
    TableExtensions::removeFromUnorderedList(list, list[1]);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].name, "d");
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].index, static_cast<int>(i + 1));
    EXPECT_EQ(removed.index, 2);  // the removed element keeps its old index

    // The last element itself, then the only one.
    TableExtensions::removeFromUnorderedList(list, list.back());
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "a");
    EXPECT_EQ(list[1].name, "d");
    std::vector<Item> one = {{"x", 1}};
    TableExtensions::removeFromUnorderedList(one, one[0]);
    EXPECT_TRUE(one.empty());

    // An element whose index is outside the list changes nothing.
    std::vector<Item> two = {{"x", 1}, {"y", 2}};
    TableExtensions::removeFromUnorderedList(two, Item{"stale", 5});
    EXPECT_EQ(two.size(), 2u);

    // Shared records, as the lie catalogue keeps them.
    std::vector<std::shared_ptr<Item>> shared = {std::make_shared<Item>(Item{"a", 1}),
                                                 std::make_shared<Item>(Item{"b", 2}),
                                                 std::make_shared<Item>(Item{"c", 3})};
    // A second pointer keeps the record alive after its slot has been taken over by c.
    auto first = shared[0];
    TableExtensions::removeFromUnorderedList(shared, first);
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared[0]->name, "c");
    EXPECT_EQ(shared[0]->index, 1);
}

TEST(TableExtensions, RemoveFromUnorderedJsonList) {
    json list = json::array({{{"id", "a"}, {"index", 1}}, {{"id", "b"}, {"index", 2}}, {{"id", "c"}, {"index", 3}}});
    TableExtensions::removeFromUnorderedList(list, list[0]);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["id"], "c");
    EXPECT_EQ(list[0]["index"], 1);
    EXPECT_EQ(list[1]["index"], 2);
}

TEST(UtilsRandom, PickerYieldsEveryItemOnceThenNothing) {
    engine::Random rng(42);
    kit::UtilsRandom picker(rng);
    int h = picker.initTable(json::array({"x", "y", "z"}));
    // A multiset, so that an item drawn twice would show.
    std::multiset<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        // true takes the drawn item out of the table, so the fourth draw finds nothing; with false
        // it stays.
        auto e = picker.getRandomElement(h, true);
        ASSERT_TRUE(e);
        seen.insert(e->value.get<std::string>());
    }
    EXPECT_EQ(seen, (std::multiset<std::string>{"x", "y", "z"}));
    EXPECT_FALSE(picker.getRandomElement(h, true));
    picker.finishTable(h);
    EXPECT_FALSE(picker.getRandomElement(h, false));
    // Handles are never reused.
    EXPECT_GT(picker.initTable(json::object()), h);
}

TEST(UtilsRandom, DrawsFromACopyUniformly) {
    engine::Random rng(3);
    kit::UtilsRandom picker(rng);
    json source = {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}};
    int h = picker.initTable(source);
    std::map<std::string, int> counts;
    for (int i = 0; i < 4000; ++i) {
        auto e = picker.getRandomElement(h, false);
        ASSERT_TRUE(e);
        EXPECT_EQ(source[e->key.get<std::string>()], e->value);
        counts[e->key.get<std::string>()]++;
    }
    // Each of the four keys is expected 4000 / 4 = 1000 times. One standard deviation is about 27,
    // so 150 leaves more than five.
    for (auto& [k, n] : counts) EXPECT_NEAR(n, 1000, 150) << k;
    source.clear();  // the picker works on its own copy
    EXPECT_TRUE(picker.getRandomElement(h, false));
}

}  // namespace
