// Work handed to the frame loop from any thread. The engine drains the queue once a frame, first
// thing, so everything posted here runs on the main thread between frames' other stages.
//
// Two kinds of work:
//  - Post(work): runs at the next drain. Which frame that is depends on when the poster got there,
//    so use it only for work whose timing does not show (a log line, a status kept for later).
//  - Reserve(due) on the main thread, then Fill(slot, work) from any thread: the work runs on the
//    first drain at or after game time `due`, whenever the other thread computed it. If a due slot
//    is still empty at that drain, the drain waits for it (a short wait: the worker was told what
//    to compute). That keeps a seeded headless run's trace the same every time although an SDK
//    stand-in computes its answers on a worker thread. A slot that is Cancel()led never runs.
//
// Due work runs in order of due time, then of posting; work posted by work runs at the next drain.
// A worker that cannot go on (it ran out of memory) hands its exception over instead (Throw): the
// next drain throws it on the main thread, which ends the run as if the main thread had failed,
// and a drain waiting for a slot stops waiting.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace mirabelto {

class MainThreadQueue {
  public:
    using Slot = std::uint64_t;

    // Any thread.
    void Post(std::function<void()> work_);
    // Main thread: a place for work that must run at game time `due_` (seconds of the engine clock).
    Slot Reserve(double due_);
    // Any thread: the work of a reserved slot. Filling an unknown or cancelled slot does nothing.
    void Fill(Slot slot_, std::function<void()> work_);
    // Any thread: the next drain throws `error_` (the first one handed over, if several are).
    // Allocates nothing, so a worker that has just run out of memory can still call it.
    void Throw(std::exception_ptr error_);
    // Any thread: the slot's work will not run (a released ad, say); waiting drains skip it.
    void Cancel(Slot slot_);

    // Main thread: runs what is due at `now_`.
    void Drain(double now_);
    // Entries not yet run (reserved, filled or posted).
    std::size_t Pending() const;
    // Drops everything (engine teardown).
    void Clear();

  private:
    struct Entry {
        double due = 0;
        std::uint64_t order = 0;
        Slot slot = 0;  // 0: posted work
        bool filled = false;
        std::function<void()> work;
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_filled;
    std::vector<Entry> m_entries;
    std::exception_ptr m_error;  // handed over by Throw, not yet thrown
    std::uint64_t m_next = 1;
};

}  // namespace mirabelto
