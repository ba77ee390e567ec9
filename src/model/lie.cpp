#include "model/lie.h"

#include <charconv>
#include <cmath>

#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/saver.h"
#include "kit/table_extensions.h"
#include "model/person.h"
#include "server/settings.h"
#include "services/gamenetwork_utils.h"
#include "shell/device_profile.h"
#include "shell/globals.h"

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

// The "%.14g" text of a number (std::to_chars with a precision is defined as printf's),
// written into buf.
std::string_view fourteenDigits(double v, char (&buf)[64]) {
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

}  // namespace

namespace {

// The slot to start at comes from the hash's low bits, the tag from its high bits.
uint64_t idHash(std::string_view id) { return std::hash<std::string_view>{}(id); }

uint32_t tagOf(uint64_t hash) {
    uint32_t tag = static_cast<uint32_t>(hash >> 32);
    return tag == 0 ? 1 : tag;  // 0 marks an empty slot
}

}  // namespace

void IdentifiedIndex::rebuild() {
    size_t cap = 16;
    while (cap < m_ids.size() * 2 + 2) cap *= 2;
    m_slots.assign(cap, Slot{});
    m_count = 0;
    for (size_t i = 0; i < m_ids.size(); ++i) place(i);
}

void IdentifiedIndex::place(size_t position) {
    const uint64_t hash = idHash(m_ids[position]);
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

bool IdentifiedIndex::contains(std::string_view id) const {
    if (m_slots.empty()) return false;
    const uint64_t hash = idHash(id);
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

LieCatalogue::LieCatalogue(engine::Engine& engine, kit::Saver& saver, PersonStore& person, Settings& settings,
                           GamenetworkUtils& gamenetwork_utils, const Globals& globals, const DeviceProfile& device)
    : m_engine(engine),
      m_saver(saver),
      m_person(person),
      m_settings(settings),
      m_gamenetwork(gamenetwork_utils),
      m_globals(globals),
      m_device(device) {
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
    char buf[64];
    return std::string(fourteenDigits(sum, buf));
}

Lie LieCatalogue::newLie(const std::string& lieText, const std::string& personId, int type, const std::string& lid,
                         int index) {
    return Lie{lieText, personId, type, lid, index};
}

template <class Map>
void LieCatalogue::listLiesOf(const Map& people, int type, std::vector<Lie>& out) {
    // The records of the previous list are written over in place: their texts keep their
    // memory, so a rebuild of a list of about the same size allocates next to nothing. The list
    // is not sized beforehand: counting the lies first would be one more walk over every
    // person's record, each a cache miss once the records outgrow the cache; it keeps its
    // capacity between rebuilds, so only a first or larger build grows it.
    size_t n = 0;
    char buf[64];
    for (const auto& [key, p] : people) {
        if (!canMakeQuestion(p)) continue;
        // The name's part of the sum is the same for all of a person's lies; the sum goes on
        // from it in the same order, so the ids are exactly those of generateId.
        const double namePart = hashPart(0.0, p.name, 0);
        for (const auto& text : p.lies) {
            std::string_view id = fourteenDigits(hashPart(namePart, text, p.name.size()), buf);
            if (m_identified.contains(id)) continue;
            if (n == out.size()) out.emplace_back();
            Lie& l = out[n++];
            l.lieText.assign(text);
            l.personId.assign(p.id);
            l.type = type;
            l.id.assign(id);
            l.index = static_cast<int>(n);
        }
    }
    out.resize(n);
}

void LieCatalogue::generateLiesLists() {
    listLiesOf(m_person.celebs, TYPE_CELEB, celebLiesNotYetIdentified);
    listLiesOf(m_person.friends, TYPE_FRIEND, friendLiesNotYetIdentified);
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
    // The saved list only grows; its JSON form is kept between saves and extended, so a save
    // does not copy every id again. Anything else rebuilds it.
    auto& ids = savedData.identifiedLies;
    if (!m_idsJson.is_array() || m_idsJson.size() > ids.size() ||
        (!m_idsJson.empty() && m_idsJson.back() != ids[m_idsJson.size() - 1]))
        m_idsJson = Json::array();
    for (size_t i = m_idsJson.size(); i < ids.size(); ++i) m_idsJson.push_back(ids[i]);
    Json record{{"identifiedLies", std::move(m_idsJson)},
                {"numberCelebLiesIdentified", savedData.numberCelebLiesIdentified},
                {"numberFriendLiesIdentified", savedData.numberFriendLiesIdentified}};
    m_saver.Save(record, kFileName);
    m_idsJson = std::move(record["identifiedLies"]);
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

    const int64_t n = static_cast<int64_t>(savedData.identifiedLies.size());
    std::string board = m_settings.getString(m_device.platform.android ? "gc_android_leaderboard_id"
                                                                       : "gc_ios_leaderboard_id");
    m_gamenetwork.sendHighScore(board, n);
    auto percent = [n](int64_t goal) { return std::ceil(static_cast<double>(n) * 100.0 / static_cast<double>(goal)); };
    m_gamenetwork.sendAchievementProgress(m_globals.ACH_ID_CORRECT_10, percent(10));
    m_gamenetwork.sendAchievementProgress(m_globals.ACH_ID_CORRECT_50, percent(50));
    m_gamenetwork.sendAchievementProgress(m_globals.ACH_ID_CORRECT_100, percent(100));
    m_gamenetwork.sendAchievementProgress(m_globals.ACH_ID_CORRECT_200, percent(200));
    m_gamenetwork.sendAchievementProgress(m_globals.ACH_ID_CORRECT_500, percent(500));
}

}  // namespace quibbly
