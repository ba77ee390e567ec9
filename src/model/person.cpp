#include "model/person.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <functional>

#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/colors.h"
#include "kit/saver.h"
#include "kit/string_extensions.h"
#include "kit/toast.h"
#include "model/lie.h"
#include "server/player_identity.h"

namespace quibbly {

namespace {

constexpr const char* kPlaceholder = "xxxxx";

bool hasPlaceholder(const std::string& s) { return s.find(kPlaceholder) != std::string::npos; }

// Trims white space at both ends without a new allocation; the same characters as the
// string extension's trim.
void trimInPlace(std::string& s) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    size_t end = s.size();
    while (end > 0 && isSpace(s[end - 1])) --end;
    size_t begin = 0;
    while (begin < end && isSpace(s[begin])) ++begin;
    if (end < s.size()) s.erase(end);
    if (begin > 0) s.erase(0, begin);
}

// The members of an entry a record is made of, found in one walk over the entry's members
// (an entry is a tree of its members, so looking each name up would walk it once per name).
struct Members {
    const Json* type = nullptr;
    const Json* name = nullptr;
    const Json* fid = nullptr;
    const Json* id = nullptr;
    const Json* picurl = nullptr;
    const Json* truths = nullptr;
    const Json* lies = nullptr;
};

Members membersOf(const Json& entry) {
    Members m;
    for (const auto& [key, value] : entry.get_ref<const Json::object_t&>()) {
        switch (key.size()) {
            case 2:
                if (key == "id") m.id = &value;
                break;
            case 3:
                if (key == "fid") m.fid = &value;
                break;
            case 4:
                if (key == "name") {
                    m.name = &value;
                } else if (key == "type") {
                    m.type = &value;
                } else if (key == "lies") {
                    m.lies = &value;
                }
                break;
            case 6:
                if (key == "picurl") {
                    m.picurl = &value;
                } else if (key == "truths") {
                    m.truths = &value;
                }
                break;
            default:
                break;
        }
    }
    return m;
}

// A member that is absent or null.
bool absent(const Json* member) { return !member || member->is_null(); }

// Checks an optional text member: absent, null or a text. Leaves the text or nullptr.
bool optionalTextOk(const Json*& member) {
    if (absent(member)) {
        member = nullptr;
        return true;
    }
    return member->is_string();
}

// Checks an optional list member: absent, null or an array. Leaves the array or nullptr.
bool optionalListOk(const Json*& member) {
    if (absent(member)) {
        member = nullptr;
        return true;
    }
    return member->is_array();
}

const std::string& text(const Json* member) { return member->get_ref<const std::string&>(); }

// Writes the texts of an array (items that are not texts are dropped) into a list, reusing
// the strings the list already holds.
void assignTexts(std::vector<std::string>& out, const Json* array) {
    size_t n = 0;
    if (array) {
        for (const auto& item : *array) {
            if (!item.is_string()) continue;
            if (n == out.size()) out.emplace_back();
            out[n++].assign(item.get_ref<const std::string&>());
        }
    }
    out.resize(n);
}

void assignOptional(std::optional<std::string>& out, const Json* member) {
    if (!member) {
        out.reset();
    } else if (out) {
        out->assign(text(member));
    } else {
        out.emplace(text(member));
    }
}

void assignOptional(std::optional<std::string>& out, const char* text) {
    if (!text) {
        out.reset();
    } else if (out) {
        out->assign(text);
    } else {
        out.emplace(text);
    }
}

// Asks for the lines of a map's entry the map's own walks read: the link to the next entry
// and the cached hash, which the standard library keeps on either side of the entry. A hint
// to the processor only.
void prefetchLinks(const PersonMap::value_type& e) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(&e);
    __builtin_prefetch(reinterpret_cast<const char*>(&e) + sizeof e);
#else
    (void)e;
#endif
}

