#pragma once
// `person`: the people questions are about, in two maps keyed by id: celebrities (content
// server, with the "celebs.txt" cache and the packaged "master.jsp" as fallbacks) and the
// player's friends (command server, never cached). Every build of either map makes the lie
// catalogue rebuild its lists.
//
// Both loaders share one timed request and one pending continuation, as only one load is
// under way at a time (the screens disable their buttons until the continuation runs); a
// second load replaces the first, whose continuation then never runs. Every content reply
// is untrusted: entries of the wrong shape are skipped, damaged caches count as absent.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/lifetime.h"
#include "model/content_cache.h"
#include "model/lie.h"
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

struct Person {
    int type = TYPE_CELEB;
    std::string name;
    std::optional<std::string> fid;
    std::optional<std::string> picurl;
    std::vector<std::string> truths;
    std::vector<std::string> lies;
    std::string id;
    std::optional<std::string> attribution;
    void addTruth(const std::string& text) { truths.push_back(text); }
    void addLie(const std::string& text) { lies.push_back(text); }
};
Json toJson(const Person& p);

using PersonMap = std::unordered_map<std::string, Person>;

class PersonStore {
public:
    static constexpr int TYPE_CELEB = quibbly::TYPE_CELEB;
    static constexpr int TYPE_FRIEND = quibbly::TYPE_FRIEND;
    static constexpr const char* kCacheFile = "celebs.txt";
    static constexpr int64_t kCacheSeconds = ContentCache::kCacheSeconds;
    static constexpr int64_t kCelebsTimeoutMs = 5000;
    static constexpr int64_t kFriendsTimeoutMs = 10000;

    PersonStore(engine::Engine& engine, kit::Saver& saver, kit::Toast& toast, ServerRequests& requests,
                const PlayerIdentity& identity, LieCatalogue& lie);

    PersonMap celebs;
    PersonMap friends;

    // The map of TYPE_CELEB or TYPE_FRIEND; nullptr for any other type.
    PersonMap* getList(int type);
    const Person* find(int type, const std::string& id) const;
    // The system's `new`: builds a Person from an entry and stores it in the map of its type;
    // nullptr when the entry is skipped.
    Person* newPerson(const Json& entry, int defaultType);
    Person* newPerson(Json&& entry, int defaultType);

    void loadCelebs(const std::string& baseName, std::function<void()> callback);
    void loadFriends(std::function<void()> callback);

    // Builds the celebrity map from an array of entries and regenerates the lie lists. The
    // texts are copied into the records of the last build, whose memory they reuse, also
    // from an array the caller gives up: records that took the array's texts would end up
    // wherever each array was allocated, scattered over the heap after a few builds.
    void buildCelebs(const Json& entries);
    void buildCelebs(Json&& entries);
    // Builds the friends map from the reply's arrays and regenerates the lie lists.
    void buildFriends(const Json& friendEntries, const Json& facts);
    // The cache when it holds a non-empty array, else the packaged file.
    void celebsFallback(const std::string& baseName = "master");
    // Builds the celebrities from a cached list; false when there was none or it holds no
    // person who can make a question (a lie and two different truths).
    bool buildCelebsFromCache(std::optional<Json> cached);
    bool hasCelebQuestion() const;
    // The same test on a list of entries, for a background job: some entry can make a person
    // with a lie and two different truths.
    static bool entriesCanMakeQuestion(const Json& entries);

    // Substrings of picture addresses on the two credited image hosts (configuration).
    std::string wikimediaHost = "wikimedia.org";
    std::string twitterHost = "twimg.com";

    // A build made off the game thread: the new map of one type with its lie list, swapped
    // in by swapIn in one step. Content replies are decoded and built this way, so a large
    // reply never holds up a frame.
    struct BuildContext {
        std::string wikimediaHost, twitterHost;
        // The identified ids when the build began (the lie list leaves them out).
        std::shared_ptr<const std::vector<std::string>> identified;
        // The bucket count of the map the build replaces: a rebuild in place keeps it, and the
        // order of a map follows from its buckets and its insertions, so the new map keeps it too.
        size_t buckets = 0;
    };
    struct Build {
        int type = TYPE_CELEB;
        PersonMap map;
        // Entries that named the other type go to the other map at the swap.
        std::vector<PersonMap::node_type> others;
        std::vector<Lie> lies;
        size_t identifiedAtStart = 0;
    };
    // Game thread: what a build of the map of this type needs to run anywhere.
    BuildContext buildContext(int type) const;
    // Any thread: builds the map of `type` from its entries (and, for friends, their facts),
    // exactly as buildCelebs / buildFriends would, and its lie list.
    static Build buildOffThread(const BuildContext& context, int type, const Json& entries, const Json& facts);
    // Any thread: the build of a content reply's text (its `celebs`), read with simdjson; nothing
    // when the text is no JSON object with a `celebs` array.
    static std::optional<Build> buildCelebsFromReply(const BuildContext& context, const std::string& body);
    // Game thread: makes a build current (the map and its lie list at once); the replaced
    // records are freed by a background job.
    void swapIn(Build&& build);

private:
    struct Reply;
    // Builds the fallback's list off the game thread, swaps it in, then runs `then` (also when
    // the build failed: the load still ends). Dropped when a newer load has begun.
    void celebsFallbackThen(const std::string& baseName, std::function<void()> then);
    void applyCelebReply(Reply& reply);
    // Checks an entry and writes it into a node (see takeNode); an empty node when the entry
    // is skipped.
    PersonMap::node_type fillNode(const Json& entry, int defaultType);
    // Stores a filled node in the map of its type; a later record with the same id replaces
    // the earlier one.
    Person* insertNode(PersonMap::node_type node);
    // A node for a record: a spare one, else a new one.
    PersonMap::node_type takeNode();
    // Moves every record of a map into the spare nodes.
    void recycle(PersonMap& map);
    void recycleNode(PersonMap::node_type node);
    engine::Engine& m_engine;
    kit::Saver& m_saver;
    kit::Toast& m_toast;
    ServerRequests& m_requests;
    const PlayerIdentity& m_identity;
    LieCatalogue& m_lie;
    TimedRequest m_request;
    PendingContinuation m_pending;
    ContentCache m_cache;
    // Records of earlier builds, kept so a rebuild reuses their memory.
    // Spare records are reused in the order they were put aside (m_spareNext is the next one),
    // which keeps a rebuild walking memory in about the order the last build wrote it.
    std::vector<PersonMap::node_type> m_spareNodes;
    size_t m_spareNext = 0;
    PersonMap m_nodeMaker;  // always empty: makes new nodes
    // Counts celebrity loads, so a fallback built for an older one is not swapped in.
    uint64_t m_loadGeneration = 0;
    engine::Lifetime m_lifetime;
};

}  // namespace quibbly
