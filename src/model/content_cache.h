#pragma once
// The rules the celebrity and template loaders share: the cache file of the last list the
// content server sent ("celebs.txt", "templates.txt"), which stands in for the server within
// kCacheSeconds of this run's last network load and is the first fallback otherwise, and the
// one pending continuation of a loader (a second load replaces the first's).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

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
    // The cached list, when this run loaded it from the network less than kCacheSeconds ago.
    std::optional<nlohmann::json> fresh() const;
    // Saves a list the server sent and notes the time of this network load.
    void store(const nlohmann::json& entries);
    // The last fallback: the list under `member` of the packaged "<baseName>.jsp" among the
    // resources; an empty list when it has none, with one console line ("<module>: the
    // packaged ... is missing") when the file is not there.
    nlohmann::json packaged(const std::string& baseName, const std::string& member, const std::string& module) const;

private:
    engine::Engine& m_engine;
    kit::Saver& m_saver;
    std::string m_fileName;
    // Engine milliseconds of the last successful network load in this run.
    std::optional<int64_t> m_lastNetworkLoadMs;
};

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
