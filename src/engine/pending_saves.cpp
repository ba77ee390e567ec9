#include "pending_saves.h"

namespace engine {

uint64_t PendingSaves::add(const std::string& path, std::shared_ptr<const std::string> text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Entry& e = m_entries[path];
    if (e.text) m_bytes -= e.text->size();
    e.text = std::move(text);
    e.number = ++m_counter;
    m_bytes += e.text->size();
    return e.number;
}

void PendingSaves::done(const std::string& path, uint64_t number) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_entries.find(path);
        if (it == m_entries.end() || it->second.number != number) return;
        m_bytes -= it->second.text->size();
        m_entries.erase(it);
    }
    m_written.notify_all();
}

std::shared_ptr<const std::string> PendingSaves::latest(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_entries.find(path);
    return it == m_entries.end() ? nullptr : it->second.text;
}

size_t PendingSaves::bytes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bytes;
}

void PendingSaves::waitUntilWritten() const {
    // Saves reach the disk in the order they were made and each removes its entry unless a
    // later save of the same file replaced it, whose job follows: the map empties.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_written.wait(lock, [this] { return m_entries.empty(); });
}

}  // namespace engine
