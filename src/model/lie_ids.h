#pragma once
// How the lie catalogue makes the ids of every listed person's lies and looks them up among
// the identified ones fast enough for a million lies (the catalogue's rule is in lie.cpp; this
// is only its speed):
//   - IdentifiedIndex: the identified ids as an open-addressing table;
//   - LieIdGroups: the ids of one person's lies, made several at a time (their fact-hash sums
//     side by side, the index's slots of all of them asked from memory before the first
//     look-up);
//   - forEachReadingAhead: a walk over a map of people that asks for the records ahead of it.
// The ids are kit::FactHash's, exactly those of LieCatalogue::generateId.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "kit/fact_hash.h"

namespace quibbly {

inline void prefetchLine(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// The identified ids as an open-addressing table of positions in the saved list, so a lookup
// is one hash and, nearly always, one comparison. Rebuilding is linear in the ids.
class IdentifiedIndex {
public:
    explicit IdentifiedIndex(const std::vector<std::string>& ids) : m_ids(ids) {}
    void rebuild();
    // Adds the id at this position of the saved list.
    void add(size_t position);
    bool contains(std::string_view id) const { return contains(id, hashOf(id)); }
    // The same in two steps, so a caller looking up several ids can have the slots of all of
    // them on their way from memory before the first comparison: hashOf, prefetch, then
    // contains with the hash.
    static uint64_t hashOf(std::string_view id);
    void prefetch(uint64_t hash) const;
    bool contains(std::string_view id, uint64_t hash) const;

private:
    void place(size_t position);
    // One slot is one cache access: a tag from the id's hash (0: empty) and the position.
    struct Slot {
        uint32_t tag = 0;
        uint32_t position = 0;
    };
    const std::vector<std::string>& m_ids;
    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

// The ids of a person's lies, kit::FactHash::kSideBySide at a time:
//   for (LieIdGroups g(name, lieTexts, identified); g.next();)
//       for (size_t l = 0; l < g.count(); ++l) ... g.text(l), g.id(l), g.hash(l), g.identified(l)
// A group's ids stay valid until the next call of next(); the texts are the caller's.
class LieIdGroups {
public:
    static constexpr size_t kGroup = kit::FactHash::kSideBySide;
    LieIdGroups(std::string_view name, const std::vector<std::string_view>& lies, const IdentifiedIndex& identified);
    bool next();
    size_t count() const { return m_count; }
    std::string_view text(size_t l) const { return m_texts[l]; }
    std::string_view id(size_t l) const { return m_ids[l]; }
    // IdentifiedIndex::hashOf the id.
    uint64_t hash(size_t l) const { return m_hashes[l]; }
    bool identified(size_t l) const { return m_identified.contains(m_ids[l], m_hashes[l]); }

private:
    std::string_view m_name;
    const std::vector<std::string_view>& m_lies;
    const IdentifiedIndex& m_identified;
    // The name's part of the sum is the same for all of a person's lies; every lie's sum goes
    // on from it, as the fact hash of the name followed by the lie.
    double m_namePart;
    size_t m_first = 0;
    size_t m_count = 0;
    std::string_view m_texts[kGroup];
    kit::FactHash::Buffer m_bufs[kGroup];
    std::string_view m_ids[kGroup];
    uint64_t m_hashes[kGroup];
};

// Calls visit(person) for every person of a map, in the map's order, asking for the entries and
// the text blocks ahead of it. The walk follows the map's links, in an order unrelated to where
// the records lie, so once they outgrow the caches every record would be a wait on memory: the
// entry kAhead ahead is asked for, and the text block of the one half as far ahead (its entry,
// asked for earlier, has come by then and says where the block is).
template <class Map, class Visit>
void forEachReadingAhead(const Map& people, Visit&& visit) {
    constexpr size_t kAhead = 8;
    using It = typename Map::const_iterator;
    const It end = people.end();
    It ahead[kAhead];  // ahead[k]: k + 1 entries after the current one
    It next = people.begin();
    for (size_t k = 0; k < kAhead; ++k) {
        if (next != end) ++next;
        ahead[k] = next;
    }
    size_t first = 0;  // ahead is a ring: ahead[first] is the next entry
    for (It it = people.begin(); it != end;) {
        const It far = ahead[(first + kAhead - 1) % kAhead];
        if (far != end) prefetchLine(&*far);
        const It mid = ahead[(first + kAhead / 2 - 1) % kAhead];
        if (mid != end) {
            const unsigned char* block = mid->second.block();
            prefetchLine(block);
            prefetchLine(block + 64);
            prefetchLine(block + 128);
            prefetchLine(block + 192);
            prefetchLine(block + 256);
        }
        visit(it->second);
        it = ahead[first];
        ahead[first] = far == end ? end : std::next(far);
        first = (first + 1) % kAhead;
    }
}

}  // namespace quibbly
