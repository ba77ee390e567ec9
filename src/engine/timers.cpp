#include "timers.h"

#include <algorithm>

#include "clock.h"
#include "guard.h"

namespace engine {

TimerId Timers::performWithDelay(int64_t delayMs, std::function<void(const TimerEvent&)> fn, int iterations,
                                 Owner owner) {
    int64_t now = m_clock ? m_clock->nowMs() : 0;
    Entry e;
    e.id = m_nextId++;
    e.delayMs = std::max<int64_t>(0, delayMs);
    e.dueMs = now + e.delayMs;
    e.iterations = iterations;
    e.createdFrame = m_frame;
    e.fn = std::move(fn);
    e.owner = std::move(owner);
    uint64_t seq = m_seq++;
    m_queue.emplace(std::make_pair(e.dueMs, seq), e.id);
    m_entries.emplace(e.id, std::move(e));
    return m_entries.rbegin()->first;
}

TimerId Timers::after(int64_t delayMs, std::function<void()> fn, Owner owner) {
    return performWithDelay(
        delayMs,
        [f = std::move(fn)](const TimerEvent&) {
            if (f) f();
        },
        1, std::move(owner));
}

void Timers::dropOrphans() const {
    for (auto q = m_queue.begin(); q != m_queue.end();) {
        auto e = m_entries.find(q->second);
        if (e != m_entries.end() && !e->second.owner.alive()) {
            m_entries.erase(e);
            q = m_queue.erase(q);
        } else {
            ++q;
        }
    }
}

void Timers::cancel(TimerId id) {
    auto it = m_entries.find(id);
    if (it == m_entries.end()) return;
    for (auto q = m_queue.lower_bound({it->second.dueMs, 0}); q != m_queue.end() && q->first.first == it->second.dueMs;
         ++q) {
        if (q->second == id) {
            m_queue.erase(q);
            break;
        }
    }
    m_entries.erase(it);
}

bool Timers::isPending(TimerId id) const {
    auto it = m_entries.find(id);
    return it != m_entries.end() && it->second.owner.alive();
}

size_t Timers::pendingCount() const {
    dropOrphans();
    return m_entries.size();
}

void Timers::beginFrame(uint64_t frameNumber) { m_frame = frameNumber; }

int64_t Timers::nextDueMs() const {
    dropOrphans();
    return m_queue.empty() ? -1 : m_queue.begin()->first.first;
}

void Timers::fireDue(int64_t nowMs, const std::function<void(int64_t)>& setNow) {
    // The clock never reads earlier than the previous frame while timers fire: a timer that
    // had to wait for this frame (registered during the last one) reads that frame's time.
    int64_t floorMs = std::min(m_lastFireMs, nowMs);
    bool moved = false;
    for (;;) {
        // The earliest due timer that was not registered during this frame. Callbacks may add
        // and cancel timers, so the queue is searched afresh after every firing.
        auto it = m_queue.begin();
        while (it != m_queue.end() && it->first.first <= nowMs) {
            auto e = m_entries.find(it->second);
            if (e != m_entries.end() && e->second.createdFrame != m_frame) break;
            ++it;
        }
        if (it == m_queue.end() || it->first.first > nowMs) break;

        TimerId id = it->second;
        Entry& entry = m_entries.at(id);
        int64_t due = entry.dueMs;
        m_queue.erase(it);
        if (!entry.owner.alive()) {
            m_entries.erase(id);
            continue;
        }
        ++entry.fired;
        TimerEvent ev{id, entry.fired};
        bool last = entry.iterations > 0 && entry.fired >= entry.iterations;
        // Keep the callback alive on its own: the entry is erased (one-shot) or may be
        // cancelled from inside the callback.
        auto fn = entry.fn;
        if (last) {
            m_entries.erase(id);
        } else {
            // Repeat from the due time, not from the frame time, so a repeating timer does not
            // drift. A 0 ms repeat waits for the next frame, like a new timer.
            entry.dueMs = due + entry.delayMs;
            if (entry.delayMs == 0) entry.createdFrame = m_frame;
            m_queue.emplace(std::make_pair(entry.dueMs, m_seq++), id);
        }
        if (setNow) {
            setNow(std::max(due, floorMs));
            moved = true;
        }
        if (fn) runGuarded("a timer", [&] { fn(ev); });
    }
    if (moved && setNow) setNow(nowMs);
    m_lastFireMs = nowMs;
}

}  // namespace engine
