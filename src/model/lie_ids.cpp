#include "model/lie_ids.h"

#include <algorithm>
#include <cstring>

namespace quibbly {

namespace {

// Multiplies and folds the halves of the 128-bit product: every bit of the result depends
// on every bit of both.
inline uint64_t fold(uint64_t a, uint64_t b) {
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    return static_cast<uint64_t>(p) ^ static_cast<uint64_t>(p >> 64);
}

uint32_t tagOf(uint64_t hash) {
    uint32_t tag = static_cast<uint32_t>(hash >> 32);
    return tag == 0 ? 1 : tag;  // 0 marks an empty slot
}

}  // namespace

uint64_t IdentifiedIndex::hashOf(std::string_view id) {
    // Ids are short texts (the fact hash's are at most 15 characters): eight bytes at a time,
    // each word folded in with a multiplication. The table is rebuilt at every start, so the
    // function is free to change.
    constexpr uint64_t kA = 0x9e3779b97f4a7c15ull, kB = 0xbf58476d1ce4e5b9ull;
    const char* p = id.data();
    size_t n = id.size();
    uint64_t h = fold(n ^ kA, kB);
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        h = fold(h ^ word, kA);
    }
    if (n > 0) {
        uint64_t word = 0;
        for (size_t i = 0; i < n; ++i) word |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
        h = fold(h ^ word, kB);
    }
    return fold(h, kA);
}

void IdentifiedIndex::rebuild() {
    size_t cap = 16;
    while (cap < m_ids.size() * 2 + 2) cap *= 2;
    m_slots.assign(cap, Slot{});
    m_count = 0;
    for (size_t i = 0; i < m_ids.size(); ++i) place(i);
}

void IdentifiedIndex::place(size_t position) {
    const uint64_t hash = hashOf(m_ids[position]);
    const size_t mask = m_slots.size() - 1;
    size_t slot = hash & mask;
    while (m_slots[slot].tag != 0) slot = (slot + 1) & mask;
    m_slots[slot] = Slot{tagOf(hash), static_cast<uint32_t>(position)};
    ++m_count;
}

void IdentifiedIndex::add(size_t position) {
    if ((m_count + 1) * 2 > m_slots.size()) {
        rebuild();  // the new id is already in the list, so it is placed too
        return;
    }
    place(position);
}

void IdentifiedIndex::prefetch(uint64_t hash) const {
    if (!m_slots.empty()) prefetchLine(&m_slots[hash & (m_slots.size() - 1)]);
}

bool IdentifiedIndex::contains(std::string_view id, uint64_t hash) const {
    if (m_slots.empty()) return false;
    const uint32_t tag = tagOf(hash);
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hash & mask; m_slots[slot].tag != 0; slot = (slot + 1) & mask) {
        if (m_slots[slot].tag == tag && m_ids[m_slots[slot].position] == id) return true;
    }
    return false;
}

LieIdGroups::LieIdGroups(std::string_view name, const std::vector<std::string_view>& lies,
                         const IdentifiedIndex& identified)
    : m_name(name), m_lies(lies), m_identified(identified), m_namePart(kit::FactHash::of(name)) {}

bool LieIdGroups::next() {
    m_first += m_count;
    if (m_first >= m_lies.size()) {
        m_count = 0;
        return false;
    }
    m_count = std::min(kGroup, m_lies.size() - m_first);
    for (size_t l = 0; l < m_count; ++l) m_texts[l] = m_lies[m_first + l];
    double sums[kGroup];
    kit::FactHash::addSideBySide(m_count, m_namePart, m_name.size(), m_texts, sums);
    for (size_t l = 0; l < m_count; ++l) {
        m_ids[l] = kit::FactHash::format(sums[l], m_bufs[l]);
        m_hashes[l] = IdentifiedIndex::hashOf(m_ids[l]);
        m_identified.prefetch(m_hashes[l]);
    }
    return true;
}

}  // namespace quibbly
