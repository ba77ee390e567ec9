/*
 * Copies JSON tables into lists of key and value pairs and draws entries from them at random. A
 * copy made by initTable stays stored, even once drawn empty, until finishTable erases it.
 */
#include "kit/utils_random.h"

#include "engine/random.h"

namespace kit {

// A value that is neither list nor record gives an empty copy, whose handle draws nothing.
int UtilsRandom::initTable(const nlohmann::json& table) {
    std::vector<std::pair<nlohmann::json, nlohmann::json>> copy;
    if (table.is_array()) {
        int64_t i = 1;
        for (const auto& item : table) copy.emplace_back(nlohmann::json(i++), item);
    } else if (table.is_object()) {
        for (auto it = table.begin(); it != table.end(); ++it) copy.emplace_back(nlohmann::json(it.key()), it.value());
    }
    int handle = m_next++;
    m_tables[handle] = std::move(copy);
    return handle;
}

std::optional<UtilsRandom::Element> UtilsRandom::getRandomElement(int handle, bool remove) {
    auto it = m_tables.find(handle);
    if (it == m_tables.end() || it->second.empty()) return std::nullopt;
    auto& entries = it->second;
    int64_t k = m_random.upTo(static_cast<int64_t>(entries.size()));
    size_t at = static_cast<size_t>(k - 1);
    // Copied before the erase, which moves later entries down but leaves their keys unchanged.
    Element e{entries[at].first, entries[at].second};
    if (remove) entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
    return e;
}

void UtilsRandom::finishTable(int handle) { m_tables.erase(handle); }

}  // namespace kit
