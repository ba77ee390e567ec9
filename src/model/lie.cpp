#include "model/lie.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/saver.h"
#include "kit/table_extensions.h"
#include "model/person.h"
#include "model/progress.h"

namespace quibbly {

namespace {

// pow(i, 1.1) for the first positions, computed once: the weights of the fact hash. The
// values are exactly those of the power function, so ids match the string extension's.
class PositionWeights {
public:
    static constexpr size_t kTable = 4096;
    PositionWeights() {
        for (size_t i = 0; i < kTable; ++i) m_w[i] = std::pow(static_cast<double>(i), 1.1);
    }
    double operator()(size_t i) const { return i < kTable ? m_w[i] : std::pow(static_cast<double>(i), 1.1); }
    // The table itself, for positions below kTable.
    const double* table() const { return m_w; }

private:
    double m_w[kTable];
};

const PositionWeights& weights() {
    static const PositionWeights w;
    return w;
}

// Adds each byte times its 1-based position raised to 1.1, in order, continuing the
// positions after `start` bytes.
double hashPart(double sum, std::string_view text, size_t start) {
    const auto& w = weights();
    for (size_t i = 0; i < text.size(); ++i)
        sum += static_cast<double>(static_cast<unsigned char>(text[i])) * w(start + i + 1);
    return sum;
}

// hashPart of N texts at once, each going on from `from` after `start` bytes. Each sum adds
// its own bytes in its own order, exactly as hashPart does, so the values are the same; taking
// the texts side by side only lets the processor overlap the N chains of additions, where one
// text alone waits for each addition before the next.
template <size_t N>
void hashSideBySide(double from, size_t start, const std::string* const* texts, double* sums) {
    size_t common = texts[0]->size();
    for (size_t l = 1; l < N; ++l) common = std::min(common, texts[l]->size());
    const double* w = weights().table();
    // Positions start + i + 1 stay inside the table.
    const size_t inTable = start + 1 < PositionWeights::kTable ? PositionWeights::kTable - 1 - start : 0;
    const size_t together = std::min(common, inTable);
    const unsigned char* bytes[N];
    double s[N];
    for (size_t l = 0; l < N; ++l) {
        bytes[l] = reinterpret_cast<const unsigned char*>(texts[l]->data());
        s[l] = from;
    }
    for (size_t i = 0; i < together; ++i) {
        const double wi = w[start + i + 1];
        for (size_t l = 0; l < N; ++l) s[l] += static_cast<double>(bytes[l][i]) * wi;
    }
    for (size_t l = 0; l < N; ++l)
        sums[l] = hashPart(s[l], std::string_view(*texts[l]).substr(together), start + together);
}

// The sums of up to 8 texts side by side.
void hashGroup(size_t count, double from, size_t start, const std::string* const* texts, double* sums) {
    switch (count) {
        case 1: return hashSideBySide<1>(from, start, texts, sums);
        case 2: return hashSideBySide<2>(from, start, texts, sums);
        case 3: return hashSideBySide<3>(from, start, texts, sums);
        case 4: return hashSideBySide<4>(from, start, texts, sums);
        case 5: return hashSideBySide<5>(from, start, texts, sums);
        case 6: return hashSideBySide<6>(from, start, texts, sums);
        case 7: return hashSideBySide<7>(from, start, texts, sums);
        case 8: return hashSideBySide<8>(from, start, texts, sums);
        default: return;
    }
}

// Powers of ten, exact as doubles and as integers.
constexpr double kTenTo[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14};
constexpr uint64_t kTenToInt[] = {1ull,
                                  10ull,
                                  100ull,
                                  1000ull,
                                  10000ull,
                                  100000ull,
                                  1000000ull,
                                  10000000ull,
                                  100000000ull,
                                  1000000000ull,
                                  10000000000ull,
                                  100000000000ull,
                                  1000000000000ull,
                                  10000000000000ull,
                                  100000000000000ull};

// The "%.14g" text of a number (std::to_chars with a precision is defined as printf's),
// written into buf.
//
// Sums from 1 up to 1e14, which is every sum of a non-empty text, take an exact shortcut:
// the number is m * 2^e with integer m < 2^53 and -52 <= e < 0, so v * 10^k for the k that
// leaves 14 digits before the point is the integer m * 10^k (below 2^97) shifted right by -e,
// and its remainder decides the rounding to nearest, ties to even, as printf rounds. The
// digits are then written in the fixed form %g uses for such numbers, without trailing zeros.
// Anything else (0, rounding up to 1e14 and beyond) goes to std::to_chars.
std::string_view fourteenDigits(double v, char (&buf)[64]) {
    if (v >= 1.0 && v < 1e14) {
        int x = 0;  // the decimal exponent: 10^x <= v < 10^(x+1)
        while (v >= kTenTo[x + 1]) ++x;
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
        const int shift = 1075 - static_cast<int>((bits >> 52) & 0x7ff);  // -e, 6..52
        using Wide = unsigned __int128;
        const Wide n = static_cast<Wide>(m) * kTenToInt[13 - x];
        Wide q = n >> shift;
        const Wide rest = n - (q << shift);
        const Wide half = Wide{1} << (shift - 1);
        if (rest > half || (rest == half && (q & 1) != 0)) ++q;
        uint64_t d = static_cast<uint64_t>(q);  // 14 digits, or 10^14 after rounding up
        if (d == kTenToInt[14]) {
            d = kTenToInt[13];
            ++x;
        }
        if (x < 14) {
            char digits[14];
            for (int i = 13; i >= 0; --i) {
                digits[i] = static_cast<char>('0' + d % 10);
                d /= 10;
            }
            int end = 14;  // the fraction's trailing zeros go
            while (end > x + 1 && digits[end - 1] == '0') --end;
            char* out = buf;
            for (int i = 0; i <= x; ++i) *out++ = digits[i];
            if (end > x + 1) {
                *out++ = '.';
                for (int i = x + 1; i < end; ++i) *out++ = digits[i];
            }
            return std::string_view(buf, static_cast<size_t>(out - buf));
        }
    }
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 14);
    return std::string_view(buf, static_cast<size_t>(res.ptr - buf));
}

// Whether the person has at least two different truths, so a question can be made.
bool canMakeQuestion(const Person& p) {
    if (p.truths.size() < 2) return false;
    const std::string& first = p.truths.front();
    // Lengths first: texts of different lengths differ without their characters being read.
    for (size_t i = 1; i < p.truths.size(); ++i)
        if (p.truths[i].size() != first.size()) return true;
    for (size_t i = 1; i < p.truths.size(); ++i)
        if (p.truths[i] != first) return true;
    return false;
}

inline void prefetchLine(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// Reading ahead in the walk over a map's people. The walk follows the map's links, in an
// order unrelated to where the records lie, so once they outgrow the caches every record
// would be a wait on memory. The records ahead are asked for in three steps, one person
// further each: record (the map's entry), then pointed (what it points at: the name and id
// texts, the arrays of truths and lies), then lieTexts. Each step reads only what the step
// before asked for.
struct ReadAhead {
    static void span(const void* p, size_t bytes, size_t maxLines) {
        const char* c = static_cast<const char*>(p);
        for (size_t off = 0; off < bytes && off < maxLines * 64; off += 64) prefetchLine(c + off);
    }
    // The entry's line with the link to the next entry, and the record's lines.
    template <class Entry>
    static void record(const Entry& e) {
        prefetchLine(&e.first);
        span(&e.second, sizeof(Person), 4);
    }
    template <class Entry>
    static void pointed(const Entry& e) {
        const Person& p = e.second;
        prefetchLine(p.name.data());
        prefetchLine(p.id.data());
        span(p.truths.data(), p.truths.size() * sizeof(std::string), 2);
        span(p.lies.data(), p.lies.size() * sizeof(std::string), 4);
    }
    static void lieTexts(const Person& p) {
        const size_t count = std::min<size_t>(p.lies.size(), 8);
        for (size_t i = 0; i < count; ++i) span(p.lies[i].data(), p.lies[i].size(), 2);
    }
};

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

std::string factHashText(double sum) {
    char buf[64];
    return std::string(fourteenDigits(sum, buf));
}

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

Json toJson(const Lie& lie) {
    return Json{{"lieText", lie.lieText}, {"personId", lie.personId}, {"type", lie.type}, {"id", lie.id},
                {"index", lie.index}};
}

std::optional<Lie> lieFrom(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    auto text = [&](const char* key) -> const Json* {
        auto it = j.find(key);
        return (it != j.end() && it->is_string()) ? &*it : nullptr;
    };
    const Json* lieText = text("lieText");
    const Json* personId = text("personId");
    const Json* id = text("id");
    auto type = j.find("type");
    if (!lieText || !personId || !id || type == j.end() || !type->is_number_integer()) return std::nullopt;
    Lie lie;
    lie.lieText = lieText->get<std::string>();
    lie.personId = personId->get<std::string>();
    lie.id = id->get<std::string>();
    lie.type = type->get<int>();
    lie.index = static_cast<int>(engine::getInt(j, "index", 0));
    return lie;
}

Json toJson(const LieSavedData& d) {
    return Json{{"identifiedLies", d.identifiedLies},
                {"numberCelebLiesIdentified", d.numberCelebLiesIdentified},
                {"numberFriendLiesIdentified", d.numberFriendLiesIdentified}};
}

LieSavedData lieSavedDataFrom(const Json& j) {
    LieSavedData d;
    if (!j.is_object()) return d;
    if (auto it = j.find("identifiedLies"); it != j.end() && it->is_array()) {
        d.identifiedLies.reserve(it->size());
        for (const auto& id : *it)
            if (id.is_string()) d.identifiedLies.push_back(id.get<std::string>());
    }
    d.numberCelebLiesIdentified = engine::getInt(j, "numberCelebLiesIdentified", 0);
    d.numberFriendLiesIdentified = engine::getInt(j, "numberFriendLiesIdentified", 0);
    return d;
}

LieCatalogue::LieCatalogue(engine::Engine& engine, kit::Saver& saver, PersonStore& person, ProgressListener& progress)
    : m_engine(engine), m_saver(saver), m_person(person), m_progress(progress) {
    savedData = lieSavedDataFrom(m_saver.Load(kFileName).value_or(Json::object()));
    m_identified.rebuild();
}

std::vector<Lie>* LieCatalogue::getList(int type) {
    if (type == TYPE_CELEB) return &celebLiesNotYetIdentified;
    if (type == TYPE_FRIEND) return &friendLiesNotYetIdentified;
    return nullptr;
}

std::string LieCatalogue::generateId(std::string_view personName, std::string_view lieText) {
    double sum = hashPart(0.0, personName, 0);
    sum = hashPart(sum, lieText, personName.size());
    return factHashText(sum);
}

Lie LieCatalogue::newLie(const std::string& lieText, const std::string& personId, int type, const std::string& lid,
                         int index) {
    return Lie{lieText, personId, type, lid, index};
}

template <class Map>
void LieCatalogue::listLiesOf(const Map& people, int type, const IdentifiedIndex& identified, std::vector<Lie>& out) {
    // The records of the previous list are written over in place: their texts keep their
    // memory, so a rebuild of a list of about the same size allocates next to nothing. The list
    // is not sized beforehand: counting the lies first would be one more walk over every
    // person's record, each a cache miss once the records outgrow the cache; it keeps its
    // capacity between rebuilds, so only a first or larger build grows it.
    //
    // A person's lies are taken kGroup at a time: their sums side by side, then their ids
    // and the index slots of all of them asked from memory before the first lookup.
    constexpr size_t kGroup = 8;
    const std::string* texts[kGroup];
    double sums[kGroup];
    char bufs[kGroup][64];
    std::string_view ids[kGroup];
    uint64_t hashes[kGroup];
    size_t n = 0;
    // The walk follows the map's links, in an order unrelated to where the records lie, so
    // once the records outgrow the caches each one would be a wait on memory. The records
    // ahead are asked for in three steps, one person further each (see ReadAhead).
    const auto end = people.end();
    auto after = [&](auto i) { return i == end ? end : std::next(i); };
    auto next1 = after(people.begin());
    auto next2 = after(next1);
    auto next3 = after(next2);
    for (auto it = people.begin(); it != end; it = next1, next1 = next2, next2 = next3, next3 = after(next3)) {
        if (next3 != end) ReadAhead::record(*next3);
        if (next2 != end) ReadAhead::pointed(*next2);
        if (next1 != end) ReadAhead::lieTexts(next1->second);
        const Person& p = it->second;
        if (!canMakeQuestion(p)) continue;
        // The name's part of the sum is the same for all of a person's lies; the sums go on
        // from it in the same order, so the ids are exactly those of generateId.
        const double namePart = hashPart(0.0, p.name, 0);
        for (size_t first = 0; first < p.lies.size(); first += kGroup) {
            const size_t count = std::min(kGroup, p.lies.size() - first);
            for (size_t l = 0; l < count; ++l) texts[l] = &p.lies[first + l];
            hashGroup(count, namePart, p.name.size(), texts, sums);
            for (size_t l = 0; l < count; ++l) {
                ids[l] = fourteenDigits(sums[l], bufs[l]);
                hashes[l] = IdentifiedIndex::hashOf(ids[l]);
                identified.prefetch(hashes[l]);
            }
            for (size_t l = 0; l < count; ++l) {
                if (identified.contains(ids[l], hashes[l])) continue;
                if (n == out.size()) out.emplace_back();
                Lie& lie = out[n++];
                lie.lieText.assign(*texts[l]);
                lie.personId.assign(p.id);
                lie.type = type;
                lie.id.assign(ids[l]);
                lie.index = static_cast<int>(n);
            }
        }
    }
    out.resize(n);
}

void LieCatalogue::generateLiesLists() {
    listLiesOf(m_person.celebs, TYPE_CELEB, m_identified, celebLiesNotYetIdentified);
    listLiesOf(m_person.friends, TYPE_FRIEND, m_identified, friendLiesNotYetIdentified);
}

std::shared_ptr<const std::vector<std::string>> LieCatalogue::identifiedSnapshot() const {
    return std::make_shared<const std::vector<std::string>>(savedData.identifiedLies);
}

template <class Map>
std::vector<Lie> LieCatalogue::listFor(const Map& people, int type, const std::vector<std::string>& identified) {
    IdentifiedIndex index(identified);
    index.rebuild();
    std::vector<Lie> out;
    listLiesOf(people, type, index, out);
    return out;
}
template std::vector<Lie> LieCatalogue::listFor<PersonMap>(const PersonMap&, int, const std::vector<std::string>&);

void LieCatalogue::adoptList(int type, std::vector<Lie>& list, size_t identifiedAtStart) {
    std::vector<Lie>* current = getList(type);
    if (!current) return;
    current->swap(list);
    // Ids identified while the list was being built (none while a screen waits for a load).
    const auto& ids = savedData.identifiedLies;
    for (size_t i = identifiedAtStart; i < ids.size(); ++i) {
        for (size_t p = 0; p < current->size();) {
            if ((*current)[p].id != ids[i]) {
                ++p;
                continue;
            }
            Lie gone = (*current)[p];
            gone.index = static_cast<int>(p) + 1;
            kit::TableExtensions::removeFromUnorderedList(*current, gone);
        }
    }
}

void LieCatalogue::removeFromList(const Lie& lie) {
    std::vector<Lie>* list = getList(lie.type);
    if (!list || list->empty()) return;
    int pos = 0;
    if (lie.index >= 1 && static_cast<size_t>(lie.index) <= list->size() && (*list)[lie.index - 1].id == lie.id) {
        pos = lie.index;
    } else {
        for (size_t i = 0; i < list->size(); ++i) {
            if ((*list)[i].id == lie.id) {
                pos = static_cast<int>(i) + 1;
                break;
            }
        }
    }
    if (pos == 0) return;
    Lie listed = (*list)[pos - 1];
    kit::TableExtensions::removeFromUnorderedList(*list, listed);
}

std::optional<Lie> LieCatalogue::getRandomLieToPlay(int type) {
    std::vector<Lie>* list = getList(type);
    if (!list || list->empty()) return std::nullopt;
    int64_t k = m_engine.random().upTo(static_cast<int64_t>(list->size()));
    return (*list)[static_cast<size_t>(k - 1)];
}

void LieCatalogue::save() {
    // The saved list only grows: its JSON text is kept between saves and extended, so a save
    // does not write out every id again (50 000 ids are some 800 kB of text). Anything else
    // rebuilds it.
    const auto& ids = savedData.identifiedLies;
    if (m_idsTextCount > ids.size() || (m_idsTextCount > 0 && ids[m_idsTextCount - 1] != m_idsTextLast)) {
        m_idsText.clear();
        m_idsTextCount = 0;
    }
    for (; m_idsTextCount < ids.size(); ++m_idsTextCount) {
        if (m_idsTextCount > 0) m_idsText += ',';
        m_idsText += engine::toJson(Json(ids[m_idsTextCount]));
    }
    m_idsTextLast = ids.empty() ? std::string() : ids.back();
    // The record's JSON form, as engine::toJson writes it: members in name order, no spaces.
    std::string text;
    text.reserve(m_idsText.size() + 96);
    text += "{\"identifiedLies\":[";
    text += m_idsText;
    text += "],\"numberCelebLiesIdentified\":";
    text += engine::toJson(Json(savedData.numberCelebLiesIdentified));
    text += ",\"numberFriendLiesIdentified\":";
    text += engine::toJson(Json(savedData.numberFriendLiesIdentified));
    text += '}';
    m_saver.SaveText(std::move(text), kFileName);
}

void LieCatalogue::markAsIdentified(const Lie& lie) {
    savedData.identifiedLies.push_back(lie.id);
    m_identified.add(savedData.identifiedLies.size() - 1);
    if (lie.type == TYPE_CELEB) {
        ++savedData.numberCelebLiesIdentified;
    } else if (lie.type == TYPE_FRIEND) {
        ++savedData.numberFriendLiesIdentified;
    }
    save();
    removeFromList(lie);

    m_progress.lieIdentified(static_cast<int64_t>(savedData.identifiedLies.size()));
}

}  // namespace quibbly
