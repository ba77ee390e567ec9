#pragma once
// A picker that draws the entries of a copied record or list in random order, without
// repeats, from the game's one random generator. Handles count up from 1 for the whole run
// and are never reused.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace engine {
class Random;
}

namespace kit {

class UtilsRandom {
public:
    explicit UtilsRandom(engine::Random& random) : m_random(random) {}

    struct Element {
        nlohmann::json key;  // a text for a record, the 1-based position for a list
        nlohmann::json value;
    };

    // Stores a copy and returns its handle.
    int initTable(const nlohmann::json& table);
    // A uniformly drawn entry of the copy (removed from it when remove is set), or nothing
    // when the copy is empty or the handle unknown.
    std::optional<Element> getRandomElement(int handle, bool remove);
    void finishTable(int handle);

private:
    engine::Random& m_random;
    int m_next = 1;
    std::map<int, std::vector<std::pair<nlohmann::json, nlohmann::json>>> m_tables;
};

}  // namespace kit
