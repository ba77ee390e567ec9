#pragma once
// The rules the celebrity and template loaders share: the cache file of the last list the
// content server sent ("celebs.txt", "templates.txt"), which stands in for the server within
// kCacheSeconds of this run's last network load and is the first fallback otherwise, and the
// one pending continuation of a loader (a second load replaces the first's).
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine {
class Engine;
}
namespace kit {
class Saver;
}

namespace quibbly {

class ContentCache {
public:
    static constexpr int64_t kCacheSeconds = 7200;

    ContentCache(engine::Engine& engine, kit::Saver& saver, std::string fileName);
    // The cached list, when it is a non-empty list; a damaged or empty cache counts as absent.
    std::optional<nlohmann::json> load() const;
    // Whether this run loaded the list from the network less than kCacheSeconds ago, so the
    // cache stands in for the server.
    bool isFresh() const;
    // The cached list, when it is fresh.
    std::optional<nlohmann::json> fresh() const;
    // A function that reads the checked text of the file (not decoded, nor known to be a list)
    // for a loader that reads it in one pass, null when the file is missing or damaged; for a
    // background job (any thread, also after this cache has gone).
    std::function<std::shared_ptr<const std::string>()> textSource() const;
    // Where the packaged "<baseName>.jsp" lies among the resources.
    std::string packagedPath(const std::string& baseName) const;
    // Saves a list the server sent and notes the time of this network load.
    void store(const nlohmann::json& entries);
    // The same from the list's text exactly as the server sent it (no encoding again).
    void storeText(std::string entriesText);

    // The fallback's list, made by a background job (see fallbackSource): the cache when it
    // holds a non-empty list, else the packaged list; note is a console line for the game
    // thread to print, or empty.
    struct Fallback {
        nlohmann::json entries;
        std::string note;
    };
    // A function that makes the fallback's list on any thread, also after this cache has gone.
    // A cached list that usable (called on that thread) rejects counts as absent: a cache of
    // junk would otherwise stand in for the packaged content for good.
    using Usable = std::function<bool(const nlohmann::json& entries)>;
    std::function<Fallback()> fallbackSource(const std::string& baseName, const std::string& member,
                                             const std::string& module, Usable usable = {}) const;
    // The last fallback: the list under `member` of the packaged "<baseName>.jsp" among the
    // resources; an empty list when it has none, with one console line ("<module>: the
    // packaged ... is missing") when the file is not there.
    nlohmann::json packaged(const std::string& baseName, const std::string& member, const std::string& module) const;

private:
    engine::Engine& m_engine;
    kit::Saver& m_saver;
    std::string m_fileName;
    void noteNetworkLoad();
    // Engine milliseconds of the last successful network load in this run.
    std::optional<int64_t> m_lastNetworkLoadMs;
};

// Where the value of a member of the top-level object lies in a JSON text that has been
// parsed already (so it is known to be valid): offset and length, or nothing when the text is
// no object or has no such member. A member named more than once gives its last value, as the
// parsers do. Content loaders keep the bytes they were sent this way rather than encoding a
// parsed list again.
std::optional<std::pair<size_t, size_t>> topLevelMemberSpan(std::string_view json, std::string_view key);

// One pending continuation: set() replaces a waiting one, run() calls it at most once.
class PendingContinuation {
public:
    void set(std::function<void()> fn) { m_fn = std::move(fn); }
    void run() {
        auto fn = std::move(m_fn);
        m_fn = nullptr;
        if (fn) fn();
    }

private:
    std::function<void()> m_fn;
};

}  // namespace quibbly
