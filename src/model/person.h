#pragma once
// `person`: the people questions are about, in two maps keyed by id: celebrities (content
// server, with the "celebs.txt" cache and the packaged "master.jsp" as fallbacks) and the
// player's friends (command server, never cached). Every change of either map is told to the
// PeopleListener (the lie catalogue, which builds its lists from the people; this module
// knows nothing of lies).
//
// Both loaders share one timed request and one pending continuation, as only one load is
// under way at a time (the screens disable their buttons until the continuation runs); a
// second load replaces the first, whose continuation then never runs. Every content reply
// is untrusted: entries of the wrong shape are skipped, damaged caches count as absent.
//
// Content can hold a hundred thousand people, so a record is small: its texts are one block
// of bytes in its map's arena (no string or list objects per text), and the map's keys are
// views of the ids in those blocks.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/lifetime.h"
#include "model/content_cache.h"
#include "server/requests.h"

namespace engine {
class Engine;
}
namespace kit {
class Saver;
class Toast;
}  // namespace kit

namespace quibbly {

using Json = nlohmann::json;

class PlayerIdentity;

inline constexpr int TYPE_CELEB = 1;
inline constexpr int TYPE_FRIEND = 2;

// What a record is written from: an entry whose members have been checked, its texts as
// strings (loaders keep one and write every entry into it, so its strings keep their memory).
struct PersonDraft {
    int type = TYPE_CELEB;
    std::string name;  // trimmed
    std::optional<std::string> fid;
    std::optional<std::string> picurl;
    std::vector<std::string> truths;
    std::vector<std::string> lies;
    const std::string& id() const { return fid ? *fid : name; }
};

// One person: the type, which picture credit applies, and a pointer to the block of its texts
// (name, fid, picurl, truths, lies, each with its length), which the map's arena owns. A record
// is valid as long as the map that made it.
class Person {
public:
    enum class Credit : uint8_t { none, wikimedia, twitter, facebook };
    int type = TYPE_CELEB;
    Credit credit = Credit::none;

    std::string_view name() const;
    std::optional<std::string_view> fid() const;
    std::optional<std::string_view> picurl() const;
    // fid when there is one, else the name: the map's key.
    std::string_view id() const;
    // The credit's text: "Wikimedia Commons (CC BY-SA 3.0)", ...; nothing for none.
    std::optional<std::string_view> attribution() const;
    size_t truthCount() const;
    std::string_view truth(size_t i) const;
    size_t lieCount() const;
    std::string_view lie(size_t i) const;
    // Copies, for callers that keep them.
    std::vector<std::string> truths() const;
    std::vector<std::string> lies() const;
    // The lies' texts into `out` (cleared first); views into the block.
    void lieTexts(std::vector<std::string_view>& out) const;
    // Whether two of the truths differ, so a question can be made.
    bool hasTwoDifferentTruths() const;

