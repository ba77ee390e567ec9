#pragma once
// The records handed to the background queue and not yet on disk, by file path.
//
// Owned by the engine: every Saver of one engine notes its saves here, so a Load made while a
// save is on its way answers with the record last saved, and the driver can wait until what a
// command saved is on disk before it answers. Two engines in one process keep apart.
//
// Thread safety: add() is for the game thread; done() is called by the job that wrote the
// record; latest(), bytes() and waitUntilWritten() may be called from any thread (a background
// load reads latest()). Jobs and loaders hold it by shared pointer, so it outlives them all.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace engine {

class PendingSaves {
public:
    // Notes a save on its way; its number, for done().
    uint64_t add(const std::string& path, std::shared_ptr<const std::string> text);
    // The save with that number has reached the disk (or failed); a later save of the same
    // file stays noted.
    void done(const std::string& path, uint64_t number);
    // The text of the last save of that path still on its way, or null.
    std::shared_ptr<const std::string> latest(const std::string& path) const;
    // Bytes of every record on its way (the saver holds back when too much is waiting).
    size_t bytes() const;
    // Returns when every save noted so far has reached the disk or failed. Never call it from
    // a background job: the saves it waits for run behind that job.
    void waitUntilWritten() const;

private:
    struct Entry {
        std::shared_ptr<const std::string> text;
        uint64_t number = 0;
    };
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_written;  // an entry went
    std::unordered_map<std::string, Entry> m_entries;
    uint64_t m_counter = 0;
    size_t m_bytes = 0;
};

}  // namespace engine
