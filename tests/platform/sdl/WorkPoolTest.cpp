#include "platform/sdl/WorkPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>

namespace mirabelto {
namespace {

// Every result comes back exactly once and right, whether a thread did it first, was doing it, or
// nobody had begun it; with no threads the taker does each itself; a pool dropped with work still
// queued or in hand stops without it.
TEST(WorkPool, EveryResultIsHadOnceWhoeverDoesIt) {
    for (int threads : {0, 1, 3}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::mutex m;
        std::multiset<std::string> done;
        std::set<std::thread::id> doers;
        WorkPool<std::string> pool(
            [&](const std::string& name_) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                std::lock_guard lock(m);
                done.insert(name_);
                doers.insert(std::this_thread::get_id());
                return name_ + "!";
            },
            threads);
        EXPECT_EQ(pool.ThreadCount(), std::size_t(threads));
        for (int i = 0; i < 40; ++i) pool.Put("p" + std::to_string(i));
        pool.Put("p3");  // asked for twice: done once
        // A thread has begun (bounded: a busy machine may start it late).
        for (int w = 0; threads > 0 && w < 5000; ++w) {
            {
                std::lock_guard lock(m);
                if (!done.empty()) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Backwards: the last ones are still queued when asked for and done by this thread.
        for (int i = 39; i >= 0; --i)
            EXPECT_EQ(pool.Take("p" + std::to_string(i)), "p" + std::to_string(i) + "!");
        EXPECT_EQ(pool.Take("never put"), "never put!");
        std::lock_guard lock(m);
        EXPECT_EQ(done.size(), 41u);
        EXPECT_EQ(done.count("p3"), 1u);
        if (threads == 0) {
            EXPECT_EQ(doers, std::set<std::thread::id>{std::this_thread::get_id()});
        } else {
            EXPECT_GT(doers.size(), 1u) << "the threads took part";
        }
    }
    std::atomic<int> ran{0};
    {
        WorkPool<int> pool(
            [&](const std::string&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return ++ran;
            },
            2);
        for (int i = 0; i < 200; ++i) pool.Put(std::to_string(i));
    }
    EXPECT_LT(ran.load(), 200) << "queued work is dropped, not done, when the pool goes";
}

// Forgetting drops a job whatever its stage: queued, it never runs; done, its result goes; in hand,
// its result goes when it ends. A name forgotten and asked for again is done again, once; one
// asked for again while still in hand keeps its result.
TEST(WorkPool, AForgottenJobLeavesNothingBehind) {
    std::mutex m;
    std::condition_variable changed;
    bool release = false;
    std::multiset<std::string> ran;
    WorkPool<std::string> pool(
        [&](const std::string& name_) {
            std::unique_lock lock(m);
            ran.insert(name_);
            changed.notify_all();
            // "slow" and "kept" stay in hand until released.
            if (name_ == "slow" || name_ == "kept") changed.wait(lock, [&] { return release; });
            return name_ + "!";
        },
        2);
    auto waitRan = [&](const std::string& name_) {
        std::unique_lock lock(m);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return ran.count(name_) > 0; });
    };
    pool.Put("slow");
    pool.Put("kept");
    ASSERT_TRUE(waitRan("slow") && waitRan("kept")) << "both threads have a job in hand";
    pool.Put("queued");  // no thread free: it waits its turn
    pool.Forget("queued");
    pool.Forget("slow");
    pool.Forget("kept");
    pool.Put("kept");  // asked for again while in hand
    pool.Put("done");
    {
        std::lock_guard lock(m);
        release = true;
    }
    changed.notify_all();
    ASSERT_TRUE(waitRan("done"));
    EXPECT_EQ(pool.Take("done"), "done!");
    pool.Put("again");
    ASSERT_TRUE(waitRan("again"));
    // Done by now or in hand; either way forgetting it means the next Take does it anew.
    for (int w = 0; w < 2000; ++w) {
        {
            std::lock_guard lock(m);
            if (ran.count("again")) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    pool.Forget("again");
    EXPECT_EQ(pool.Take("again"), "again!");
    EXPECT_EQ(pool.Take("kept"), "kept!");
    EXPECT_EQ(pool.Take("slow"), "slow!") << "forgotten in hand: the taker does it again";
    std::lock_guard lock(m);
    EXPECT_EQ(ran.count("queued"), 0u) << "a forgotten queued job never runs";
    EXPECT_EQ(ran.count("kept"), 1u) << "asked for again in hand: its result was kept";
    EXPECT_EQ(ran.count("slow"), 2u);
    EXPECT_EQ(ran.count("again"), 2u);
}

// A job that runs out of memory on a pool's thread would end the program there; its exception is
// kept and thrown in whoever takes the result, and the thread goes on with the next job.
TEST(WorkPool, AJobsExceptionIsThrownInTheTaker) {
    std::mutex m;
    std::set<std::string> doneOnPool;
    const std::thread::id taker = std::this_thread::get_id();
    WorkPool<std::string> pool(
        [&](const std::string& name_) {
            {
                std::lock_guard lock(m);
                if (std::this_thread::get_id() != taker) doneOnPool.insert(name_);
            }
            if (name_ == "bad") throw std::bad_alloc();
            return name_ + "!";
        },
        1);
    ASSERT_EQ(pool.ThreadCount(), 1u);
    pool.Put("bad");
    pool.Put("good");
    for (int w = 0; w < 5000; ++w) {
        {
            std::lock_guard lock(m);
            if (doneOnPool.size() == 2) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    {
        std::lock_guard lock(m);
        ASSERT_EQ(doneOnPool, (std::set<std::string>{"bad", "good"})) << "both done on the pool's thread";
    }
    EXPECT_THROW(pool.Take("bad"), std::bad_alloc);
    EXPECT_EQ(pool.Take("good"), "good!");
    EXPECT_THROW(pool.Take("bad"), std::bad_alloc) << "taken again: done anew, by the taker";
}

}  // namespace
}  // namespace mirabelto
