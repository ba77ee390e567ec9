#include "model/lie.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/fact_hash.h"
#include "kit/saver.h"
#include "model/lie_ids.h"
#include "model/progress.h"

namespace quibbly {

namespace {

// What a build off the game thread derives from its map: the lie list, and how many ids were
// identified when it began.
struct LieListBuilt final : PeopleListener::Derived {
    LieList list;
    size_t identifiedAtStart = 0;
};

}  // namespace

Lie LieList::operator[](size_t i) const {
    const Ref& r = m_refs[i];
    const Person p = Person::ofBlock(r.person, m_type);
    Lie lie;
    lie.lieText = std::string(p.lie(r.lie));
    lie.personId = std::string(p.id());
    lie.type = m_type;
    lie.id = LieCatalogue::generateId(p.name(), lie.lieText);
    lie.index = static_cast<int>(i) + 1;
    return lie;
}

Lie LieList::at(size_t i) const {
    if (i >= m_refs.size()) throw std::out_of_range("LieList::at");
    return (*this)[i];
}

std::vector<Lie> LieList::all() const {
    std::vector<Lie> out;
    out.reserve(m_refs.size());
    for (size_t i = 0; i < m_refs.size(); ++i) out.push_back((*this)[i]);
    return out;
}

std::string LieList::idAt(size_t i) const {
    const Ref& r = m_refs[i];
    const Person p = Person::ofBlock(r.person, m_type);
    return LieCatalogue::generateId(p.name(), p.lie(r.lie));
}

std::optional<size_t> LieList::find(const std::string& id) const {
    const uint32_t tag = tagOf(id);
    for (size_t i = 0; i < m_refs.size(); ++i)
        if (m_refs[i].tag == tag && idAt(i) == id) return i;
    return std::nullopt;
}

void LieList::removeAt(size_t i) {
    if (i >= m_refs.size()) return;
    m_refs[i] = m_refs.back();
    m_refs.pop_back();
}

bool LieList::operator==(const LieList& other) const {
    if (m_type != other.m_type || m_refs.size() != other.m_refs.size()) return false;
    for (size_t i = 0; i < m_refs.size(); ++i)
        if (!((*this)[i] == other[i])) return false;
    return true;
}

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

LieCatalogue::LieCatalogue(engine::Engine& engine, kit::Saver& saver, const PersonStore& person,
                           ProgressListener& progress)
    : m_engine(engine), m_saver(saver), m_person(person), m_progress(progress) {
    savedData = lieSavedDataFrom(m_saver.Load(kFileName).value_or(Json::object()));
    m_identified.rebuild();
}

LieList* LieCatalogue::getList(int type) {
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

void LieCatalogue::listLiesOf(const PersonMap& people, int type, const IdentifiedIndex& identified, LieList& out) {
    // The rule: every lie of every person who can make a question, unless its id (generateId
    // of the person's name and the lie) is identified, in the map's order, indexed from 1.
    // LieIdGroups makes the same ids as generateId, several at a time (lie_ids.h).
    out = LieList(type);
    auto& refs = out.refs();
    // Room for every lie at once (at most all of them are listed): a list grown as it goes
    // holds its old and its new room at once at each growth, at 100 000 people half as much
    // again as the list itself.
    size_t lies = 0;
    forEachReadingAhead(people, [&](const Person& p) { lies += p.lieCount(); });
    refs.reserve(lies);
    std::vector<std::string_view> texts;
    forEachReadingAhead(people, [&](const Person& p) {
        if (!p.hasTwoDifferentTruths()) return;
        p.lieTexts(texts);
        uint32_t lie = 0;
        for (LieIdGroups group(p.name(), texts, identified); group.next();) {
            for (size_t l = 0; l < group.count(); ++l, ++lie) {
                if (group.identified(l)) continue;
                refs.push_back(LieList::Ref{p.block(), lie, static_cast<uint32_t>(group.hash(l))});
            }
        }
    });
}

void LieCatalogue::generateLiesLists() {
    listLiesOf(m_person.celebs, TYPE_CELEB, m_identified, celebLiesNotYetIdentified);
    listLiesOf(m_person.friends, TYPE_FRIEND, m_identified, friendLiesNotYetIdentified);
}

LieList LieCatalogue::listFor(const PersonMap& people, int type, const std::vector<std::string>& identified) {
    IdentifiedIndex index(identified);
    index.rebuild();
    LieList out(type);
    listLiesOf(people, type, index, out);
    return out;
}

PeopleListener::Derive LieCatalogue::deriveForBuild(int) const {
    // The ids identified when the build begins; any identified after are taken out at the swap.
    auto identified = std::make_shared<const std::vector<std::string>>(savedData.identifiedLies);
    return [identified](const PersonMap& people, int type) -> std::unique_ptr<Derived> {
        auto built = std::make_unique<LieListBuilt>();
        built->list = listFor(people, type, *identified);
        built->identifiedAtStart = identified->size();
        return built;
    };
}

std::unique_ptr<PeopleListener::Derived> LieCatalogue::peopleChanged(int type, std::unique_ptr<Derived> derived) {
    LieList* current = getList(type);
    if (!current) return nullptr;
    auto replaced = std::make_unique<LieListBuilt>();
    replaced->list = std::move(*current);
    auto* built = dynamic_cast<LieListBuilt*>(derived.get());
    if (built) {
        *current = std::move(built->list);
        adoptList(*current, built->identifiedAtStart);
    } else {
        listLiesOf(type == TYPE_CELEB ? m_person.celebs : m_person.friends, type, m_identified, *current);
    }
    return replaced;
}

void LieCatalogue::adoptList(LieList& list, size_t identifiedAtStart) {
    // Ids identified while the list was being built (none while a screen waits for a load).
    const auto& ids = savedData.identifiedLies;
    for (size_t i = identifiedAtStart; i < ids.size(); ++i) {
        for (size_t p = 0; p < list.size();) {
            if (list.refs()[p].tag != LieList::tagOf(ids[i]) || list.idAt(p) != ids[i]) {
                ++p;
                continue;
            }
            list.removeAt(p);
        }
    }
}

void LieCatalogue::removeFromList(const Lie& lie) {
    LieList* list = getList(lie.type);
    if (!list || list->empty()) return;
    std::optional<size_t> pos;
    if (lie.index >= 1 && static_cast<size_t>(lie.index) <= list->size() &&
        list->idAt(static_cast<size_t>(lie.index) - 1) == lie.id) {
        pos = static_cast<size_t>(lie.index) - 1;
    } else {
        pos = list->find(lie.id);
    }
    if (pos) list->removeAt(*pos);
}

std::optional<Lie> LieCatalogue::getRandomLieToPlay(int type) {
    LieList* list = getList(type);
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
