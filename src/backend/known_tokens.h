#pragma once
// The access tokens a store has already found, kept in memory so that a command's token check
// reads no table: a token, once stored, is never changed or removed, so what was found stays
// true (should tokens ever be revoked, this has to learn of it). Only tokens that were found
// are kept; a wrong one always goes to the table, so guessing cannot fill the memory.
//
// Kept by the digest's selector, as the table is, and compared whole in constant time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace backend {

class KnownTokens {
public:
    explicit KnownTokens(size_t capacity = 100000) : m_capacity(capacity) {}

    // The account of a digest found before.
    std::optional<int64_t> find(const std::string& selector, const std::string& digest) const;
    // A digest found in the table, with its account.
    void remember(const std::string& selector, const std::string& digest, int64_t account);

private:
    mutable std::shared_mutex m_mutex;
    std::unordered_map<std::string, std::vector<std::pair<std::string, int64_t>>> m_bySelector;
    size_t m_count = 0;
    size_t m_capacity;
};

}  // namespace backend
