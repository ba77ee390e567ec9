#include "model/person.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/colors.h"
#include "kit/saver.h"
#include "kit/toast.h"
#include "model/people_reader.h"
#include "server/player_identity.h"

namespace quibbly {

// The cache holds a reply's list as it came, so it may be as large as the reply.
static_assert(kit::Saver::kMaxFileBytes >= PersonStore::kMaxReplyBytes);

void trimNameInPlace(std::string& s) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    size_t end = s.size();
    while (end > 0 && isSpace(s[end - 1])) --end;
    size_t begin = 0;
    while (begin < end && isSpace(s[begin])) ++begin;
    if (end < s.size()) s.erase(end);
    if (begin > 0) s.erase(0, begin);
}

namespace {

bool hasPlaceholder(const std::string& s) { return s.find(kEntryPlaceholder) != std::string::npos; }

// ---- The text block of a record ----
// Each length is a base-128 number (7 bits a byte, the high bit set on all bytes but the
// last), so the lengths of ordinary texts take one byte each:
//   name length, name; fid length + 1 (0: none), fid; picurl the same;
//   number of truths, then each truth's length and text; the lies the same.

size_t varintSize(size_t v) {
    size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

unsigned char* putVarint(unsigned char* out, size_t v) {
    while (v >= 0x80) {
        *out++ = static_cast<unsigned char>(v | 0x80);
        v >>= 7;
    }
    *out++ = static_cast<unsigned char>(v);
    return out;
}

size_t getVarint(const unsigned char*& in) {
    size_t v = 0;
    int shift = 0;
    for (;;) {
        const unsigned char b = *in++;
        v |= static_cast<size_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) return v;
        shift += 7;
    }
}

unsigned char* putText(unsigned char* out, std::string_view t) {
    out = putVarint(out, t.size());
    std::memcpy(out, t.data(), t.size());
    return out + t.size();
}

unsigned char* putOptional(unsigned char* out, const std::optional<std::string_view>& t) {
    if (!t) return putVarint(out, 0);
    out = putVarint(out, t->size() + 1);
    std::memcpy(out, t->data(), t->size());
    return out + t->size();
}

std::string_view getText(const unsigned char*& in) {
    const size_t n = getVarint(in);
    std::string_view t(reinterpret_cast<const char*>(in), n);
    in += n;
    return t;
}

std::optional<std::string_view> getOptional(const unsigned char*& in) {
    const size_t n = getVarint(in);
    if (n == 0) return std::nullopt;
    std::string_view t(reinterpret_cast<const char*>(in), n - 1);
    in += n - 1;
    return t;
}

// The texts of a record, as a block is written from them.
struct Texts {
    std::string_view name;
    std::optional<std::string_view> fid, picurl;
    size_t truthCount = 0, lieCount = 0;
    std::function<std::string_view(size_t)> truth, lie;
};

template <class List>
size_t listBytes(const List& list, size_t count) {
    size_t n = varintSize(count);
    for (size_t i = 0; i < count; ++i) n += varintSize(list(i).size()) + list(i).size();
    return n;
}

size_t optionalBytes(const std::optional<std::string_view>& t) { return t ? varintSize(t->size() + 1) + t->size() : 1; }

// The position after the picurl: where the truths begin.
const unsigned char* truthsOf(const unsigned char* b) {
    getText(b);
    getOptional(b);
    getOptional(b);
    return b;
}

const unsigned char* liesOf(const unsigned char* b) {
    b = truthsOf(b);
    const size_t n = getVarint(b);
    for (size_t i = 0; i < n; ++i) getText(b);
    return b;
}

std::string_view nth(const unsigned char* list, size_t i) {
    const size_t n = getVarint(list);
    if (i >= n) return {};
    for (size_t k = 0; k < i; ++k) getText(list);
    return getText(list);
}

size_t countOf(const unsigned char* list) { return getVarint(list); }

// ---- Entries of the JSON library's documents (caches, the packaged file, the friends) ----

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
        if (key == "id") {
            m.id = &value;
        } else if (key == "fid") {
            m.fid = &value;
        } else if (key == "name") {
            m.name = &value;
        } else if (key == "type") {
            m.type = &value;
        } else if (key == "lies") {
            m.lies = &value;
        } else if (key == "picurl") {
            m.picurl = &value;
        } else if (key == "truths") {
            m.truths = &value;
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

// Every member is checked before anything is written; false when the entry is skipped. With
// forcedType, the entry's own `type` is not looked at: it is of that type.
bool draftOf(const Json& entry, int defaultType, PersonDraft& d, bool forcedType = false) {
    if (!entry.is_object()) return false;
    const Members m = membersOf(entry);
    int type = defaultType;
    if (!forcedType && !absent(m.type)) {
        if (!m.type->is_number()) return false;
        double t = m.type->get<double>();
        if (t != TYPE_CELEB && t != TYPE_FRIEND) return false;
        type = static_cast<int>(t);
    }
    if (!m.name || !m.name->is_string()) return false;
    if (hasPlaceholder(text(m.name))) return false;
    const Json* fid = m.fid;
    if (!optionalTextOk(fid)) return false;
    if (!fid) {
        fid = m.id;
        if (!optionalTextOk(fid)) return false;
    }
    const Json* picurl = m.picurl;
    const Json* truths = m.truths;
    const Json* lies = m.lies;
    if (!optionalTextOk(picurl) || !optionalListOk(truths) || !optionalListOk(lies)) return false;
    if (fid && hasPlaceholder(text(fid))) fid = nullptr;
    if (picurl && hasPlaceholder(text(picurl))) picurl = nullptr;

    d.type = type;
    d.name.assign(text(m.name));
    trimNameInPlace(d.name);
    assignOptional(d.fid, fid);
    assignOptional(d.picurl, picurl);
    assignTexts(d.truths, truths);
    assignTexts(d.lies, lies);
    return true;
}

Person::Credit creditOf(const PersonDraft& d, const std::string& wikimediaHost, const std::string& twitterHost) {
    if (d.picurl) {
        if (d.picurl->find(wikimediaHost) != std::string::npos) return Person::Credit::wikimedia;
        if (d.picurl->find(twitterHost) != std::string::npos) return Person::Credit::twitter;
        return Person::Credit::none;
    }
    return d.fid ? Person::Credit::facebook : Person::Credit::none;
}

// Appends the facts to the friends they name; a fact about nobody among them is ignored.
void addFacts(std::vector<PersonDraft>& friends, const Json& facts) {
    if (!facts.is_array() || friends.empty()) return;
    std::unordered_map<std::string_view, size_t> byId;
    for (size_t i = 0; i < friends.size(); ++i) byId.emplace(friends[i].id(), i);
    for (const auto& f : facts) {
        if (!f.is_object()) continue;
        auto uid = f.find("UID");
        auto fact = f.find("Fact");
        if (uid == f.end() || !uid->is_string() || fact == f.end() || !fact->is_string()) continue;
        auto person = byId.find(uid->get_ref<const std::string&>());
        if (person == byId.end()) continue;
        auto truth = f.find("Truth");
        bool isTruth = truth != f.end() && truth->is_boolean() && truth->get<bool>();
        PersonDraft& d = friends[person->second];
        (isTruth ? d.truths : d.lies).push_back(fact->get<std::string>());
    }
}

// The friends of a reply in the order of their first entries, each with its last entry's
// members (a later entry with the same id replaces the earlier one), then their facts. The
// command server's friends are friends whatever type an entry names: one that named another
// would land among the celebrities, without its facts.
std::vector<PersonDraft> friendDrafts(const Json& entries, const Json& facts) {
    std::vector<PersonDraft> out;
    if (entries.is_array()) {
        std::unordered_map<std::string, size_t> at;
        PersonDraft d;
        for (const auto& e : entries) {
            if (!draftOf(e, TYPE_FRIEND, d, true)) continue;
            auto [it, added] = at.emplace(d.id(), out.size());
            if (added) {
                out.push_back(d);
            } else {
                out[it->second] = d;
            }
        }
    }
    addFacts(out, facts);
    return out;
}

}  // namespace

// ---- Person ----

std::string_view Person::name() const {
    const unsigned char* b = m_block;
    return getText(b);
}

std::optional<std::string_view> Person::fid() const {
    const unsigned char* b = m_block;
    getText(b);
    return getOptional(b);
}

std::optional<std::string_view> Person::picurl() const {
    const unsigned char* b = m_block;
    getText(b);
    getOptional(b);
    return getOptional(b);
}

std::string_view Person::id() const {
    const unsigned char* b = m_block;
    std::string_view name = getText(b);
    auto fid = getOptional(b);
    return fid ? *fid : name;
}

std::optional<std::string_view> Person::attribution() const {
    switch (credit) {
        case Credit::wikimedia:
            return std::string_view("Wikimedia Commons (CC BY-SA 3.0)");
        case Credit::twitter:
            return std::string_view("Twitter public profile picture");
        case Credit::facebook:
            return std::string_view("Facebook public profile picture");
        case Credit::none:
            break;
    }
    return std::nullopt;
}

size_t Person::truthCount() const { return countOf(truthsOf(m_block)); }
std::string_view Person::truth(size_t i) const { return nth(truthsOf(m_block), i); }
size_t Person::lieCount() const { return countOf(liesOf(m_block)); }
std::string_view Person::lie(size_t i) const { return nth(liesOf(m_block), i); }

std::vector<std::string> Person::truths() const {
    const unsigned char* b = truthsOf(m_block);
    std::vector<std::string> out(getVarint(b));
    for (auto& t : out) t = std::string(getText(b));
    return out;
}

std::vector<std::string> Person::lies() const {
    const unsigned char* b = liesOf(m_block);
    std::vector<std::string> out(getVarint(b));
    for (auto& t : out) t = std::string(getText(b));
    return out;
}

void Person::lieTexts(std::vector<std::string_view>& out) const {
    out.clear();
    const unsigned char* b = liesOf(m_block);
    const size_t n = getVarint(b);
    for (size_t i = 0; i < n; ++i) out.push_back(getText(b));
}

bool Person::hasTwoDifferentTruths() const {
    const unsigned char* b = truthsOf(m_block);
    const size_t n = getVarint(b);
    if (n < 2) return false;
    const std::string_view first = getText(b);
    for (size_t i = 1; i < n; ++i)
        if (getText(b) != first) return true;
    return false;
}

Json toJson(const Person& p) {
    auto optional = [](const std::optional<std::string_view>& t) { return t ? Json(std::string(*t)) : Json(); };
    Json j{{"type", p.type},
           {"name", std::string(p.name())},
           {"truths", p.truths()},
           {"lies", p.lies()},
           {"id", std::string(p.id())}};
    j["fid"] = optional(p.fid());
    j["picurl"] = optional(p.picurl());
    j["attribution"] = optional(p.attribution());
    return j;
}

// ---- The arena, the node pool and the map ----

namespace {

template <class Truth, class Lie>
const unsigned char* writeBlock(TextArena& arena, std::string_view name, const std::optional<std::string_view>& fid,
                                const std::optional<std::string_view>& picurl, size_t truths, Truth truth, size_t lies,
                                Lie lie) {
    const size_t bytes = varintSize(name.size()) + name.size() + optionalBytes(fid) + optionalBytes(picurl) +
                         listBytes(truth, truths) + listBytes(lie, lies);
    unsigned char* const block = arena.allocate(bytes);
    unsigned char* out = putText(block, name);
    out = putOptional(out, fid);
    out = putOptional(out, picurl);
    out = putVarint(out, truths);
    for (size_t i = 0; i < truths; ++i) out = putText(out, truth(i));
    out = putVarint(out, lies);
    for (size_t i = 0; i < lies; ++i) out = putText(out, lie(i));
    return block;
}

std::optional<std::string_view> view(const std::optional<std::string>& t) {
    return t ? std::optional<std::string_view>(*t) : std::nullopt;
}

}  // namespace

Person PersonMap::write(const PersonDraft& d, Person::Credit credit) {
    Person p;
    p.type = d.type;
    p.credit = credit;
    p.m_block = writeBlock(
        m_arena, d.name, view(d.fid), view(d.picurl), d.truths.size(),
        [&](size_t i) { return std::string_view(d.truths[i]); }, d.lies.size(),
        [&](size_t i) { return std::string_view(d.lies[i]); });
    return p;
}

Person* PersonMap::add(const Person& p) {
    auto [it, inserted] = Table::try_emplace(p.id(), p);
    // A later record with the same id replaces the earlier one, in the earlier one's place (the
    // key, a view of the earlier block's id, stays right: the arena keeps that block).
    if (!inserted) it->second = p;
    return &it->second;
}

Person* PersonMap::put(const PersonDraft& d, Person::Credit credit) { return add(write(d, credit)); }

void PersonMap::swap(PersonMap& other) noexcept {
    Table::swap(other);
    std::swap(m_arena, other.m_arena);
}

void PersonMap::clear() { releaseAll(); }

PersonMap::Released PersonMap::releaseAll() {
    Table::clear();
    Released r;
    r.texts = std::exchange(m_arena, TextArena());
    // The table's allocator shares its source with this copy: the nodes to come take a new pool.
    const allocator_type table = get_allocator();
    if (NodeSource* source = table.source().get()) r.nodes = std::exchange(source->pool, std::make_unique<NodePool>());
    return r;
}

// ---- The store ----

PersonStore::PersonStore(engine::Engine& engine, kit::Saver& saver, kit::Toast& toast, ServerRequests& requests,
                         const PlayerIdentity& identity, PeopleListener& listener)
    : m_engine(engine),
      m_saver(saver),
      m_toast(toast),
      m_requests(requests),
      m_identity(identity),
      m_listener(listener),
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

const Person* PersonStore::find(int type, std::string_view id) const {
    const PersonMap* map = type == TYPE_CELEB ? &celebs : type == TYPE_FRIEND ? &friends : nullptr;
    if (!map) return nullptr;
    auto it = map->find(id);
    return it == map->end() ? nullptr : &it->second;
}

Person* PersonStore::newPerson(const Json& entry, int defaultType) {
    PersonDraft d;
    if (!draftOf(entry, defaultType, d)) return nullptr;
    return (d.type == TYPE_CELEB ? celebs : friends).put(d, creditOf(d, wikimediaHost, twitterHost));
}

void PersonStore::freeLater(std::shared_ptr<void> old) {
    m_engine.background().post([old = std::move(old)] {});
}

void PersonStore::buildCelebs(const Json& entries) {
    // The map is emptied and filled again (it keeps its buckets, on which its order depends);
    // the old texts stay until the old lists, which refer to them, are replaced too.
    auto old = std::make_shared<PersonMap::Released>(celebs.releaseAll());
    bool friendsChanged = false;
    if (entries.is_array()) {
        celebs.reserve(entries.size());
        PersonDraft d;
        for (const auto& e : entries) {
            if (!draftOf(e, TYPE_CELEB, d)) continue;
            friendsChanged |= d.type != TYPE_CELEB;
            (d.type == TYPE_CELEB ? celebs : friends).put(d, creditOf(d, wikimediaHost, twitterHost));
        }
    }
    auto replaced = std::make_shared<std::vector<std::unique_ptr<PeopleListener::Derived>>>();
    replaced->push_back(m_listener.peopleChanged(TYPE_CELEB, nullptr));
    if (friendsChanged) replaced->push_back(m_listener.peopleChanged(TYPE_FRIEND, nullptr));
    // The old lists refer to the old records: both go together.
    freeLater(std::make_shared<std::pair<decltype(old), decltype(replaced)>>(std::move(old), std::move(replaced)));
}

void PersonStore::buildFriends(const Json& friendEntries, const Json& facts) {
    auto old = std::make_shared<PersonMap::Released>(friends.releaseAll());
    for (const PersonDraft& d : friendDrafts(friendEntries, facts))
        friends.put(d, creditOf(d, wikimediaHost, twitterHost));
    auto replaced = m_listener.peopleChanged(TYPE_FRIEND, nullptr);
    freeLater(std::make_shared<std::pair<decltype(old), decltype(replaced)>>(std::move(old), std::move(replaced)));
}

bool PersonStore::hasCelebQuestion() const { return canMakeQuestion(celebs); }

bool PersonStore::canMakeQuestion(const PersonMap& people) {
    for (const auto& [id, p] : people)
        if (p.lieCount() > 0 && p.hasTwoDifferentTruths()) return true;
    return false;
}

PersonStore::BuildContext PersonStore::buildContext(int type) const {
    BuildContext c;
    c.wikimediaHost = wikimediaHost;
    c.twitterHost = twitterHost;
    c.derive = m_listener.deriveForBuild(type);
    c.buckets = (type == TYPE_CELEB ? celebs : friends).bucket_count();
    return c;
}

PersonStore::Build PersonStore::buildOffThread(const BuildContext& context, int type, const Json& entries,
                                               const Json& facts) {
    Build b;
    b.type = type;
    b.map.rehash(context.buckets);
    if (type == TYPE_FRIEND) {
        for (const PersonDraft& d : friendDrafts(entries, facts))
            b.map.put(d, creditOf(d, context.wikimediaHost, context.twitterHost));
    } else if (entries.is_array()) {
        // As buildCelebs sizes its map.
        b.map.reserve(entries.size());
        PersonDraft d;
        for (const auto& e : entries) {
            if (!draftOf(e, type, d)) continue;
            if (d.type != type) {
                b.others.push_back(d);
                continue;
            }
            b.map.put(d, creditOf(d, context.wikimediaHost, context.twitterHost));
        }
    }
    if (context.derive) b.derived = context.derive(b.map, type);
    return b;
}

std::optional<PersonStore::Build> PersonStore::readCelebs(const BuildContext& context, std::string_view text, bool list,
                                                          std::pair<size_t, size_t>* span) {
    Build b;
    b.type = TYPE_CELEB;
    // The records are written as the entries are read; the map, whose order depends on its
    // size, is made once the number of entries is known (a record is 16 bytes).
    PersonMap scratch;  // its arena holds the records' texts, and goes to the map
    std::vector<Person> records;
    PeopleReader::Handler handler;
    handler.listBegins = [&] {
        scratch = PersonMap();
        records.clear();
        b.others.clear();
    };
    handler.person = [&](const PersonDraft& d) {
        if (d.type != TYPE_CELEB) {
            b.others.push_back(d);
            return;
        }
        records.push_back(scratch.write(d, creditOf(d, context.wikimediaHost, context.twitterHost)));
    };
    auto read =
        list ? PeopleReader::readList(text, TYPE_CELEB, handler) : PeopleReader::read(text, TYPE_CELEB, handler);
    if (!read) return std::nullopt;
    if (span) *span = {read->offset, read->length};
    b.map = std::move(scratch);
    b.map.rehash(context.buckets);
    b.map.reserve(read->count);
    for (const Person& p : records) b.map.add(p);
    return b;
}

void PersonStore::derive(const BuildContext& context, Build& build) {
    if (context.derive) build.derived = context.derive(build.map, build.type);
}

std::optional<PersonStore::Build> PersonStore::buildCelebsFromReply(const BuildContext& context, std::string_view body,
                                                                    std::pair<size_t, size_t>* span) {
    std::optional<Build> b = readCelebs(context, body, false, span);
    if (b) derive(context, *b);
    return b;
}

std::optional<PersonStore::Build> PersonStore::buildCelebsFromList(const BuildContext& context,
                                                                   std::string_view listText) {
    std::optional<Build> b = readCelebs(context, listText, true, nullptr);
    if (b) derive(context, *b);
    return b;
}

std::optional<PersonStore::Build> PersonStore::buildCelebsFromCache(
    const BuildContext& context, const std::shared_ptr<const std::string>& cachedText) {
    if (!cachedText) return std::nullopt;
    std::optional<Build> b = readCelebs(context, *cachedText, true, nullptr);
    if (b && !canMakeQuestion(b->map)) b.reset();
    return b;
}

PersonStore::Build PersonStore::buildCelebsFallback(const BuildContext& context,
                                                    const std::shared_ptr<const std::string>& cachedText,
                                                    const std::string& packagedPath, const std::string& baseName,
                                                    std::string& note) {
    std::optional<Build> b = buildCelebsFromCache(context, cachedText);
    if (!b) {
        if (auto text = engine::Files::readFileAt(packagedPath)) {
            b = readCelebs(context, *text, false, nullptr);
        } else {
            note = "person: the packaged " + baseName + ".jsp is missing";
        }
    }
    if (!b) {
        // No list anywhere: no celebrities, as from an empty list.
        b.emplace();
        b->type = TYPE_CELEB;
        b->map.rehash(context.buckets);
    }
    derive(context, *b);
    return std::move(*b);
}

void PersonStore::swapIn(Build&& build) {
    PersonMap& target = build.type == TYPE_CELEB ? celebs : friends;
    target.swap(build.map);
    auto replaced = std::make_shared<std::vector<std::unique_ptr<PeopleListener::Derived>>>();
    if (build.others.empty()) {
        replaced->push_back(m_listener.peopleChanged(build.type, std::move(build.derived)));
    } else {
        // Records of the other type change that map too: both lists are made again.
        PersonMap& other = build.type == TYPE_CELEB ? friends : celebs;
        for (const PersonDraft& d : build.others) other.put(d, creditOf(d, wikimediaHost, twitterHost));
        build.others.clear();
        replaced->push_back(m_listener.peopleChanged(TYPE_CELEB, nullptr));
        replaced->push_back(m_listener.peopleChanged(TYPE_FRIEND, nullptr));
    }
    // The replaced map and lists (now in build and replaced) are freed off the game thread.
    auto old = std::make_shared<Build>(std::move(build));
    freeLater(std::make_shared<std::pair<decltype(old), decltype(replaced)>>(std::move(old), std::move(replaced)));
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
            m_toast.show("File error for from server", kit::colouredToast(kit::Colors::red(), 3000));
            errorToast = true;
        }
        swapIn(std::move(r.build));
    }
    if (!errorToast) m_toast.hide();
    m_pending.run();
}