// An entry whose members have the right shape: what a record is made of.
struct CheckedEntry {
    int type = TYPE_CELEB;
    const Json* name = nullptr;
    const Json* fid = nullptr;
    const Json* picurl = nullptr;
    const Json* truths = nullptr;
    const Json* lies = nullptr;
};

// Every member is checked before anything is written; nothing when the entry is skipped.
std::optional<CheckedEntry> checkEntry(const Json& entry, int defaultType) {
    if (!entry.is_object()) return std::nullopt;
    const Members m = membersOf(entry);
    CheckedEntry c;
    c.type = defaultType;
    if (!absent(m.type)) {
        if (!m.type->is_number()) return std::nullopt;
        double t = m.type->get<double>();
        if (t != TYPE_CELEB && t != TYPE_FRIEND) return std::nullopt;
        c.type = static_cast<int>(t);
    }
    if (!m.name || !m.name->is_string()) return std::nullopt;
    if (hasPlaceholder(text(m.name))) return std::nullopt;
    c.name = m.name;
    c.fid = m.fid;
    if (!optionalTextOk(c.fid)) return std::nullopt;
    if (!c.fid) {
        c.fid = m.id;
        if (!optionalTextOk(c.fid)) return std::nullopt;
    }
    c.picurl = m.picurl;
    c.truths = m.truths;
    c.lies = m.lies;
    if (!optionalTextOk(c.picurl) || !optionalListOk(c.truths) || !optionalListOk(c.lies)) return std::nullopt;
    if (c.fid && hasPlaceholder(text(c.fid))) c.fid = nullptr;
    if (c.picurl && hasPlaceholder(text(c.picurl))) c.picurl = nullptr;
    return c;
}

// Writes a checked entry into a record, reusing the strings the record already holds.
void writePerson(const CheckedEntry& c, Person& p, const std::string& wikimediaHost, const std::string& twitterHost) {
    p.type = c.type;
    p.name.assign(text(c.name));
    trimInPlace(p.name);
    assignOptional(p.fid, c.fid);
    assignOptional(p.picurl, c.picurl);
    assignTexts(p.truths, c.truths);
    assignTexts(p.lies, c.lies);
    p.id.assign(p.fid ? *p.fid : p.name);

    const char* attribution = nullptr;
    if (p.picurl) {
        if (p.picurl->find(wikimediaHost) != std::string::npos) {
            attribution = "Wikimedia Commons (CC BY-SA 3.0)";
        } else if (p.picurl->find(twitterHost) != std::string::npos) {
            attribution = "Twitter public profile picture";
        }
    } else if (p.fid) {
        attribution = "Facebook public profile picture";
    }
    assignOptional(p.attribution, attribution);
}

// Appends the facts to the friends they name; a fact about nobody in the map is ignored.
void addFacts(PersonMap& friends, const Json& facts) {
    if (!facts.is_array()) return;
    for (const auto& f : facts) {
        if (!f.is_object()) continue;
        auto uid = f.find("UID");
        auto fact = f.find("Fact");
        if (uid == f.end() || !uid->is_string() || fact == f.end() || !fact->is_string()) continue;
        auto person = friends.find(uid->get<std::string>());
        if (person == friends.end()) continue;
        auto truth = f.find("Truth");
        bool isTruth = truth != f.end() && truth->is_boolean() && truth->get<bool>();
        if (isTruth) {
            person->second.addTruth(fact->get<std::string>());
        } else {
            person->second.addLie(fact->get<std::string>());
        }
    }
}

// The same rules as checkEntry and writePerson, for an entry of a reply parsed by simdjson
// (content replies are large: simdjson reads them many times faster than the JSON library,
// with a fraction of its memory). A member named twice counts with its last value, as there.
namespace dom = simdjson::dom;

struct DomMembers {
    std::optional<dom::element> type, name, fid, id, picurl, truths, lies;
};

bool domAbsent(const std::optional<dom::element>& m) { return !m || m->is_null(); }

