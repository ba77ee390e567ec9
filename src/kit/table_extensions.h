#pragma once
// Operations on records and lists: JSON values (objects and arrays) and, for the lie
// catalogue, vectors of records that carry their own 1-based position in `index`.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kit {

class TableExtensions {
public:
    // Number of members of an object, items of an array; 0 for anything else.
    static size_t getSize(const nlohmann::json& table);
    // Whether any member or item equals value.
    static bool contains(const nlohmann::json& table, const nlohmann::json& value);
    static nlohmann::json deepCopy(const nlohmann::json& table) { return table; }
    // Appends second's items to first (an array) and returns first; null second: no change.
    static nlohmann::json& concatenate(nlohmann::json& first, const nlohmann::json& second);
    // Copies every member of second into first, overwriting, and returns first.
    static nlohmann::json& merge(nlohmann::json& first, const nlohmann::json& second);
    // Members' keys joined by single spaces, in order; "" for an empty record.
    static std::string getKeysAsString(const nlohmann::json& table);

    // Removes the element at 1-based position `index` in constant time: the last element
    // moves into its place and takes its index; order is not kept. The removed element keeps
    // its old index. An index outside the list changes nothing.
    template <class T>
    static void removeFromUnorderedList(std::vector<T>& list, const T& element);
    static void removeFromUnorderedList(nlohmann::json& list, const nlohmann::json& element);

private:
    template <class T>
    static int& indexOf(T& e) {
        return e.index;
    }
    template <class T>
    static int& indexOf(std::shared_ptr<T>& e) {
        return e->index;
    }
    template <class T>
    static int indexOfConst(const T& e) {
        return e.index;
    }
    template <class T>
    static int indexOfConst(const std::shared_ptr<T>& e) {
        return e->index;
    }
};

template <class T>
void TableExtensions::removeFromUnorderedList(std::vector<T>& list, const T& element) {
    int pos = indexOfConst(element);
    if (pos < 1 || static_cast<size_t>(pos) > list.size()) return;
    size_t at = static_cast<size_t>(pos) - 1;
    if (at != list.size() - 1) {
        T last = list.back();  // copy first: element may alias an item of the list
        list[at] = last;
        indexOf(list[at]) = pos;
    }
    list.pop_back();
}

}  // namespace kit
