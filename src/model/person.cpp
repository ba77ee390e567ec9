#include "model/person.h"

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
#include "social/fb_utils.h"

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
                         FbUtils& fb_utils, LieCatalogue& lie)
    : m_engine(engine),
      m_saver(saver),
      m_toast(toast),
      m_requests(requests),
      m_fbUtils(fb_utils),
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
    if (!entry.is_object()) return {};
    // Every member is checked before anything is written.
    const Members m = membersOf(entry);
    int type = defaultType;
    if (!absent(m.type)) {
        if (!m.type->is_number()) return {};
        double t = m.type->get<double>();
        if (t != TYPE_CELEB && t != TYPE_FRIEND) return {};
        type = static_cast<int>(t);
    }
    if (!m.name || !m.name->is_string()) return {};
    if (hasPlaceholder(text(m.name))) return {};
    const Json* fid = m.fid;
    if (!optionalTextOk(fid)) return {};
    if (!fid) {
        fid = m.id;
        if (!optionalTextOk(fid)) return {};
    }
    const Json* picurl = m.picurl;
    const Json* truths = m.truths;
    const Json* lies = m.lies;
    if (!optionalTextOk(picurl) || !optionalListOk(truths) || !optionalListOk(lies)) return {};
    if (fid && hasPlaceholder(text(fid))) fid = nullptr;
    if (picurl && hasPlaceholder(text(picurl))) picurl = nullptr;

    // The record is written into a node of an earlier build when there is one, so its texts
    // reuse their memory.
    PersonMap::node_type node = takeNode();
    Person& p = node.mapped();
    p.type = type;
    p.name.assign(text(m.name));
    trimInPlace(p.name);
    assignOptional(p.fid, fid);
    assignOptional(p.picurl, picurl);
    assignTexts(p.truths, truths);
    assignTexts(p.lies, lies);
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

    node.key().assign(p.id);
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
    if (facts.is_array()) {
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
    m_lie.generateLiesLists();
}

void PersonStore::celebsFallback(const std::string& baseName) {
    if (auto cached = m_cache.load()) {
        buildCelebs(std::move(*cached));
        return;
    }
    buildCelebs(m_cache.packaged(baseName, "celebs", "person"));
}

void PersonStore::loadCelebs(const std::string& baseName, std::function<void()> callback) {
    m_pending.set(std::move(callback));
    if (auto cached = m_cache.fresh()) {
        // A load still under way must not act for this one.
        m_request.supersede();
        buildCelebs(std::move(*cached));
        m_pending.run();
        return;
    }
    m_toast.show("Loading celebs...");
    m_request.send(
        m_requests.contentGET("/quibbly/" + baseName + ".jsp"), kCelebsTimeoutMs,
        [this, baseName](const engine::HttpResponse& resp) {
            bool errorToast = false;
            if (resp.isError) {
                celebsFallback(baseName);
            } else {
                auto j = ServerRequests::decodeObject(resp.body);
                auto it = j ? j->find("celebs") : Json::iterator();
                if (j && it != j->end() && it->is_array()) {
                    // Saved to the cache, then built from.
                    Json entries = std::move(*it);
                    m_cache.store(entries);
                    buildCelebs(std::move(entries));
                } else {
                    m_toast.show("File error for from server", redToast(3000));
                    errorToast = true;
                    celebsFallback(baseName);
                }
            }
            if (!errorToast) m_toast.hide();
            m_pending.run();
        },
        [this, baseName] {
            celebsFallback(baseName);
            m_toast.hide();
            m_pending.run();
        });
}

void PersonStore::loadFriends(std::function<void()> callback) {
    m_pending.set(std::move(callback));
    m_toast.show("Loading friends' quizzes...");
    std::string params = m_fbUtils.generateFbParams() + "&" + m_requests.getParametersForServer();
    m_request.send(
        m_requests.commandGET("Games_QuibblyGetFacts", params), kFriendsTimeoutMs,
        [this](const engine::HttpResponse& resp) {
            if (resp.isError) {
                m_toast.hide();
            } else {
                auto j = ServerRequests::decodeObject(resp.body);
                if (ServerRequests::isGood(j)) {
                    static const Json kNone;
                    auto f = j->find("friends");
                    auto facts = j->find("friend_facts");
                    buildFriends(f != j->end() ? *f : kNone, facts != j->end() ? *facts : kNone);
                    m_toast.hide();
                } else {
                    m_toast.show("File error from server master.jsp", redToast(1500));
                }
            }
            m_pending.run();
        },
        [this] {
            m_toast.hide();
            m_pending.run();
        });
}

}  // namespace quibbly
