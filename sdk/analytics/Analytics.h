// The analytics stand-in: events are appended, one JSON object a line, to "analytics.jsonl" in the
// data folder:
//   {"name":"RoundEnd","param":"score","value":42,"seq":1}
// `seq` counts this session's events from 1, in the order LogEvent was called (across threads, the
// order in which the calls took the queue's lock).
//
// Contract:
// - Thread-safe: every member may be called from any thread.
// - LogEvent never touches the disk: it queues the event and a writer thread appends it. The
//   writer flushes the file after each batch, and Shutdown() (or the destructor) writes everything
//   still queued before it returns.
// - Events logged before Initialize or after Shutdown are dropped.
// - A data folder that cannot be created or a file that cannot be opened or written: one line on
//   stderr, then events are dropped; nothing throws, nothing crashes.
// - Standalone: standard library, nlohmann-json and threads only.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace mirabelto::sdk::analytics {

class Analytics {
  public:
    static constexpr const char* FileName = "analytics.jsonl";

    Analytics() = default;
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;
    ~Analytics();

    // Starts the writer for `dataFolder_`/analytics.jsonl (created on demand, appended to).
    // False if already initialized; the folder is only touched by the writer thread.
    bool Initialize(const std::filesystem::path& dataFolder_);
    void LogEvent(std::string_view name_, std::string_view parameterName_, int value_);
    // Writes what is queued, closes the file, stops the writer. Idempotent; Initialize may follow.
    void Shutdown();

    bool Initialized() const;
    // Events accepted by LogEvent this session.
    std::uint64_t EventCount() const;

  private:
    struct Event {
        std::string name;
        std::string param;
        int value = 0;
        std::uint64_t seq = 0;
    };

    void writerLoop(std::filesystem::path file_);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;     // the writer: events queued or stop asked
    std::condition_variable m_stopped;  // Shutdown callers: the writer has finished
    std::deque<Event> m_queue;
    std::thread m_writer;
    std::uint64_t m_seq = 0;
    bool m_running = false;
    bool m_stopping = false;
};

}  // namespace mirabelto::sdk::analytics