    const unsigned char* block() const { return m_block; }
    // The record whose texts are this block (what lists that refer to records keep).
    static Person ofBlock(const unsigned char* block, int type) {
        Person p;
        p.type = type;
        p.m_block = block;
        return p;
    }

private:
    friend class PersonMap;
    const unsigned char* m_block = nullptr;
};
Json toJson(const Person& p);

// The rules of an entry's texts, shared by every reader of entries: the content's placeholder
// (an entry named with it is skipped, an id or address holding it is none), and the trim of a
// name (white space at both ends, the same characters as the string extension's trim; in
// place, without a new allocation).
inline constexpr std::string_view kEntryPlaceholder = "xxxxx";
void trimNameInPlace(std::string& s);

// The order of a map follows from its buckets and its insertions; the ids hash as the
// standard library hashes strings, so the maps keep the order (and the lie lists the order of
// their lies) that maps keyed by std::string had.
//
// Not noexcept on purpose: the standard library's table then keeps each node's hash beside it
// (as it does for std::string keys), so finding an id's place compares stored hashes and
// reads no other record's text. With a hash it takes for cheap and cannot throw, it hashes
// each neighbour's id again to learn where its bucket ends, a wait on memory per neighbour
// once a map outgrows the caches (a tenth more time per person at 100 000 people).
struct PersonIdHash {
    size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
};

// Memory handed out piece after piece from large chunks, never moved, and given back all at
// once with its owner. A piece larger than a quarter of a chunk gets a chunk of its own (the
// current one stays current).
template <size_t kChunk>
class ChunkArena {
public:
    unsigned char* allocate(size_t bytes, size_t align = 1) {
        size_t skip = m_next ? (align - reinterpret_cast<uintptr_t>(m_next) % align) % align : 0;
        if (!m_next || skip + bytes > m_left) {
            // Chunks from new[] are aligned for any piece.
            if (bytes > kChunk / 4) return m_chunks.emplace_back(new unsigned char[bytes]).get();
            m_next = m_chunks.emplace_back(new unsigned char[kChunk]).get();
            m_left = kChunk;
            skip = 0;
        }
        unsigned char* out = m_next + skip;
        m_next = out + bytes;
        m_left -= skip + bytes;
        return out;
    }

private:
    std::vector<std::unique_ptr<unsigned char[]>> m_chunks;
    unsigned char* m_next = nullptr;
    size_t m_left = 0;
};

// The blocks of a map's records: written one after the other, freed with the map.
using TextArena = ChunkArena<256 * 1024>;

// The nodes of a map's table, taken one after the other in the order the records are added
// and given back all at once. So the nodes of a build lie together and in the order of their
// insertion (a walk over the map goes nearly backwards through them), as on a first build,
// also when the game thread builds again over a map it has just emptied: nodes from the heap
// would then be its free list's, in the order the last build's were freed and spread among
// whatever else it freed.
using NodePool = ChunkArena<64 * 1024>;

// Where a table's nodes come from: one per map, shared by the copies of its table's allocator,
// so the map can hand its nodes over with the texts they refer to and go on with a new pool.
struct NodeSource {
    std::unique_ptr<NodePool> pool = std::make_unique<NodePool>();
};

// A table's allocator: single nodes from the map's pool (freed with it), the bucket array
// from the heap. A moved-from allocator makes a source of its own when next asked for a node.
template <class T>
class NodeAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    NodeAllocator() = default;
    template <class U>
    NodeAllocator(const NodeAllocator<U>& other) noexcept : m_source(other.source()) {}
    // A copy of a table takes nodes from a pool of its own: the two must not hand over each
    // other's nodes.
    NodeAllocator select_on_container_copy_construction() const { return NodeAllocator(); }
    T* allocate(size_t n) {
        if constexpr (!std::is_pointer_v<T>) {
            if (n == 1) {
                if (!m_source) m_source = std::make_shared<NodeSource>();
                return static_cast<T*>(static_cast<void*>(m_source->pool->allocate(sizeof(T), alignof(T))));
            }
        }
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) noexcept {
        if constexpr (!std::is_pointer_v<T>) {
            if (n == 1) return;  // freed with the pool
        }
        std::allocator<T>().deallocate(p, n);
    }
    const std::shared_ptr<NodeSource>& source() const { return m_source; }
    template <class U>
    bool operator==(const NodeAllocator<U>& other) const {
        return m_source == other.source();
    }

private:
    std::shared_ptr<NodeSource> m_source;
};

// People by id, with the arena of their texts and the pool of their nodes. Records are added
// through put only; the keys point into the records' blocks, so a map cannot be copied (moved
// and swapped, it keeps them).
class PersonMap : public std::unordered_map<std::string_view, Person, PersonIdHash, std::equal_to<std::string_view>,
                                            NodeAllocator<std::pair<const std::string_view, Person>>> {
public:
    using Table = std::unordered_map<std::string_view, Person, PersonIdHash, std::equal_to<std::string_view>,
                                     NodeAllocator<std::pair<const std::string_view, Person>>>;
    PersonMap() = default;
    PersonMap(PersonMap&&) noexcept = default;
    PersonMap& operator=(PersonMap&&) noexcept = default;
    PersonMap(const PersonMap&) = delete;
    PersonMap& operator=(const PersonMap&) = delete;
    // Writes a record from a draft and adds it (add(write(...))).
    Person* put(const PersonDraft& draft, Person::Credit credit);
    // A record whose texts are in this map's arena, not added yet.
    Person write(const PersonDraft& draft, Person::Credit credit);
    // Adds a record written by this map; a later record with the same id replaces the earlier
    // one, in the earlier one's place.
    Person* add(const Person& person);
    void swap(PersonMap& other) noexcept;
    void clear();
    // What a map emptied by releaseAll gives back: its records' texts and nodes.
    struct Released {
        TextArena texts;
        std::unique_ptr<NodePool> nodes;
    };
    // Removes every record but keeps the buckets (so a refill has the order of a refill), and
    // gives the arena of the records' texts, for whatever still refers to them, and their nodes.
    Released releaseAll();

private:
    TextArena m_arena;
};