// Absent, null or a text: the text (or nothing) in out; false for anything else.
bool domOptionalText(const std::optional<dom::element>& m, std::optional<std::string_view>& out) {
    out.reset();
    if (domAbsent(m)) return true;
    std::string_view v;
    if (m->get_string().get(v)) return false;
    out = v;
    return true;
}

bool domOptionalList(const std::optional<dom::element>& m, std::optional<dom::array>& out) {
    out.reset();
    if (domAbsent(m)) return true;
    dom::array a;
    if (m->get_array().get(a)) return false;
    out = a;
    return true;
}

void assignDomTexts(std::vector<std::string>& out, const std::optional<dom::array>& array) {
    out.clear();
    if (!array) return;
    // Room for exactly the list (a record's list would otherwise grow to the next power of
    // two: 8 texts' room for 5 lies, for every person).
    if (out.capacity() < array->size()) {
        out.shrink_to_fit();
        out.reserve(array->size());
    }
    for (dom::element item : *array) {
        std::string_view v;
        if (!item.get_string().get(v)) out.emplace_back(v);
    }
}

bool writeDomPerson(dom::element entry, int defaultType, Person& p, const std::string& wikimediaHost,
                    const std::string& twitterHost) {
    dom::object object;
    if (entry.get_object().get(object)) return false;
    DomMembers m;
    for (dom::key_value_pair field : object) {
        const std::string_view key = field.key;
        if (key == "type")
            m.type = field.value;
        else if (key == "name")
            m.name = field.value;
        else if (key == "fid")
            m.fid = field.value;
        else if (key == "id")
            m.id = field.value;
        else if (key == "picurl")
            m.picurl = field.value;
        else if (key == "truths")
            m.truths = field.value;
        else if (key == "lies")
            m.lies = field.value;
    }
    int type = defaultType;
    if (!domAbsent(m.type)) {
        double t = 0;
        if (m.type->get_double().get(t)) return false;
        if (t != TYPE_CELEB && t != TYPE_FRIEND) return false;
        type = static_cast<int>(t);
    }
    std::string_view name;
    if (!m.name || m.name->get_string().get(name)) return false;
    if (name.find(kPlaceholder) != std::string_view::npos) return false;
    std::optional<std::string_view> fid, picurl;
    if (!domOptionalText(m.fid, fid)) return false;
    if (!fid && !domOptionalText(m.id, fid)) return false;
    std::optional<dom::array> truths, lies;
    if (!domOptionalText(m.picurl, picurl) || !domOptionalList(m.truths, truths) || !domOptionalList(m.lies, lies))
        return false;
    if (fid && fid->find(kPlaceholder) != std::string_view::npos) fid.reset();
    if (picurl && picurl->find(kPlaceholder) != std::string_view::npos) picurl.reset();

    p.type = type;
    p.name.assign(name);
    trimInPlace(p.name);
    if (fid)
        p.fid.emplace(*fid);
    else
        p.fid.reset();
    if (picurl)
        p.picurl.emplace(*picurl);
    else
        p.picurl.reset();
    assignDomTexts(p.truths, truths);
    assignDomTexts(p.lies, lies);
    p.id.assign(p.fid ? *p.fid : p.name);
    const char* attribution = nullptr;
    if (p.picurl) {
        if (p.picurl->find(wikimediaHost) != std::string::npos) {
            attribution = "Wikimedia Commons (CC BY-SA 3.0)";
        } else if (p.picurl->find(twitterHost) != std::string::npos) {
            attribution = "Twitter public profile picture";
        }
    } else if (p.fid) {
        attribution = "Facebook public profile picture";
    }
    assignOptional(p.attribution, attribution);
    return true;
}

kit::ToastOptions redToast(int64_t ms) {
    kit::ToastOptions o;
    o.textColor = kit::Colors::red();
    o.time = ms;
    return o;
}

}  // namespace