void PersonStore::celebsFallback(const std::string& baseName, std::function<void()> then) {
    auto context = std::make_shared<const BuildContext>(buildContext(TYPE_CELEB));
    auto cached = m_cache.textSource();
    const uint64_t generation = m_loadGeneration;
    m_engine.background().compute<std::shared_ptr<Reply>>(
        [context, cached, packaged = m_cache.packagedPath(baseName), baseName] {
            auto r = std::make_shared<Reply>();
            r->build = buildCelebsFallback(*context, cached(), packaged, baseName, r->note);
            return r;
        },
        m_lifetime.bind([this, generation, then](std::optional<std::shared_ptr<Reply>> r) {
            if (generation != m_loadGeneration) {
                if (r && *r) freeLater(std::move(*r));
                return;
            }
            if (r && *r) {
                if (!(*r)->note.empty()) m_engine.print((*r)->note);
                swapIn(std::move((*r)->build));
            }
            if (then) then();
        }));
}

void PersonStore::loadCelebs(const std::string& baseName, std::function<void()> callback) {
    m_pending.set(std::move(callback));
    const uint64_t generation = ++m_loadGeneration;
    if (m_cache.isFresh()) {
        // A load still under way must not act for this one.
        m_request.supersede();
        loadCelebsFromCache(baseName, generation);
        return;
    }
    loadCelebsFromNetwork(baseName);
}

