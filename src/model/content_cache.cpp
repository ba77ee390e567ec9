#include "model/content_cache.h"

#include "engine/engine.h"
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

}  // namespace quibbly