Json toJson(const Person& p) {
    Json j{{"type", p.type}, {"name", p.name}, {"truths", p.truths}, {"lies", p.lies}, {"id", p.id}};
    j["fid"] = p.fid ? Json(*p.fid) : Json();
    j["picurl"] = p.picurl ? Json(*p.picurl) : Json();
    j["attribution"] = p.attribution ? Json(*p.attribution) : Json();
    return j;
}

PersonStore::PersonStore(engine::Engine& engine, kit::Saver& saver, kit::Toast& toast, ServerRequests& requests,
                         const PlayerIdentity& identity, LieCatalogue& lie)
    : m_engine(engine),
      m_saver(saver),
      m_toast(toast),
      m_requests(requests),
      m_identity(identity),
      m_lie(lie),
      m_request(engine),
      m_cache(engine, saver, kCacheFile) {
    const auto& config = engine.config();
    std::string w = engine::getString(config, "wikimediaImageHost", "");
    std::string t = engine::getString(config, "twitterImageHost", "");
    if (!w.empty()) wikimediaHost = w;
    if (!t.empty()) twitterHost = t;
}

PersonMap* PersonStore::getList(int type) {
    if (type == TYPE_CELEB) return &celebs;
    if (type == TYPE_FRIEND) return &friends;
    return nullptr;
}

const Person* PersonStore::find(int type, const std::string& id) const {
    const PersonMap* map = type == TYPE_CELEB ? &celebs : type == TYPE_FRIEND ? &friends : nullptr;
    if (!map) return nullptr;
    auto it = map->find(id);
    return it == map->end() ? nullptr : &it->second;
}

PersonMap::node_type PersonStore::fillNode(const Json& entry, int defaultType) {
    auto checked = checkEntry(entry, defaultType);
    if (!checked) return {};
    // The record is written into a node of an earlier build when there is one, so its texts
    // reuse their memory.
    PersonMap::node_type node = takeNode();
    writePerson(*checked, node.mapped(), wikimediaHost, twitterHost);
    node.key().assign(node.mapped().id);
    return node;
}

Person* PersonStore::insertNode(PersonMap::node_type node) {
    PersonMap& map = node.mapped().type == TYPE_CELEB ? celebs : friends;
    auto result = map.insert(std::move(node));
    if (!result.inserted) {
        // A later record with the same id replaces the earlier one.
        std::swap(result.position->second, result.node.mapped());
        recycleNode(std::move(result.node));
    }
    return &result.position->second;
}

PersonMap::node_type PersonStore::takeNode() {
    if (m_spareNext < m_spareNodes.size()) {
        PersonMap::node_type node = std::move(m_spareNodes[m_spareNext++]);
        if (m_spareNext == m_spareNodes.size()) {
            m_spareNodes.clear();
            m_spareNext = 0;
        }
        return node;
    }
    return m_nodeMaker.extract(m_nodeMaker.emplace(std::string(), Person()).first);
}

Person* PersonStore::newPerson(const Json& entry, int defaultType) {
    PersonMap::node_type node = fillNode(entry, defaultType);
    return node.empty() ? nullptr : insertNode(std::move(node));
}

Person* PersonStore::newPerson(Json&& entry, int defaultType) { return newPerson(entry, defaultType); }

void PersonStore::recycleNode(PersonMap::node_type node) {
    if (m_spareNext > 0 && m_spareNext == m_spareNodes.size()) {
        m_spareNodes.clear();
        m_spareNext = 0;
    }
    m_spareNodes.push_back(std::move(node));
}

