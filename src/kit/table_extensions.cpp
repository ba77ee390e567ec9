/*
 * Counts, searches, joins and shortens JSON values of whatever kind they turn out to be. Each
 * function tests the kind first and gives 0, false, an empty text or an unchanged value when it
 * doesn't fit. concatenate and merge work in place and return the reference they were given.
 */
#include "kit/table_extensions.h"

namespace kit {

size_t TableExtensions::getSize(const nlohmann::json& table) {
    if (table.is_object() || table.is_array()) return table.size();
    return 0;
}

bool TableExtensions::contains(const nlohmann::json& table, const nlohmann::json& value) {
    if (!table.is_object() && !table.is_array()) return false;
    for (const auto& item : table) {
        if (item == value) return true;
    }
    return false;
}

nlohmann::json& TableExtensions::concatenate(nlohmann::json& first, const nlohmann::json& second) {
    if (second.is_null()) return first;
    // Done before second's kind is tested, so even a number as second turns null into [].
    if (first.is_null()) first = nlohmann::json::array();
    if (!first.is_array()) return first;
    if (second.is_array()) {
        for (const auto& item : second) first.push_back(item);
    }
    return first;
}

nlohmann::json& TableExtensions::merge(nlohmann::json& first, const nlohmann::json& second) {
    if (!second.is_object()) return first;
    if (first.is_null()) first = nlohmann::json::object();
    if (!first.is_object()) return first;
    // Nested objects are replaced whole: {"a":{"x":1}} merged with {"a":{"y":2}} gives
    // {"a":{"y":2}}.
    for (auto it = second.begin(); it != second.end(); ++it) first[it.key()] = it.value();
    return first;
}

std::string TableExtensions::getKeysAsString(const nlohmann::json& table) {
    std::string out;
    if (table.is_object()) {
        for (auto it = table.begin(); it != table.end(); ++it) {
            if (!out.empty()) out += ' ';
            out += it.key();
        }
    } else if (table.is_array()) {
        // Array keys count from 1: three items give "1 2 3".
        for (size_t i = 1; i <= table.size(); ++i) {
            if (!out.empty()) out += ' ';
            out += std::to_string(i);
        }
    }
    return out;
}

void TableExtensions::removeFromUnorderedList(nlohmann::json& list, const nlohmann::json& element) {
    if (!list.is_array() || !element.is_object()) return;
    auto it = element.find("index");
    if (it == element.end() || !it->is_number_integer()) return;
    int64_t pos = it->get<int64_t>();
    if (pos < 1 || static_cast<size_t>(pos) > list.size()) return;
    size_t at = static_cast<size_t>(pos) - 1;
    // With three items and index 1, the third moves to the first slot, takes index 1, and the list
    // shrinks to two.
    if (at != list.size() - 1) {
        nlohmann::json last = list.back();
        if (last.is_object()) last["index"] = pos;
        list[at] = std::move(last);
    }
    list.erase(list.size() - 1);
}

}  // namespace kit
