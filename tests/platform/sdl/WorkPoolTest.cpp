#include "platform/sdl/WorkPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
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

}  // namespace
}  // namespace mirabelto