void PersonStore::recycle(PersonMap& map) {
    if (m_spareNext == m_spareNodes.size()) {
        m_spareNodes.clear();
        m_spareNext = 0;
    }
    m_spareNodes.reserve(m_spareNodes.size() + map.size());
    const size_t first = m_spareNodes.size();
    while (!map.empty()) recycleNode(map.extract(map.begin()));
    // The map gives its records in bucket order, which is not the order they lie in memory;
    // taken in that order, each rebuild would shuffle the records further and every walk over
    // them would be a cache miss per record. Put back in address order, the next build writes
    // (and the lie lists read) the records and their texts in about the order of memory. The
    // order of the new map does not depend on where its records are.
    std::sort(m_spareNodes.begin() + static_cast<std::ptrdiff_t>(first), m_spareNodes.end(),
              [](const PersonMap::node_type& a, const PersonMap::node_type& b) {
                  return std::less<const Person*>{}(&a.mapped(), &b.mapped());
              });
}

void PersonStore::buildCelebs(const Json& entries) {
    // A new, empty map; the old records' memory is kept for the new ones.
    recycle(celebs);
    if (!entries.is_array()) {
        m_lie.generateLiesLists();
        return;
    }
    // Sized for the entries from empty, so the order of the map is that of a new map filled
    // with them.
    celebs.reserve(entries.size());

    // The nodes go into the map kBatch at a time, in the entries' order: first the buckets
    // they go to are looked at, each step for all of them before the next (a bucket's first
    // record, then the one behind it), so the records already there, which the insertions
    // compare with and link to, are on their way from memory together rather than one after
    // the other.
    constexpr size_t kBatch = 32;
    std::array<PersonMap::node_type, kBatch> batch;
    size_t count = 0;
    auto flush = [&] {
        size_t buckets[kBatch];
        PersonMap::local_iterator firsts[kBatch];
        PersonMap* maps[kBatch];
        for (size_t i = 0; i < count; ++i) {
            maps[i] = batch[i].mapped().type == TYPE_CELEB ? &celebs : &friends;
            buckets[i] = maps[i]->bucket(batch[i].key());
        }
        for (size_t i = 0; i < count; ++i) firsts[i] = maps[i]->begin(buckets[i]);
        for (size_t i = 0; i < count; ++i)
            if (firsts[i] != maps[i]->end(buckets[i])) prefetchLinks(*firsts[i]);
        for (size_t i = 0; i < count; ++i) {
            if (firsts[i] == maps[i]->end(buckets[i])) continue;
            auto second = std::next(firsts[i]);
            if (second != maps[i]->end(buckets[i])) prefetchLinks(*second);
        }
        for (size_t i = 0; i < count; ++i) insertNode(std::move(batch[i]));
        count = 0;
    };
    for (const auto& e : entries) {
        PersonMap::node_type node = fillNode(e, TYPE_CELEB);
        if (node.empty()) continue;
        batch[count++] = std::move(node);
        if (count == kBatch) flush();
    }
    flush();
    m_lie.generateLiesLists();
}

void PersonStore::buildCelebs(Json&& entries) { buildCelebs(static_cast<const Json&>(entries)); }

void PersonStore::buildFriends(const Json& friendEntries, const Json& facts) {
    recycle(friends);
    if (friendEntries.is_array()) {
        for (const auto& e : friendEntries) {
            // The command server's friends are friends whatever type an entry names: one that
            // named another would land among the celebrities, without its facts.
            auto type = e.is_object() ? e.find("type") : e.end();
            if (type != e.end() && !(type->is_number() && type->get<double>() == TYPE_FRIEND)) {
                Json asFriend = e;
                asFriend["type"] = TYPE_FRIEND;
                newPerson(asFriend, TYPE_FRIEND);
            } else {
                newPerson(e, TYPE_FRIEND);
            }
        }
    }
    addFacts(friends, facts);
    m_lie.generateLiesLists();
}

bool PersonStore::hasCelebQuestion() const {
    for (const auto& [id, p] : celebs) {
        if (p.lies.empty()) continue;
        for (size_t i = 1; i < p.truths.size(); ++i)
            if (p.truths[i] != p.truths[0]) return true;
    }
    return false;
}

