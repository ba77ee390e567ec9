/*
 * Builds quiz templates from JSON entries and keeps the saved list of completed ids. A load first
 * tries the fresh cache; if that gives no usable template, it sends a request whose reply is
 * parsed on a background job and then swapped in on the game thread, with fallback content
 * standing in for a failed or malformed reply. The caller's callback is parked in m_pending and
 * run once the list is in place. Completion is matched by id against the saved JSON, so reloading
 * the templates does not change what counts as completed.
 */
#include "model/template.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/colors.h"
#include "kit/saver.h"
#include "kit/string_extensions.h"
#include "kit/toast.h"
#include "model/progress.h"
#include "platform/analytics.h"

namespace quibbly {

namespace {
constexpr const char* kBlank = "xxxxx";
}

std::string Template::generateFactText(const std::string& choice) const {
    std::string out;
    out.reserve(statement.size() + choice.size());
    size_t pos = 0;
    const size_t n = std::char_traits<char>::length(kBlank);
    while (true) {
        size_t at = statement.find(kBlank, pos);
        if (at == std::string::npos) break;
        out.append(statement, pos, at - pos);
        out += choice;
        pos = at + n;
    }
    // With no marker, pos is still 0 and this copies the whole statement. When the marker ends the
    // statement, pos equals its size and nothing is added.
    out.append(statement, pos, std::string::npos);
    return out;
}

Json toJson(const Template& t) {
    return Json{{"type", t.type},           {"id", t.id},           {"prompt", t.prompt},
                {"statement", t.statement}, {"choices", t.choices}, {"index", t.index}};
}

TemplateStore::TemplateStore(engine::Engine& engine, kit::Saver& saver, kit::Toast& toast, ServerRequests& requests,
                             Analytics& analytics, GameAnalytics& gameAnalytics, ProgressListener& progress)
    : m_engine(engine),
      m_saver(saver),
      m_toast(toast),
      m_requests(requests),
      m_analytics(analytics),
      m_gameAnalytics(gameAnalytics),
      m_progress(progress),
      m_request(engine),
      m_cache(engine, saver, kCacheFile) {
    // The saved object is rebuilt instead of adopted, so other keys in the file are gone after the
    // next save. The array must exist even when loading failed: templatesCompleted() uses the
    // const operator[], which is undefined for a missing key.
    auto loaded = m_saver.Load(kFileName);
    savedData = Json::object();
    Json completed = Json::array();
    if (loaded && loaded->is_object()) {
        auto it = loaded->find("templatesCompleted");
        if (it != loaded->end() && it->is_array()) {
            for (const auto& id : *it)
                if (id.is_number() || id.is_string()) completed.push_back(id);
        }
    }
    savedData["templatesCompleted"] = completed;
}

void TemplateStore::save() { m_saver.Save(savedData, kFileName); }

// Ids are compared as JSON values: the number 7 and the text "7" are different ids, while 7 and
// 7.0 are equal.
bool TemplateStore::isTemplateCompleted(const Json& id) const {
    for (const auto& c : templatesCompleted())
        if (c == id) return true;
    return false;
}

// A repeated id returns before the events, so finishing a template again is neither logged nor
// counted.
void TemplateStore::markAsCompleted(const Json& id) {
    if (isTemplateCompleted(id)) return;
    m_analytics.logEvent("Template completed by user");
    m_gameAnalytics.designEvent("TemplateCompleted");
    savedData["templatesCompleted"].push_back(id);
    save();
    // Runs after the push, so the count includes the new id: the third distinct id reports 3.
    // Saved ids that are absent from the current list count too.
    m_progress.templateCompleted(static_cast<int64_t>(templatesCompleted().size()));
}

void TemplateStore::markAllAsUncompleted() {
    savedData["templatesCompleted"] = Json::array();
    save();
}

// True for an empty list, as is noTemplatesCompleted(); check numTemplates() where that matters.
bool TemplateStore::allTemplatesCompleted() const {
    for (const auto& t : templates)
        if (!isTemplateCompleted(t.id)) return false;
    return true;
}

bool TemplateStore::noTemplatesCompleted() const {
    for (const auto& t : templates)
        if (isTemplateCompleted(t.id)) return false;
    return true;
}

namespace {

// The record an entry makes; nothing when the entry is skipped. Its index is left to the list.
std::optional<Template> templateFrom(const Json& entry, int defaultType) {
    if (!entry.is_object()) return std::nullopt;
    Template t;
    t.type = defaultType;
    // A missing or null type takes the default, but one of another kind, such as "1" or 1.0,
    // rejects the whole entry.
    if (auto it = entry.find("type"); it != entry.end() && !it->is_null()) {
        if (!it->is_number_integer()) return std::nullopt;
        t.type = it->get<int>();
    }
    auto id = entry.find("id");
    if (id == entry.end() || !(id->is_number() || id->is_string())) return std::nullopt;
    t.id = *id;
    auto prompt = entry.find("prompt");
    if (prompt == entry.end() || !prompt->is_string()) return std::nullopt;
    std::string p = prompt->get<std::string>();
    // The blank belongs in the statement; a prompt that contains the marker rejects the entry.
    if (p.find(kBlank) != std::string::npos) return std::nullopt;
    auto statement = entry.find("statement");
    if (statement == entry.end() || !statement->is_string()) return std::nullopt;
    t.statement = statement->get<std::string>();
    if (auto it = entry.find("choices"); it != entry.end() && !it->is_null()) {
        if (!it->is_array()) return std::nullopt;
        // Elements that are not text are dropped without rejecting the entry: ["a", 3, "b"] gives
        // two choices.
        for (const auto& c : *it)
            if (c.is_string()) t.choices.push_back(c.get<std::string>());
    }
    t.prompt = kit::StringExtensions::trim(p);
    return t;
}

}  // namespace

// The index is the size after the push, so it starts at 1. The returned pointer goes into the
// vector and may dangle after the next append or reload.
Template* TemplateStore::newTemplate(const Json& entry, int defaultType) {
    auto t = templateFrom(entry, defaultType);
    if (!t) return nullptr;
    templates.push_back(std::move(*t));
    templates.back().index = static_cast<int>(templates.size());
    return &templates.back();
}

// Skipped entries leave no gap in the numbering: if the second of three is rejected, the third
// gets index 2. It touches no member, which is what lets background jobs call it.
std::vector<Template> TemplateStore::buildList(const Json& entries) {
    std::vector<Template> list;
    if (!entries.is_array()) return list;
    for (const auto& e : entries) {
        auto t = templateFrom(e, TYPE_MULTIPLE_CHOICE);
        if (!t) continue;
        list.push_back(std::move(*t));
        list.back().index = static_cast<int>(list.size());
    }
    return list;
}

void TemplateStore::buildTemplates(const Json& entries) { templates = buildList(entries); }

void TemplateStore::templatesFallback(const std::string& baseName) {
    if (auto cached = m_cache.load()) {
        buildTemplates(*cached);
        // A cache without one usable template counts as absent.
        if (!templates.empty()) return;
    }
    buildTemplates(m_cache.packaged(baseName, "templates", "template"));
}

namespace {

// What a templates reply made, for the game thread.
struct TemplatesReply {
    enum class Kind { good, bad, networkError } kind = Kind::networkError;
    std::vector<Template> list;
    std::string cacheText;
    std::string note;
};

}  // namespace

void TemplateStore::fallbackThen(const std::string& baseName, std::function<void()> then) {
    auto source = m_cache.fallbackSource(baseName, "templates", "template",
                                         [](const Json& entries) { return !buildList(entries).empty(); });
    // Remembers which load this job belongs to. If loadTemplates() raises the counter from 4 to 5
    // meanwhile, the result tagged 4 is dropped along with its continuation.
    const uint64_t generation = m_loadGeneration;
    m_engine.background().compute<std::shared_ptr<TemplatesReply>>(
        [source] {
            auto r = std::make_shared<TemplatesReply>();
            ContentCache::Fallback f = source();
            r->note = std::move(f.note);
            r->list = buildList(f.entries);
            return r;
        },
        m_lifetime.bind([this, generation, then](std::optional<std::shared_ptr<TemplatesReply>> r) {
            if (generation != m_loadGeneration) return;
            // Without a result the previous list stays, and the continuation still runs so that
            // the caller is not left waiting.
            if (r && *r) {
                if (!(*r)->note.empty()) m_engine.print((*r)->note);
                templates.swap((*r)->list);
            }
            then();
        }));
}

void TemplateStore::loadTemplates(const std::string& baseName, std::function<void()> callback) {
    m_pending.set(std::move(callback));
    // Raised before the cache is tried, so a load answered from the cache also invalidates an
    // older fallback job.
    ++m_loadGeneration;
    // On this path the callback runs before loadTemplates() returns and no toast is shown. A cache
    // without a usable template falls through, with the list left empty until the request is
    // settled.
    if (auto cached = m_cache.fresh()) {
        buildTemplates(*cached);
        if (!templates.empty()) {
            m_request.supersede();
            m_pending.run();
            return;
        }
    }
    auto fallback = m_cache.fallbackSource(baseName, "templates", "template",
                                           [](const Json& entries) { return !buildList(entries).empty(); });
    // Decoded and built by a background job; the step it returns applies it on the game thread.
    m_request.sendPrepared(
        m_requests.contentGET("/quibbly/" + baseName + ".jsp"), kTimeoutMs,
        [this, fallback](engine::HttpResponse& resp) -> TimedRequest::PreparedStep {
            auto r = std::make_shared<TemplatesReply>();
            auto useFallback = [&] {
                ContentCache::Fallback f = fallback();
                r->note = std::move(f.note);
                r->list = buildList(f.entries);
            };
            if (resp.isError) {
                useFallback();
            } else {
                auto j = ServerRequests::decodeObject(resp.body);
                // The placeholder iterator is never compared, because j is tested first below.
                auto it = j ? j->find("templates") : Json::iterator();
                if (j && it != j->end() && it->is_array()) {
                    r->kind = TemplatesReply::Kind::good;
                    r->list = buildList(*it);
                    // The span serves as offset and length into the raw body, so the cache
                    // normally keeps the server's own text; the parsed array is serialised only
                    // when no span is found.
                    auto span = topLevelMemberSpan(resp.body, "templates");
                    r->cacheText = span ? resp.body.substr(span->first, span->second) : engine::toJson(*it);
                } else {
                    r->kind = TemplatesReply::Kind::bad;
                    useFallback();
                }
            }
            // The list is swapped in before m_pending runs, so the callback sees the new
            // templates. A malformed reply replaces the loading toast with an error, while the
            // other outcomes hide it.
            return [this, r] {
                if (!r->note.empty()) m_engine.print(r->note);
                if (r->kind == TemplatesReply::Kind::networkError) {
                    m_toast.hide();
                    templates.swap(r->list);
                } else if (r->kind == TemplatesReply::Kind::good) {
                    templates.swap(r->list);
                    m_toast.hide();
                    m_cache.storeText(std::move(r->cacheText));
                } else {
                    m_toast.show("File error from server templates.jsp", kit::colouredToast(kit::Colors::red(), 1500));
                    templates.swap(r->list);
                }
                m_pending.run();
            };
        },
        [this, baseName] {
            fallbackThen(baseName, [this] {
                m_pending.run();
                m_toast.hide();
            });
        });
    m_toast.show("Loading...");
}

}  // namespace quibbly
