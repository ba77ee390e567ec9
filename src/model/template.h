#pragma once
// `template`: the quiz-making templates (content server, with the "templates.txt" cache and
// the packaged "templates.jsp" as fallbacks, each with this module's own timed request) and,
// in "template.txt", the templates the player has completed.
//
// `template` is a keyword of C++, so the module is reached as game.template_.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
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

class Analytics;
class GameAnalytics;
class ProgressListener;

struct Template {
    static constexpr int TYPE_MULTIPLE_CHOICE = 1;
    static constexpr int TYPE_OPEN_ENDED = 2;
    int type = TYPE_MULTIPLE_CHOICE;
    Json id;  // a number or a text, as in the content
    std::string prompt;
    std::string statement;  // the blank is "xxxxx"
    std::vector<std::string> choices;
    int index = 0;
    // The statement with every "xxxxx" replaced by the choice, taken literally.
    std::string generateFactText(const std::string& choice) const;
};
Json toJson(const Template& t);

class TemplateStore {
public:
    static constexpr int TYPE_MULTIPLE_CHOICE = Template::TYPE_MULTIPLE_CHOICE;
    static constexpr int TYPE_OPEN_ENDED = Template::TYPE_OPEN_ENDED;
    static constexpr const char* kFileName = "template.txt";
    static constexpr const char* kCacheFile = "templates.txt";
    static constexpr int64_t kCacheSeconds = ContentCache::kCacheSeconds;
    static constexpr int64_t kTimeoutMs = 5000;

    TemplateStore(engine::Engine& engine, kit::Saver& saver, kit::Toast& toast, ServerRequests& requests,
                  Analytics& analytics, GameAnalytics& gameAnalytics, ProgressListener& progress);

    std::vector<Template> templates;
    // "template.txt": { templatesCompleted: [...] }
    Json savedData;

    size_t numTemplates() const { return templates.size(); }
    bool isTemplateCompleted(const Json& id) const;
    void markAsCompleted(const Json& id);
    void markAllAsUncompleted();
    bool allTemplatesCompleted() const;
    bool noTemplatesCompleted() const;
    // The system's `new`: appends a Template built from the entry; nullptr when skipped.
    Template* newTemplate(const Json& entry, int defaultType = TYPE_MULTIPLE_CHOICE);
    void loadTemplates(const std::string& baseName, std::function<void()> callback);

    void buildTemplates(const Json& entries);
    void templatesFallback(const std::string& baseName = "templates");
    // Any thread: the list buildTemplates makes from these entries.
    static std::vector<Template> buildList(const Json& entries);
    const Json& templatesCompleted() const { return savedData["templatesCompleted"]; }

private:
    void save();
    engine::Engine& m_engine;
    kit::Saver& m_saver;
    kit::Toast& m_toast;
    ServerRequests& m_requests;
    Analytics& m_analytics;
    GameAnalytics& m_gameAnalytics;
    ProgressListener& m_progress;
    TimedRequest m_request;
    PendingContinuation m_pending;
    ContentCache m_cache;
    // Builds the fallback's list off the game thread and makes it current, then runs `then`
    // (also when the build failed). Dropped when a newer load has begun.
    void fallbackThen(const std::string& baseName, std::function<void()> then);
    uint64_t m_loadGeneration = 0;
    engine::Lifetime m_lifetime;
};

}  // namespace quibbly
