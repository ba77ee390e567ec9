/*
 * Remembers digests with their accounts under a shared mutex, so lookups run side by side and
 * additions run alone.
 */
#include "backend/known_tokens.h"

#include <mutex>

#include "backend/backend.h"

namespace backend {

std::optional<int64_t> KnownTokens::find(const std::string& selector, const std::string& digest) const {
    std::shared_lock<std::shared_mutex> lock(m_mutex);
    auto it = m_bySelector.find(selector);
    if (it == m_bySelector.end()) return std::nullopt;
    std::optional<int64_t> found;
    // Goes on after a match, so the time taken does not tell where in the list it was.
    for (const auto& [known, account] : it->second) {
        if (sameDigest(known, digest)) found = account;
    }
    return found;
}

void KnownTokens::remember(const std::string& selector, const std::string& digest, int64_t account) {
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    auto& list = m_bySelector[selector];
    for (const auto& [known, a] : list) {
        if (known == digest) return;
    }
    // Past its capacity it starts again rather than growing.
    if (m_count >= m_capacity) {
        m_bySelector.clear();
        m_count = 0;
    }
    // Looked up afresh, since clear() above destroys what `list` refers to.
    m_bySelector[selector].emplace_back(digest, account);
    ++m_count;
}

}  // namespace backend