bool PersonStore::entriesCanMakeQuestion(const Json& entries) {
    if (!entries.is_array()) return false;
    for (const auto& e : entries) {
        if (!e.is_object()) continue;
        auto name = e.find("name");
        if (name == e.end() || !name->is_string() ||
            name->get_ref<const std::string&>().find("xxxxx") != std::string::npos)
            continue;
        auto lies = e.find("lies");
        auto truths = e.find("truths");
        if (lies == e.end() || !lies->is_array() || truths == e.end() || !truths->is_array()) continue;
        const bool aLie = std::any_of(lies->begin(), lies->end(), [](const Json& l) { return l.is_string(); });
        const Json* first = nullptr;
        bool twoTruths = false;
        for (const auto& t : *truths) {
            if (!t.is_string()) continue;
            if (!first) {
                first = &t;
            } else if (t != *first) {
                twoTruths = true;
                break;
            }
        }
        if (aLie && twoTruths) return true;
    }
    return false;
}

bool PersonStore::buildCelebsFromCache(std::optional<Json> cached) {
    if (!cached) return false;
    buildCelebs(std::move(*cached));
    // A cache of nothing but junk ("[{}]", people without two truths and a lie) counts as
    // absent, or it would keep an offline player from the packaged celebrities for good.
    return hasCelebQuestion();
}

void PersonStore::celebsFallback(const std::string& baseName) {
    if (buildCelebsFromCache(m_cache.load())) return;
    buildCelebs(m_cache.packaged(baseName, "celebs", "person"));
}

PersonStore::BuildContext PersonStore::buildContext(int type) const {
    BuildContext c;
    c.wikimediaHost = wikimediaHost;
    c.twitterHost = twitterHost;
    c.identified = m_lie.identifiedSnapshot();
    c.buckets = (type == TYPE_CELEB ? celebs : friends).bucket_count();
    return c;
}

PersonStore::Build PersonStore::buildOffThread(const BuildContext& context, int type, const Json& entries,
                                               const Json& facts) {
    Build b;
    b.type = type;
    PersonMap nodeMaker;
    b.map.rehash(context.buckets);
    if (entries.is_array()) {
        // As buildCelebs sizes its map (buildFriends does not, its map only keeps its buckets).
        if (type == TYPE_CELEB) b.map.reserve(entries.size());
        for (const auto& e : entries) {
            auto checked = checkEntry(e, type);
            if (!checked) continue;
            PersonMap::node_type node = nodeMaker.extract(nodeMaker.emplace(std::string(), Person()).first);
            writePerson(*checked, node.mapped(), context.wikimediaHost, context.twitterHost);
            node.key().assign(node.mapped().id);
            if (node.mapped().type != type) {
                b.others.push_back(std::move(node));
                continue;
            }
            auto result = b.map.insert(std::move(node));
            // A later record with the same id replaces the earlier one, in the earlier one's place.
            if (!result.inserted) std::swap(result.position->second, result.node.mapped());
        }
    }
    if (type == TYPE_FRIEND) addFacts(b.map, facts);
    static const std::vector<std::string> kNone;
    const std::vector<std::string>& identified = context.identified ? *context.identified : kNone;
    size_t lies = 0;
    for (const auto& [id, p] : b.map) lies += p.lies.size();
    b.lies.reserve(lies);
    LieCatalogue::listFor(b.map, type, identified, b.lies);
    b.identifiedAtStart = identified.size();
    return b;
}

