#pragma once
// Work the game thread hands off so it never waits for the disk.
//
// Jobs run one at a time, in the order they were posted, on one worker thread; a job never
// overlaps another, so a later job sees everything an earlier one did. Jobs must not touch
// the display tree or any game object: what they have to tell the game they send back with
// postResult(), and the engine runs those results on the game thread at the start of its next
// frame (or in Engine::finishBackgroundWork()).
//
// Without a worker thread (the test engine's default) post() runs the job at once and
// postResult() runs the result at once, so tests see every effect when the call returns.
//
// Thread safety: post(), drain(), deliverResults() are for the game thread; postResult() may be
// called from a job.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace engine {

class BackgroundQueue {
public:
    explicit BackgroundQueue(bool threaded);
    // Runs every job posted so far, then stops the worker.
    ~BackgroundQueue();
    BackgroundQueue(const BackgroundQueue&) = delete;
    BackgroundQueue& operator=(const BackgroundQueue&) = delete;

    bool threaded() const { return m_threaded; }

    // Queues a job behind every job posted before it. A job that throws is reported on
    // standard error and ends alone.
    void post(std::function<void()> job);
    // Blocks until every job posted so far has run.
    void drain();
    // Jobs posted and not yet finished.
    size_t pendingJobs() const;
    // Jobs not finished, or results not yet delivered.
    bool busy() const;

    // From a job: fn runs later on the game thread.
    void postResult(std::function<void()> fn);
    // Game thread: runs the results that have arrived, in arrival order, each guarded.
    void deliverResults();

    // Work that makes something for the game thread: work() runs as a job, then apply() gets
    // its result on the game thread. apply always runs exactly once: with nothing when work
    // threw (reported like any job), so a caller waiting on it is never left hanging. Content
    // loads use this to decode and build a list off the game thread and swap it in at once.
    template <class T>
    void compute(std::function<T()> work, std::function<void(std::optional<T>)> apply);

    // Tests: while held, results wait (deliverResults runs none) until released, so a test
    // can let the virtual clock pass between a job's end and its result.
    void holdResults(bool hold);

private:
    void workerLoop();

    const bool m_threaded;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;  // a job arrived or the queue is stopping
    std::condition_variable m_idle;  // a job finished
    std::deque<std::function<void()>> m_jobs;
    uint64_t m_posted = 0, m_finished = 0;
    bool m_stopping = false;
    std::vector<std::function<void()>> m_results;
    bool m_holding = false;
    std::thread m_worker;
};

template <class T>
void BackgroundQueue::compute(std::function<T()> work, std::function<void(std::optional<T>)> apply) {
    // The result travels in a shared slot, as jobs and results must be copyable functions.
    auto slot = std::make_shared<std::optional<T>>();
    post([this, work = std::move(work), apply = std::move(apply), slot]() mutable {
        struct Deliver {
            BackgroundQueue& queue;
            std::function<void(std::optional<T>)> apply;
            std::shared_ptr<std::optional<T>> slot;
            // Runs whether work returned or threw.
            ~Deliver() {
                queue.postResult([apply = std::move(apply), slot = std::move(slot)] { apply(std::move(*slot)); });
            }
        } deliver{*this, std::move(apply), slot};
        slot->emplace(work());
    });
}

}  // namespace engine