// Told of every change of the maps: owned here, implemented by the lie catalogue, which makes
// its lists from the people. A build off the game thread also makes what the listener derives
// from its map there (derive, fetched on the game thread when the build begins), and hands it
// over with the map, so the map and its lie list become current in one step.
class PeopleListener {
public:
    struct Derived {
        virtual ~Derived() = default;
    };
    // Runs on any thread, with the build's new map of `type`.
    using Derive = std::function<std::unique_ptr<Derived>(const PersonMap& people, int type)>;
    // Game thread, when a build begins.
    virtual Derive deriveForBuild(int type) const = 0;
    // Game thread: the map of `type` changed. `derived` is what derive made from exactly this
    // map, or null (the listener makes it again from the map). Gives back what it replaced,
    // for the caller to free.
    virtual std::unique_ptr<Derived> peopleChanged(int type, std::unique_ptr<Derived> derived) = 0;

protected:
    ~PeopleListener() = default;
};

class PersonStore {
public:
    static constexpr int TYPE_CELEB = quibbly::TYPE_CELEB;
    static constexpr int TYPE_FRIEND = quibbly::TYPE_FRIEND;
    static constexpr const char* kCacheFile = "celebs.txt";
    static constexpr int64_t kCacheSeconds = ContentCache::kCacheSeconds;
    static constexpr int64_t kCelebsTimeoutMs = 5000;
    // The cap of a content reply, sized for a million lies. The packaged content is 540 lies in
    // 101 151 bytes as the content server sends the file (indented; 79 473 without the
    // indentation): 187 bytes a lie, so 187 MB for a million (147 MB unindented). The benchmarks'
    // generated people (a name, two truths, five lies of 49 characters) take 73 bytes a lie. 256
    // MiB leaves 43 % over the packaged shape. The reply is read in one pass, without a document
    // of it, into records about as large as its texts; its list's bytes become the cache file.
    static constexpr size_t kMaxReplyBytes = 256u * 1024u * 1024u;
    static constexpr int64_t kFriendsTimeoutMs = 10000;

    PersonStore(engine::Engine& engine, kit::Saver& saver, kit::Toast& toast, ServerRequests& requests,
                const PlayerIdentity& identity, PeopleListener& listener);

    PersonMap celebs;
    PersonMap friends;

    // The map of TYPE_CELEB or TYPE_FRIEND; nullptr for any other type.
    PersonMap* getList(int type);
    const Person* find(int type, std::string_view id) const;
    // The system's `new`: builds a Person from an entry and stores it in the map of its type;
    // nullptr when the entry is skipped. The listener is not told (the builds tell it once).
    Person* newPerson(const Json& entry, int defaultType);

    // Makes the celebrity list current, from "celebs.txt" within kCacheSeconds of this run's
    // last network load, else from the content server (or its fallback); the callback runs once,
    // after the list is current. Every path reads and builds on the background queue, so in
    // the game the callback comes in a later frame than the call.
    void loadCelebs(const std::string& baseName, std::function<void()> callback);
    void loadFriends(std::function<void()> callback);

    // Builds the celebrity map from an array of entries and tells the listener.
    void buildCelebs(const Json& entries);
    // Builds the friends map from the reply's arrays and tells the listener.
    void buildFriends(const Json& friendEntries, const Json& facts);
    // The cache when it holds a non-empty array, else the packaged file: read and built off the
    // game thread and swapped in, then `then` runs (also when the build failed: the load still
    // ends). Dropped, `then` included, when a newer load has begun.
    void celebsFallback(const std::string& baseName = "master", std::function<void()> then = {});
    bool hasCelebQuestion() const;
    // The same test on a map: some person has a lie and two different truths.
    static bool canMakeQuestion(const PersonMap& people);

