// Work done ahead by a few threads, asked for by name: jobs start in the order they were put, and
// whoever needs a result first gets it at once if it is done, waits for it if a thread has it in
// hand, or does it itself if no thread has begun it yet. What nobody took is dropped with the pool,
// or sooner when forgotten. A job that throws on a pool's thread (out of memory) throws again in
// whoever takes its result.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace mirabelto {

template <class Result>
class WorkPool {
  public:
    using Job = std::function<Result(const std::string&)>;

    // `job_` runs on the pool's threads and on callers of Take, so it must be safe to run on any
    // thread and for several names at once. With no thread to be had (`threads_` 0, or none could
    // be started) every Take does its job itself.
    WorkPool(Job job_, int threads_) : m_job(std::move(job_)) {
        for (int i = 0; i < threads_; ++i) {
            try {
                m_threads.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break;  // fewer threads, or none: the work is then done when it is asked for
            }
        }
    }
    ~WorkPool() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread& t : m_threads) t.join();
    }
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    std::size_t ThreadCount() const { return m_threads.size(); }

    // Queues the job for `name_`, unless it is queued or done already.
    void Put(const std::string& name_) {
        if (m_threads.empty()) return;
        {
            std::lock_guard lock(m_mutex);
            const auto [it, added] = m_state.emplace(name_, Entry{});
            if (!added) {
                it->second.forgotten = false;  // forgotten in hand: its result is kept after all
                return;
            }
            m_queue.push_back(name_);
        }
        m_changed.notify_one();
    }

    // The result for `name_`, which leaves the pool.
    Result Take(const std::string& name_) {
        std::unique_lock lock(m_mutex);
        auto it = m_state.find(name_);
        if (it != m_state.end() && it->second.stage == Stage::Queued) {
            // Nobody has begun it: this thread does it now rather than wait its turn.
            m_queue.erase(std::find(m_queue.begin(), m_queue.end(), name_));
            m_state.erase(it);
            it = m_state.end();
        }
        if (it == m_state.end()) {
            lock.unlock();
            return m_job(name_);
        }
        // Looked up anew: the table may have grown while this thread waited. A job forgotten while
        // in hand leaves no result: this thread does it again.
        m_changed.wait(lock, [&] {
            auto e = m_state.find(name_);
            return e == m_state.end() || e->second.stage == Stage::Done;
        });
        it = m_state.find(name_);
        if (it == m_state.end()) {
            lock.unlock();
            return m_job(name_);
        }
        Result r = std::move(it->second.result);
        const std::exception_ptr error = it->second.error;
        m_state.erase(it);
        if (error) std::rethrow_exception(error);
        return r;
    }

    // Drops the job for `name_`: not begun, it never runs; done, its result goes; in hand, its
    // result goes when it ends. A later Put queues it anew.
    void Forget(const std::string& name_) {
        std::lock_guard lock(m_mutex);
        auto it = m_state.find(name_);
        if (it == m_state.end()) return;
        if (it->second.stage == Stage::Running) {
            it->second.forgotten = true;
            return;
        }
        if (it->second.stage == Stage::Queued)
            m_queue.erase(std::find(m_queue.begin(), m_queue.end(), name_));
        m_state.erase(it);
    }

  private:
    enum class Stage { Queued, Running, Done };
    struct Entry {
        Stage stage = Stage::Queued;
        Result result{};
        std::exception_ptr error;  // what the job threw instead of giving a result
        bool forgotten = false;    // in hand when forgotten: dropped when done
    };

    void work() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] { return m_stop || !m_queue.empty(); });
            if (m_stop) return;
            const std::string name = std::move(m_queue.front());
            m_queue.pop_front();
            m_state[name].stage = Stage::Running;
            lock.unlock();
            Result r{};
            std::exception_ptr error;
            try {
                r = m_job(name);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            auto it = m_state.find(name);
            if (it->second.forgotten) {
                m_state.erase(it);
            } else {
                it->second.result = std::move(r);
                it->second.error = error;
                it->second.stage = Stage::Done;
            }
            m_changed.notify_all();
        }
    }

    Job m_job;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_queue;
    std::unordered_map<std::string, Entry> m_state;  // queued, running or done, until taken
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

}  // namespace mirabelto
