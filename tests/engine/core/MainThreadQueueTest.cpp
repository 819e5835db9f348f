#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"

using namespace mirabelto;

TEST(MainThreadQueue, ReservedWorkRunsOnTheFirstFrameAtOrAfterItsDueTimeWhateverTheWorkerTook) {
    // The worker fills late (after the due frame has begun) and early; both run on the same frame.
    for (int delayMs : {0, 30}) {
        Engine engine;
        std::vector<long> ranOn;
        MainThreadQueue& q = engine.mainThread();
        const auto slot = q.Reserve(0.1);  // frame 6 at 1/60 s is the first at or after 0.1 s
        std::thread worker([&, slot] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            q.Fill(slot, [&] { ranOn.push_back(Engine::Get().FrameCount()); });
        });
        for (int i = 0; i < 10; ++i) engine.Frame(1.0f / 60.0f);
        worker.join();
        EXPECT_EQ(ranOn, (std::vector<long>{6})) << "worker delay " << delayMs << " ms";
        EXPECT_EQ(q.Pending(), 0u);
    }
}

TEST(MainThreadQueue, OrderIsPostedThenByDueTimeThenByReservationAndCancelledSlotsNeverRun) {
    MainThreadQueue q;
    std::vector<std::string> log;
    const auto late = q.Reserve(2.0);
    const auto early = q.Reserve(1.0);
    const auto sameAsEarly = q.Reserve(1.0);
    const auto cancelled = q.Reserve(0.5);
    q.Fill(late, [&] { log.push_back("late"); });
    q.Fill(sameAsEarly, [&] { log.push_back("sameAsEarly"); });
    q.Fill(early, [&] { log.push_back("early"); });
    q.Cancel(cancelled);
    q.Fill(cancelled, [&] { log.push_back("cancelled"); });  // too late: does nothing
    q.Post([&] {
        log.push_back("posted");
        q.Post([&] { log.push_back("posted by work"); });
    });
    q.Drain(0.9);
    EXPECT_EQ(log, (std::vector<std::string>{"posted"}));
    q.Drain(3.0);
    EXPECT_EQ(log, (std::vector<std::string>{"posted", "posted by work", "early", "sameAsEarly", "late"}));
    EXPECT_EQ(q.Pending(), 0u);
}

TEST(MainThreadQueue, ManyThreadsPostingAndFillingLoseNothing) {
    MainThreadQueue q;
    constexpr int Threads = 8, Each = 500;
    std::vector<MainThreadQueue::Slot> slots;
    for (int i = 0; i < Threads * Each; ++i) slots.push_back(q.Reserve(1.0));
    std::atomic<int> ran{0};
    int ranOnMain = 0;  // only the main thread touches it, so no atomic needed
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < Each; ++i) {
                q.Fill(slots[std::size_t(t * Each + i)], [&] { ++ranOnMain; });
                q.Post([&] { ran.fetch_add(1); });
            }
        });
    // Drains racing the posters: posted work may land in any of them.
    for (int i = 0; i < 50; ++i) q.Drain(0.0);
    for (auto& w : workers) w.join();
    q.Drain(1.0);
    EXPECT_EQ(ran.load(), Threads * Each);
    EXPECT_EQ(ranOnMain, Threads * Each);
    EXPECT_EQ(q.Pending(), 0u);
}

// A worker that ran out of memory hands its exception over: the next drain throws it on the main
// thread, even one waiting for a slot that worker will now never fill (it used to wait for ever or
// abort on the worker's thread); of several handed over before a drain, the first.
TEST(MainThreadQueue, AWorkersExceptionIsThrownByTheNextDrainEvenAWaitingOne) {
    MainThreadQueue q;
    std::vector<std::string> log;
    q.Post([&] { log.push_back("posted"); });
    const auto slot = q.Reserve(0.0);
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the drain is waiting by then
        q.Throw(std::make_exception_ptr(std::bad_alloc()));
    });
    EXPECT_THROW(q.Drain(0.0), std::bad_alloc);
    worker.join();
    EXPECT_TRUE(log.empty()) << "nothing runs in the drain that throws";
    q.Throw(std::make_exception_ptr(std::runtime_error("first")));
    q.Throw(std::make_exception_ptr(std::bad_alloc()));
    EXPECT_THROW(q.Drain(0.0), std::runtime_error);
    q.Fill(slot, [&] { log.push_back("filled"); });
    q.Drain(0.0);  // each thrown once: the queue works on
    EXPECT_EQ(log, (std::vector<std::string>{"posted", "filled"}));
}