std::optional<PersonStore::Build> PersonStore::buildCelebsFromReply(const BuildContext& context,
                                                                    const std::string& body) {
    Build b;
    b.type = TYPE_CELEB;
    size_t lies = 0;
    {
        // The parsed document is about as large as the reply again: it goes before the lie list
        // is made, so the two are never in memory together.
        dom::parser parser;
        // The same depth limit as every other parse of outside text.
        if (parser.allocate(body.size(), engine::kMaxJsonDepth)) return std::nullopt;
        dom::element doc;
        if (parser.parse(body).get(doc)) return std::nullopt;
        dom::object top;
        if (doc.get_object().get(top)) return std::nullopt;
        std::optional<dom::array> celebsArray;
        for (dom::key_value_pair field : top) {
            if (field.key != "celebs") continue;
            dom::array a;
            celebsArray = field.value.get_array().get(a) ? std::nullopt : std::optional<dom::array>(a);
        }
        if (!celebsArray) return std::nullopt;
        PersonMap nodeMaker;
        b.map.rehash(context.buckets);
        b.map.reserve(celebsArray->size());
        for (dom::element e : *celebsArray) {
            PersonMap::node_type node = nodeMaker.extract(nodeMaker.emplace(std::string(), Person()).first);
            if (!writeDomPerson(e, TYPE_CELEB, node.mapped(), context.wikimediaHost, context.twitterHost)) continue;
            node.key().assign(node.mapped().id);
            if (node.mapped().type != TYPE_CELEB) {
                b.others.push_back(std::move(node));
                continue;
            }
            lies += node.mapped().lies.size();
            auto result = b.map.insert(std::move(node));
            if (!result.inserted) std::swap(result.position->second, result.node.mapped());
        }
    }
    static const std::vector<std::string> kNone;
    const std::vector<std::string>& identified = context.identified ? *context.identified : kNone;
    // At most every lie listed: room for that many at once, rather than the list doubling its
    // memory (and holding the old and the new) as it grows.
    b.lies.reserve(lies);
    LieCatalogue::listFor(b.map, TYPE_CELEB, identified, b.lies);
    b.identifiedAtStart = identified.size();
    return b;
}

void PersonStore::swapIn(Build&& build) {
    PersonMap& target = build.type == TYPE_CELEB ? celebs : friends;
    target.swap(build.map);
    if (build.others.empty()) {
        m_lie.adoptList(build.type, build.lies, build.identifiedAtStart);
    } else {
        // Records of the other type change that map too: both lists are made again.
        for (auto& node : build.others) insertNode(std::move(node));
        build.others.clear();
        m_lie.generateLiesLists();
    }
    // The replaced map and list (now in build) are freed off the game thread.
    auto old = std::make_shared<Build>(std::move(build));
    m_engine.background().post([old = std::move(old)] {});
}

// What a content reply made: the list to swap in (the reply's, or the fallback's), and the
// cache text (the reply's list as it was sent).
struct PersonStore::Reply {
    enum class Kind { good, bad, networkError } kind = Kind::networkError;
    Build build;
    std::string cacheText;
    std::string note;  // a console line of the fallback
};

void PersonStore::applyCelebReply(Reply& r) {
    if (!r.note.empty()) m_engine.print(r.note);
    bool errorToast = false;
    if (r.kind == Reply::Kind::good) {
        // Built from, then saved to the cache.
        swapIn(std::move(r.build));
        m_cache.storeText(std::move(r.cacheText));
    } else {
        if (r.kind == Reply::Kind::bad) {
            m_toast.show("File error for from server", redToast(3000));
            errorToast = true;
        }
        swapIn(std::move(r.build));
    }
    if (!errorToast) m_toast.hide();
    m_pending.run();
}

void PersonStore::celebsFallbackThen(const std::string& baseName, std::function<void()> then) {
    auto context = std::make_shared<const BuildContext>(buildContext(TYPE_CELEB));
    auto source = m_cache.fallbackSource(baseName, "celebs", "person", entriesCanMakeQuestion);
    const uint64_t generation = m_loadGeneration;
    m_engine.background().compute<std::shared_ptr<Reply>>(
        [context, source] {
            auto r = std::make_shared<Reply>();
            ContentCache::Fallback f = source();
            r->note = std::move(f.note);
            static const Json kNone;
            r->build = buildOffThread(*context, TYPE_CELEB, f.entries, kNone);
            return r;
        },
        m_lifetime.bind([this, generation, then](std::optional<std::shared_ptr<Reply>> r) {
            if (generation != m_loadGeneration) return;
            if (r && *r) {
                if (!(*r)->note.empty()) m_engine.print((*r)->note);
                swapIn(std::move((*r)->build));
            }
            then();
        }));
}

