/*
 * Runs posted jobs in order on one worker thread and passes their results back to the thread that
 * calls deliverResults. One mutex guards the job queue, the counters and the waiting results, and
 * it is released while a job or result runs, so either may post more work. Without a worker, jobs
 * run inside post().
 */
#include "background.h"

#include "guard.h"

namespace engine {

BackgroundQueue::BackgroundQueue(bool threaded) : m_threaded(threaded) {
    if (m_threaded) m_worker = std::thread([this] { workerLoop(); });
}

BackgroundQueue::~BackgroundQueue() {
    if (!m_threaded) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_worker.join();
}

void BackgroundQueue::post(std::function<void()> job) {
    if (!m_threaded) {
        runGuarded("background job", job);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
        ++m_posted;
    }
    m_wake.notify_one();
}

void BackgroundQueue::drain() {
    if (!m_threaded) return;
    std::unique_lock<std::mutex> lock(m_mutex);
    // The target is fixed here, so jobs posted later do not prolong the wait. A job must not call
    // this: it counts as posted but cannot finish while it waits.
    const uint64_t target = m_posted;
    m_idle.wait(lock, [&] { return m_finished >= target; });
}

size_t BackgroundQueue::pendingJobs() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<size_t>(m_posted - m_finished);
}

bool BackgroundQueue::busy() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_posted != m_finished || !m_results.empty();
}

void BackgroundQueue::postResult(std::function<void()> fn) {
    // With a worker the first test already decides, so m_holding is read without the lock only in
    // the unthreaded mode.
    if (!m_threaded && !m_holding) {
        runGuarded("background result", fn);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_results.push_back(std::move(fn));
}

void BackgroundQueue::deliverResults() {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_holding || m_results.empty()) return;
        // Swapping the list out lets results run without the lock; what they post in threaded mode
        // waits for the next call.
        ready.swap(m_results);
    }
    for (auto& fn : ready) runGuarded("background result", fn);
}

void BackgroundQueue::holdResults(bool hold) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holding = hold;
}

void BackgroundQueue::workerLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty()) return;  // stopping, and every job has run
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        runGuarded("background job", job);
        job = nullptr;  // what the job holds is released before it counts as finished
        lock.lock();
        ++m_finished;
        m_idle.notify_all();
    }
}

}  // namespace engine