    // Substrings of picture addresses on the two credited image hosts (configuration).
    std::string wikimediaHost = "wikimedia.org";
    std::string twitterHost = "twimg.com";

    // A build made off the game thread: the new map of one type with what the listener derives
    // from it, swapped in by swapIn in one step. Content replies, the cache and the fallback
    // are decoded and built this way, so a large list never holds up a frame.
    struct BuildContext {
        std::string wikimediaHost, twitterHost;
        PeopleListener::Derive derive;
        // The bucket count of the map the build replaces: a rebuild in place keeps it, and the
        // order of a map follows from its buckets and its insertions, so the new map keeps it too.
        size_t buckets = 0;
    };
    struct Build {
        int type = TYPE_CELEB;
        PersonMap map;
        // Entries that named the other type go to the other map at the swap.
        std::vector<PersonDraft> others;
        std::unique_ptr<PeopleListener::Derived> derived;
    };
    // Game thread: what a build of the map of this type needs to run anywhere.
    BuildContext buildContext(int type) const;
    // Any thread: builds the map of `type` from its entries (and, for friends, their facts),
    // exactly as buildCelebs / buildFriends would, and what the listener derives from it.
    static Build buildOffThread(const BuildContext& context, int type, const Json& entries, const Json& facts);
    // Any thread: the build of a content reply's text (its `celebs`), read in one pass without
    // a parsed document; nothing when the text is no JSON object with a `celebs` array. The
    // array's place in the text goes to `span` (offset, length).
    static std::optional<Build> buildCelebsFromReply(const BuildContext& context, std::string_view body,
                                                     std::pair<size_t, size_t>* span = nullptr);
    // Any thread: the same for the text of a `celebs` array itself (the cache file); nothing
    // when it is no JSON array.
    static std::optional<Build> buildCelebsFromList(const BuildContext& context, std::string_view listText);
    // Any thread: the build of the cached list (cachedText, may be null) when it is a list that
    // can make a question (some person with a lie and two different truths); nothing otherwise.
    // A cache of nothing but junk counts as absent, or it would keep an offline player from the
    // packaged celebrities for good.
    static std::optional<Build> buildCelebsFromCache(const BuildContext& context,
                                                     const std::shared_ptr<const std::string>& cachedText);
    // Any thread: the fallback's build: the cached list when buildCelebsFromCache makes one,
    // else the packaged content reply at packagedPath (no people when it has none). A console
    // line for the game thread goes to `note`.
    static Build buildCelebsFallback(const BuildContext& context, const std::shared_ptr<const std::string>& cachedText,
                                     const std::string& packagedPath, const std::string& baseName, std::string& note);
    // Game thread: makes a build current (the map and what was derived from it at once); the
    // replaced records are freed by a background job.
    void swapIn(Build&& build);

private:
    struct Reply;
    // The people of a reply's text (list false) or of a list's text (list true), the map not
    // derived from yet.
    static std::optional<Build> readCelebs(const BuildContext& context, std::string_view text, bool list,
                                           std::pair<size_t, size_t>* span);
    static void derive(const BuildContext& context, Build& build);
    // The cache path of loadCelebs: "celebs.txt" read (behind the saves on the background
    // queue, so it is the list last saved), checked, decoded and built by a background job,
    // then swapped in on the game thread before the continuation runs; a cache that gives no
    // list sends the load to the network then.
    void loadCelebsFromCache(const std::string& baseName, uint64_t generation);
    void loadCelebsFromNetwork(const std::string& baseName);
    void applyCelebReply(Reply& reply);
    // Frees maps and derived lists on the background queue.
    void freeLater(std::shared_ptr<void> old);
    engine::Engine& m_engine;
    kit::Saver& m_saver;
    kit::Toast& m_toast;
    ServerRequests& m_requests;
    const PlayerIdentity& m_identity;
    PeopleListener& m_listener;
    TimedRequest m_request;
    PendingContinuation m_pending;
    ContentCache m_cache;
    // Counts loads (of either list, as they share the continuation), so a cache or fallback
    // build made for an older one is neither swapped in nor followed by the continuation.
    uint64_t m_loadGeneration = 0;
    engine::Lifetime m_lifetime;
};

}  // namespace quibbly