void PersonStore::loadCelebsFromCache(const std::string& baseName, uint64_t generation) {
    auto context = std::make_shared<const BuildContext>(buildContext(TYPE_CELEB));
    // The job runs behind every save posted before it and before any posted after it, so it
    // reads the file as the last save left it, or that save's bytes while it is on its way. The
    // text and a build that is not used are freed by the job, off the game thread.
    m_engine.background().compute<std::shared_ptr<Build>>(
        [context, cached = m_cache.textSource()]() -> std::shared_ptr<Build> {
            std::optional<Build> b = buildCelebsFromCache(*context, cached());
            if (!b) return nullptr;
            derive(*context, *b);
            return std::make_shared<Build>(std::move(*b));
        },
        m_lifetime.bind([this, generation, baseName](std::optional<std::shared_ptr<Build>> b) {
            if (generation != m_loadGeneration) {
                if (b && *b) freeLater(std::move(*b));
                return;
            }
            if (!b || !*b) {
                // Missing, empty, damaged or of no use: as if there were no cache.
                loadCelebsFromNetwork(baseName);
                return;
            }
            swapIn(std::move(**b));
            m_pending.run();
        }));
}

void PersonStore::loadCelebsFromNetwork(const std::string& baseName) {
    m_toast.show("Loading celebs...");
    auto context = std::make_shared<const BuildContext>(buildContext(TYPE_CELEB));
    auto cached = m_cache.textSource();
    std::string packaged = m_cache.packagedPath(baseName);
    // The reply is decoded and built by a background job; only the step it returns touches
    // this object, on the game thread, when the reply counts.
    engine::HttpRequest request = m_requests.contentGET("/quibbly/" + baseName + ".jsp");
    request.maxBodyBytes = kMaxReplyBytes;
    m_request.sendPrepared(
        request, kCelebsTimeoutMs,
        [this, context, cached, packaged, baseName](engine::HttpResponse& resp) -> TimedRequest::PreparedStep {
            auto r = std::make_shared<Reply>();
            auto useFallback = [&] { r->build = buildCelebsFallback(*context, cached(), packaged, baseName, r->note); };
            if (resp.isError) {
                r->kind = Reply::Kind::networkError;
                useFallback();
            } else {
                std::pair<size_t, size_t> span;
                std::optional<Build> built = buildCelebsFromReply(*context, resp.body, &span);
                if (built) {
                    r->kind = Reply::Kind::good;
                    r->build = std::move(*built);
                    // The cache gets the list's bytes as they came.
                    resp.body.erase(span.first + span.second);
                    resp.body.erase(0, span.first);
                    r->cacheText = std::move(resp.body);
                } else {
                    r->kind = Reply::Kind::bad;
                    useFallback();
                }
            }
            return [this, r] { applyCelebReply(*r); };
        },
        [this, baseName] {
            celebsFallback(baseName, [this] {
                m_toast.hide();
                m_pending.run();
            });
        });
}

void PersonStore::loadFriends(std::function<void()> callback) {
    m_pending.set(std::move(callback));
    ++m_loadGeneration;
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
                    m_toast.show("File error from server master.jsp", kit::colouredToast(kit::Colors::red(), 1500));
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