void PersonStore::loadCelebs(const std::string& baseName, std::function<void()> callback) {
    m_pending.set(std::move(callback));
    ++m_loadGeneration;
    if (buildCelebsFromCache(m_cache.fresh())) {
        // A load still under way must not act for this one.
        m_request.supersede();
        m_pending.run();
        return;
    }
    m_toast.show("Loading celebs...");
    auto context = std::make_shared<const BuildContext>(buildContext(TYPE_CELEB));
    auto fallback = m_cache.fallbackSource(baseName, "celebs", "person", entriesCanMakeQuestion);
    // The reply is decoded and built by a background job; only the step it returns touches
    // this object, on the game thread, when the reply counts.
    m_request.sendPrepared(
        m_requests.contentGET("/quibbly/" + baseName + ".jsp"), kCelebsTimeoutMs,
        [this, context, fallback](engine::HttpResponse& resp) -> TimedRequest::PreparedStep {
            auto r = std::make_shared<Reply>();
            static const Json kNone;
            auto useFallback = [&] {
                ContentCache::Fallback f = fallback();
                r->note = std::move(f.note);
                r->build = buildOffThread(*context, TYPE_CELEB, f.entries, kNone);
            };
            if (resp.isError) {
                r->kind = Reply::Kind::networkError;
                useFallback();
            } else {
                auto span = topLevelMemberSpan(resp.body, "celebs");
                std::optional<Build> built;
                if (span) built = buildCelebsFromReply(*context, resp.body);
                if (built) {
                    r->kind = Reply::Kind::good;
                    r->build = std::move(*built);
                    // The cache gets the list's bytes as they came.
                    resp.body.erase(span->first + span->second);
                    resp.body.erase(0, span->first);
                    r->cacheText = std::move(resp.body);
                } else {
                    r->kind = Reply::Kind::bad;
                    useFallback();
                }
            }
            return [this, r] { applyCelebReply(*r); };
        },
        [this, baseName] {
            celebsFallbackThen(baseName, [this] {
                m_toast.hide();
                m_pending.run();
            });
        });
}

void PersonStore::loadFriends(std::function<void()> callback) {
    m_pending.set(std::move(callback));
    m_toast.show("Loading friends' quizzes...");
    std::string params = m_identity.generateFbParams() + "&" + m_requests.getParametersForServer();
    auto context = std::make_shared<const BuildContext>(buildContext(TYPE_FRIEND));
    m_request.sendPrepared(
        m_requests.commandGET("Games_QuibblyGetFacts", params), kFriendsTimeoutMs,
        [this, context](engine::HttpResponse& resp) -> TimedRequest::PreparedStep {
            if (resp.isError) {
                return [this] {
                    m_toast.hide();
                    m_pending.run();
                };
            }
            auto j = ServerRequests::decodeObject(resp.body);
            if (!ServerRequests::isGood(j)) {
                return [this] {
                    m_toast.show("File error from server master.jsp", redToast(1500));
                    m_pending.run();
                };
            }
            static const Json kNone;
            auto f = j->find("friends");
            auto facts = j->find("friend_facts");
            auto build = std::make_shared<Build>(
                buildOffThread(*context, TYPE_FRIEND, f != j->end() ? *f : kNone, facts != j->end() ? *facts : kNone));
            return [this, build] {
                swapIn(std::move(*build));
                m_toast.hide();
                m_pending.run();
            };
        },
        [this] {
            m_toast.hide();
            m_pending.run();
        });
}

}  // namespace quibbly
