#include "model/lie.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/fact_hash.h"
#include "kit/saver.h"
#include "kit/table_extensions.h"
#include "model/lie_ids.h"
#include "model/person.h"
#include "model/progress.h"

namespace quibbly {

namespace {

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

Json toJson(const Lie& lie) {
    return Json{
        {"lieText", lie.lieText}, {"personId", lie.personId}, {"type", lie.type}, {"id", lie.id}, {"index", lie.index}};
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
    d.numberCelebLiesIdentified = engine::getSavedWhole(j, "numberCelebLiesIdentified", 0);
    d.numberFriendLiesIdentified = engine::getSavedWhole(j, "numberFriendLiesIdentified", 0);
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
    return kit::FactHash::text(kit::FactHash::add(kit::FactHash::of(personName), lieText, personName.size()));
}

Lie LieCatalogue::newLie(const std::string& lieText, const std::string& personId, int type, const std::string& lid,
                         int index) {
    return Lie{lieText, personId, type, lid, index};
}

template <class Map>
void LieCatalogue::listLiesOf(const Map& people, int type, const IdentifiedIndex& identified, std::vector<Lie>& out) {
    // The rule: every lie of every person who can make a question, unless its id (generateId
    // of the person's name and the lie) is identified, in the map's order, indexed from 1.
    // LieIdGroups makes the same ids as generateId, several at a time (lie_ids.h).
    //
    // The records of the previous list are written over in place: their texts keep their
    // memory, so a rebuild of a list of about the same size allocates next to nothing. The list
    // is not sized beforehand: counting the lies first would be one more walk over every
    // person's record, each a cache miss once the records outgrow the cache; it keeps its
    // capacity between rebuilds, so only a first or larger build grows it.
    size_t n = 0;
    forEachReadingAhead(people, [&](const Person& p) {
        if (!canMakeQuestion(p)) return;
        for (LieIdGroups group(p.name, p.lies, identified); group.next();) {
            for (size_t l = 0; l < group.count(); ++l) {
                if (group.identified(l)) continue;
                if (n == out.size()) out.emplace_back();
                Lie& lie = out[n++];
                lie.lieText.assign(group.text(l));
                lie.personId.assign(p.id);
                lie.type = type;
                lie.id.assign(group.id(l));
                lie.index = static_cast<int>(n);
            }
        }
    });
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
void LieCatalogue::listFor(const Map& people, int type, const std::vector<std::string>& identified,
                           std::vector<Lie>& out) {
    IdentifiedIndex index(identified);
    index.rebuild();
    listLiesOf(people, type, index, out);
}
template void LieCatalogue::listFor<PersonMap>(const PersonMap&, int, const std::vector<std::string>&,
                                               std::vector<Lie>&);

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
        savedData.numberCelebLiesIdentified = engine::saturatingAdd(savedData.numberCelebLiesIdentified, 1);
    } else if (lie.type == TYPE_FRIEND) {
        savedData.numberFriendLiesIdentified = engine::saturatingAdd(savedData.numberFriendLiesIdentified, 1);
    }
    save();
    removeFromList(lie);

    m_progress.lieIdentified(static_cast<int64_t>(savedData.identifiedLies.size()));
}

}  // namespace quibbly
