#pragma once
// The names of accounts, kept in memory for the long replies (leaderboards, friends' facts,
// app requests), which would otherwise read an account's row for every name they show; the
// rows read again after every commit, since a commit empties the other connections' page
// caches.
//
// Kept right by a version the store raises in the same transaction as every change of a
// name. A reader passes the version its own snapshot holds: names are handed out and taken
// in only for the version the cache is at, and a newer version empties the cache first. A
// reader of an older snapshot is simply not served (it reads the rows), so whatever process
// renamed an account, no reply shows a name its snapshot does not hold.
//
// Shared by the threads of one store; lookups take a shared lock once per batch of ids.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace backend {

class AccountNames {
public:
    // At most this many names are kept; past it the cache starts again empty.
    explicit AccountNames(size_t capacity = 200000) : m_capacity(capacity) {}

    // names[i] becomes the name of ids[i] when known at this version (others are left as they
    // are); returns how many of the ids are still without a name.
    size_t lookUp(int64_t version, const std::vector<int64_t>& ids,
                  std::vector<std::optional<std::string>>& names) const;
    // Takes in names read from a snapshot at this version (ignored for an older version).
    void remember(int64_t version, const std::vector<int64_t>& ids,
                  const std::vector<std::optional<std::string>>& names);

    size_t size() const;

private:
    mutable std::shared_mutex m_mutex;
    int64_t m_version = -1;
    std::unordered_map<int64_t, std::string> m_names;
    size_t m_capacity;
};

}  // namespace backend
