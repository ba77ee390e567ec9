#pragma once
// One-shot and repeating timers.
//
// Timers fire in due-time order; timers due at the same moment fire in registration order
// (an insertion counter breaks ties, never an address). A timer registered during a frame
// fires at the earliest on the next frame, so a 0 ms timer fires on the next frame.
// Cancelling a finished, cancelled or unknown timer is harmless; a timer may cancel any timer,
// itself included, from its callback. While a timer fires the clock reads its due time, but
// never earlier than the previous frame: a timer that had to wait for the next frame reads the
// time of the frame that registered it. Repeats are scheduled from the due time (no drift).
// A timer given an Owner is cancelled when the owner's lifetime ends: it never fires again and
// no longer counts as pending. An exception from a callback is reported on standard error and
// ends that callback alone (guard.h).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "lifetime.h"

namespace engine {

class Clock;

using TimerId = uint64_t;  // 0 is never a valid id

struct TimerEvent {
    TimerId id = 0;
    int count = 0;  // 1 for the first firing
};

class Timers {
public:
    // iterations: 1 fires once; n > 1 fires n times; 0 or negative repeats until cancelled.
    TimerId performWithDelay(int64_t delayMs, std::function<void(const TimerEvent&)> fn, int iterations = 1,
                             Owner owner = {});
    // Convenience for the common one-shot callback without the event.
    TimerId after(int64_t delayMs, std::function<void()> fn, Owner owner = {});
    void cancel(TimerId id);
    bool isPending(TimerId id) const;
    size_t pendingCount() const;

    // Run loop only: starts a frame (timers registered from now on wait for the next frame).
    void beginFrame(uint64_t frameNumber);
    // Run loop only: fires every timer due at or before nowMs, in order. While firing, setNow
    // is called with each timer's due time so the clock reads the exact moment.
    void fireDue(int64_t nowMs, const std::function<void(int64_t)>& setNow);
    // Due time of the earliest pending timer, or -1.
    int64_t nextDueMs() const;

    void setClock(const Clock* clock) { m_clock = clock; }

private:
    struct Entry {
        TimerId id;
        int64_t delayMs;
        int64_t dueMs;
        int iterations;
        int fired = 0;
        uint64_t createdFrame;
        std::function<void(const TimerEvent&)> fn;
        Owner owner;
    };
    // Cancels the timers whose owner has gone.
    void dropOrphans() const;
    // Key: (due time, insertion sequence).
    // Mutable: the const queries drop the timers whose owner has gone before they answer.
    mutable std::map<std::pair<int64_t, uint64_t>, TimerId> m_queue;
    mutable std::map<TimerId, Entry> m_entries;
    const Clock* m_clock = nullptr;
    TimerId m_nextId = 1;
    uint64_t m_seq = 0;
    uint64_t m_frame = 0;
    int64_t m_lastFireMs = 0;  // frame time of the previous fireDue
};

}  // namespace engine
