/*
 * Collects work under one mutex and runs it in Drain, on the draining thread. Reserve leaves an
 * unfilled entry that Fill completes or Cancel removes; both, like Throw and Clear, signal
 * m_filled so that a waiting Drain checks again. Slot 0 marks posted work, which is why m_next
 * starts at 1.
 */
#include "engine/core/MainThreadQueue.h"

#include <algorithm>
#include <utility>

namespace mirabelto {

void MainThreadQueue::Post(std::function<void()> work_) {
    std::lock_guard lock(m_mutex);
    // Posted work is due at once and runs before reserved work of the same drain.
    m_entries.push_back({0.0, m_next++, 0, true, std::move(work_)});
}

MainThreadQueue::Slot MainThreadQueue::Reserve(double due_) {
    std::lock_guard lock(m_mutex);
    const std::uint64_t id = m_next++;
    m_entries.push_back({due_, id, id, false, {}});
    return id;
}

void MainThreadQueue::Fill(Slot slot_, std::function<void()> work_) {
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](const Entry& e_) { return e_.slot == slot_; });
        if (it == m_entries.end()) return;
        it->work = std::move(work_);
        it->filled = true;
    }
    m_filled.notify_all();
}

void MainThreadQueue::Throw(std::exception_ptr error_) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_error) m_error = std::move(error_);
    }
    m_filled.notify_all();
}

void MainThreadQueue::Cancel(Slot slot_) {
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_entries, [&](const Entry& e_) { return e_.slot == slot_; });
    }
    m_filled.notify_all();
}

void MainThreadQueue::Drain(double now_) {
    std::vector<Entry> due;
    {
        std::unique_lock lock(m_mutex);
        // The small tolerance lets work due at 0.3 run when rounding leaves now_ just below it.
        const auto isDue = [&](const Entry& e_) { return e_.slot == 0 || e_.due <= now_ + 1e-9; };
        // Reserved work that is due waits for its worker; a worker that never fills would hang the
        // game, so the stand-ins always fill or cancel what they reserve.
        m_filled.wait(lock, [&] {
            return m_error || std::none_of(m_entries.begin(), m_entries.end(),
                                           [&](const Entry& e_) { return isDue(e_) && !e_.filled; });
        });
        // Emptying m_error keeps later drains from throwing it again; the entries stay queued.
        if (m_error) std::rethrow_exception(std::exchange(m_error, nullptr));
        auto split = std::stable_partition(m_entries.begin(), m_entries.end(),
                                           [&](const Entry& e_) { return !isDue(e_); });
        // Due entries leave the queue under the lock but run after it is released, so work may
        // call Post or Reserve without deadlock; what it adds waits for the next drain.
        due.assign(std::make_move_iterator(split), std::make_move_iterator(m_entries.end()));
        m_entries.erase(split, m_entries.end());
    }
    std::stable_sort(due.begin(), due.end(), [](const Entry& a_, const Entry& b_) {
        // Posted work sorts ahead of reserved work. With P posted, A due at 0.9 and B at 0.5, a
        // drain at 1.0 runs P, B, A.
        const double da = a_.slot == 0 ? -1e300 : a_.due;
        const double db = b_.slot == 0 ? -1e300 : b_.due;
        return da != db ? da < db : a_.order < b_.order;
    });
    for (Entry& e : due)
        if (e.work) e.work();
}

std::size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

void MainThreadQueue::Clear() {
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }
    m_filled.notify_all();
}

}  // namespace mirabelto
