/*
 * Implements the versioned name cache as a pair of steps: lookUp fills in what it knows and counts
 * the gaps, and remember takes in the names the caller then read from its snapshot.
 */
#include "backend/account_names.h"

#include <mutex>

namespace backend {

size_t AccountNames::lookUp(int64_t version, const std::vector<int64_t>& ids,
                            std::vector<std::optional<std::string>>& names) const {
    names.resize(ids.size());
    size_t missing = 0;
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    const bool current = version == m_version;
    for (size_t i = 0; i < ids.size(); ++i) {
        // A name the caller already has is neither replaced nor counted as missing.
        if (names[i]) continue;
        if (current) {
            if (auto it = m_names.find(ids[i]); it != m_names.end()) {
                names[i] = it->second;
                continue;
            }
        }
        ++missing;
    }
    return missing;
}

void AccountNames::remember(int64_t version, const std::vector<int64_t>& ids,
                            const std::vector<std::optional<std::string>>& names) {
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    // Names from an older snapshot may be outdated and must not mix with newer ones.
    if (version < m_version) return;
    if (version > m_version) {
        m_names.clear();
        m_version = version;
    }
    for (size_t i = 0; i < ids.size() && i < names.size(); ++i) {
        if (!names[i]) continue;
        // A full cache is emptied whole; overwriting an id it already holds needs no room.
        if (m_names.size() >= m_capacity && !m_names.count(ids[i])) m_names.clear();
        m_names.insert_or_assign(ids[i], *names[i]);
    }
}

size_t AccountNames::size() const {
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    return m_names.size();
}

}  // namespace backend
