/*
 * Chooses between two copies of a content list: the saved file of the last network load and the
 * JSON packaged with the app. The two store methods write that file and stamp the time in memory,
 * and isFresh measures against that stamp, so a new run starts out not fresh whatever the file
 * holds. The background fallback is a function built from values gathered beforehand. The scanner
 * at the end stands apart from the class and finds a member's bytes inside a larger text.
 */
#include "model/content_cache.h"

#include "engine/engine.h"
#include "engine/json_util.h"
#include "kit/saver.h"

namespace quibbly {

ContentCache::ContentCache(engine::Engine& engine, kit::Saver& saver, std::string fileName)
    : m_engine(engine), m_saver(saver), m_fileName(std::move(fileName)) {}

std::optional<nlohmann::json> ContentCache::load() const {
    auto cached = m_saver.Load(m_fileName);
    if (cached && cached->is_array() && !cached->empty()) return cached;
    return std::nullopt;
}

bool ContentCache::isFresh() const {
    // The engine's clock counts milliseconds, so the window is 7,200,000: a load stamped at 5,000
    // is fresh up to 7,204,999 and stale at 7,205,000.
    return m_lastNetworkLoadMs && m_engine.nowMs() - *m_lastNetworkLoadMs < kCacheSeconds * 1000;
}

// A recent stamp is not enough: if the file no longer loads as a non-empty list, this gives
// nothing even within the window.
std::optional<nlohmann::json> ContentCache::fresh() const {
    if (!isFresh()) return std::nullopt;
    return load();
}

std::function<std::shared_ptr<const std::string>()> ContentCache::textSource() const {
    return m_saver.textLoader(m_fileName);
}

std::string ContentCache::packagedPath(const std::string& baseName) const {
    return m_engine.files().pathForFile(baseName + ".jsp", engine::BaseDir::resources);
}

void ContentCache::store(const nlohmann::json& entries) {
    m_saver.Save(entries, m_fileName);
    noteNetworkLoad();
}

void ContentCache::storeText(std::string entriesText) {
    m_saver.SaveText(std::move(entriesText), m_fileName);
    noteNetworkLoad();
}

void ContentCache::noteNetworkLoad() { m_lastNetworkLoadMs = m_engine.nowMs(); }

namespace {

// The packaged list, read on any thread (the resources never change).
ContentCache::Fallback readPackaged(const std::string& path, const std::string& baseName, const std::string& member,
                                    const std::string& module) {
    ContentCache::Fallback out;
    // Set before anything can fail, since a default json is null and callers expect an array. Only
    // a missing file fills in the note; one that does not parse or lacks the member gives an empty
    // list silently.
    out.entries = nlohmann::json::array();
    auto text = engine::Files::readFileAt(path);
    if (!text) {
        out.note = module + ": the packaged " + baseName + ".jsp is missing";
        return out;
    }
    auto j = engine::parseJson(*text);
    if (j && j->is_object()) {
        auto it = j->find(member);
        if (it != j->end() && it->is_array()) out.entries = std::move(*it);
    }
    return out;
}

}  // namespace

std::function<ContentCache::Fallback()> ContentCache::fallbackSource(const std::string& baseName,
                                                                     const std::string& member,
                                                                     const std::string& module, Usable usable) const {
    const auto& files = m_engine.files();
    // The path is resolved here and the captures are values, so the function holds neither this
    // cache nor the engine.
    return [load = m_saver.loader(m_fileName), path = files.pathForFile(baseName + ".jsp", engine::BaseDir::resources),
            baseName, member, module, usable] {
        // usable is asked last, so it is handed only non-empty arrays; without one, such a list is
        // accepted as it is.
        if (auto cached = load(); cached && cached->is_array() && !cached->empty() && (!usable || usable(*cached)))
            return Fallback{std::move(*cached), std::string()};
        return readPackaged(path, baseName, member, module);
    };
}

nlohmann::json ContentCache::packaged(const std::string& baseName, const std::string& member,
                                      const std::string& module) const {
    Fallback f = readPackaged(m_engine.files().pathForFile(baseName + ".jsp", engine::BaseDir::resources), baseName,
                              member, module);
    if (!f.note.empty()) m_engine.print(f.note);
    return std::move(f.entries);
}

namespace {

void skipSpace(std::string_view s, size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
}

// Past a string that starts at i (its opening quote).
void skipString(std::string_view s, size_t& i) {
    // A backslash skips the character after it too, so an escaped quote does not end the string. i
    // ends just past the closing quote.
    ++i;
    while (i < s.size() && s[i] != '"') i += s[i] == '\\' ? 2 : 1;
    ++i;
}

// Past the value that starts at i. Nested values are skipped by counting brackets outside
// strings, which is enough for a text known to be valid, and does not recurse.
void skipValue(std::string_view s, size_t& i) {
    if (i >= s.size()) return;
    if (s[i] == '"') {
        skipString(s, i);
        return;
    }
    if (s[i] == '{' || s[i] == '[') {
        // One counter serves both kinds of bracket, as valid text closes them in order. In
        // [1,{"a":"]"}] it goes 1, 2, 1, 0; the bracket inside the string is passed over by
        // skipString.
        size_t depth = 0;
        while (i < s.size()) {
            const char c = s[i];
            if (c == '"') {
                skipString(s, i);
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            if (c == '}' || c == ']') {
                if (--depth == 0) {
                    ++i;
                    return;
                }
            }
            ++i;
        }
        return;
    }
    // A number, true, false or null.
    while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']' && s[i] != ' ' && s[i] != '\t' && s[i] != '\n' &&
           s[i] != '\r')
        ++i;
}

}  // namespace

std::optional<std::pair<size_t, size_t>> topLevelMemberSpan(std::string_view json, std::string_view key) {
    size_t i = 0;
    // A byte order mark is not JSON; the parsers here reject it, so it never gets this far.
    skipSpace(json, i);
    if (i >= json.size() || json[i] != '{') return std::nullopt;
    ++i;
    std::optional<std::pair<size_t, size_t>> found;
    while (true) {
        skipSpace(json, i);
        if (i >= json.size() || json[i] != '"') return found;
        const size_t keyStart = i;
        skipString(json, i);
        // Cuts off the quotes: in {"data":[1]} keyStart is 1 and i is 7, which leaves 4 characters
        // from offset 2. The value found there is offset 8, length 3.
        std::string_view rawKey = json.substr(keyStart + 1, i - keyStart - 2);
        bool match = rawKey == key;
        if (!match && rawKey.find('\\') != std::string_view::npos) {
            // A name written with escapes: compared as the parser reads it.
            auto decoded = engine::parseJson(std::string(json.substr(keyStart, i - keyStart)));
            match = decoded && decoded->is_string() && decoded->get_ref<const std::string&>() == key;
        }
        skipSpace(json, i);
        if (i >= json.size() || json[i] != ':') return found;
        ++i;
        skipSpace(json, i);
        const size_t valueStart = i;
        skipValue(json, i);
        // The scan goes on after a match, so a later duplicate overwrites it: {"a":1,"a":2} gives
        // offset 11, length 1.
        if (match) found = std::make_pair(valueStart, i - valueStart);
        skipSpace(json, i);
        if (i >= json.size() || json[i] != ',') return found;
        ++i;
    }
}

}  // namespace quibbly
