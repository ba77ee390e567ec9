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

std::optional<nlohmann::json> ContentCache::fresh() const {
    if (!m_lastNetworkLoadMs || m_engine.nowMs() - *m_lastNetworkLoadMs >= kCacheSeconds * 1000) return std::nullopt;
    return load();
}

void ContentCache::store(const nlohmann::json& entries) {
    m_saver.Save(entries, m_fileName);
    m_lastNetworkLoadMs = m_engine.nowMs();
}

nlohmann::json ContentCache::packaged(const std::string& baseName, const std::string& member,
                                      const std::string& module) const {
    const auto& files = m_engine.files();
    auto text = files.readFile(files.pathForFile(baseName + ".jsp", engine::BaseDir::resources));
    nlohmann::json entries = nlohmann::json::array();
    if (!text) {
        m_engine.print(module + ": the packaged " + baseName + ".jsp is missing");
        return entries;
    }
    auto j = engine::parseJson(*text);
    if (j && j->is_object()) {
        auto it = j->find(member);
        if (it != j->end() && it->is_array()) entries = std::move(*it);
    }
    return entries;
}

}  // namespace quibbly
