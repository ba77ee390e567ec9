// Background jobs: one at a time in posting order, off the game thread; their results come
// back on the game thread only when the engine delivers them.
#include "engine/background.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/test_engine.h"

namespace {

TEST(BackgroundQueue, JobsRunInPostingOrderOffTheCallingThreadAndDrainWaitsForThem) {
    engine::BackgroundQueue q(true);
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    std::vector<int> order;  // written by the worker only; read after drain()
    std::thread::id workerId;
    q.post([&, open] {
        workerId = std::this_thread::get_id();
        open.wait();
        order.push_back(0);
    });
    for (int i = 1; i < 50; ++i) q.post([&, i] { order.push_back(i); });
    q.post([] { throw std::runtime_error("a failing job"); });
    q.post([&] { order.push_back(50); });
    EXPECT_GE(q.pendingJobs(), 50u);  // the first job holds every later one back
    gate.set_value();
    q.drain();
    EXPECT_EQ(q.pendingJobs(), 0u);
    ASSERT_EQ(order.size(), 51u);
    for (int i = 0; i <= 50; ++i) EXPECT_EQ(order[i], i);
    EXPECT_NE(workerId, std::this_thread::get_id());
}

TEST(BackgroundQueue, ResultsRunOnTheGameThreadWhenDelivered) {
    engine::TestEngineOptions o;
    o.backgroundThread = true;
    engine::TestEngine te(o);
    engine::Engine& e = te.engine();
    std::vector<std::thread::id> ranOn;
    e.background().post([&e, &ranOn] {
        e.background().postResult([&ranOn] { ranOn.push_back(std::this_thread::get_id()); });
        e.background().postResult([] { throw std::runtime_error("a failing result"); });
        e.background().postResult([&ranOn] { ranOn.push_back(std::this_thread::get_id()); });
    });
    e.background().drain();
    EXPECT_TRUE(ranOn.empty()) << "results wait for the game thread";
    te.advance(0);
    ASSERT_EQ(ranOn.size(), 2u);
    EXPECT_EQ(ranOn[0], std::this_thread::get_id());
    EXPECT_EQ(ranOn[1], std::this_thread::get_id());

    // finishBackgroundWork waits for the jobs and runs what they sent back.
    bool delivered = false;
    e.background().post([&] { e.background().postResult([&] { delivered = true; }); });
    e.finishBackgroundWork();
    EXPECT_TRUE(delivered);
}

TEST(BackgroundQueue, WithoutAThreadJobsAndResultsRunAtOnce) {
    engine::BackgroundQueue q(false);
    std::vector<std::string> seen;
    q.post([&] {
        seen.push_back("job");
        q.postResult([&] { seen.push_back("result"); });
        seen.push_back("job end");
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"job", "result", "job end"}));
}

TEST(BackgroundQueue, EndingTheQueueRunsEveryJobPostedBefore) {
    std::atomic<int> ran{0};
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    auto q = std::make_unique<engine::BackgroundQueue>(true);
    q->post([open, &ran] {
        open.wait();
        ++ran;
    });
    for (int i = 0; i < 200; ++i) q->post([&ran] { ++ran; });
    std::atomic<bool> ending{false};
    std::thread ender([&] {
        ending = true;
        q.reset();  // blocks until the worker has run everything
    });
    while (!ending) std::this_thread::yield();
    gate.set_value();
    ender.join();
    EXPECT_EQ(ran.load(), 201);
}

}  // namespace
