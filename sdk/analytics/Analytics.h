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
//   still queued before it returns, unless the writer is stuck on the disk: Shutdown waits at most
//   `wait_` for it, then leaves it behind with one line on stderr (the game's exit never hangs on
//   its analytics), and whatever it still held may be lost.
// - Events logged before Initialize or after Shutdown are dropped.
// - Only a regular file is written: the file is opened without blocking and anything else at its
//   name (a FIFO, a device, a folder) is refused, as the save store refuses it.
// - The file is kept under MaxFileBytes: when the next line would pass it, the file becomes
//   "analytics.jsonl.1" (replacing an older one) and a fresh file starts. So at most twice that is
//   ever on disk.
// - A data folder that cannot be created or a file that cannot be opened or written: one line on
//   stderr, then events are dropped; nothing throws, nothing crashes.
// - Standalone: standard library, nlohmann-json and threads only.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace mirabelto::sdk::analytics {

class Analytics {
  public:
    static constexpr const char* FileName = "analytics.jsonl";
    static constexpr const char* OldFileName = "analytics.jsonl.1";
    static constexpr std::uintmax_t MaxFileBytes = 1u << 20;
    static constexpr std::chrono::milliseconds ShutdownWait{2000};

    Analytics() = default;
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;
    ~Analytics();

    // Starts the writer for `dataFolder_`/analytics.jsonl (created on demand, appended to, rotated
    // at `maxFileBytes_`). False if already initialized; the folder is only touched by the writer
    // thread. When no thread can be started, std::system_error comes through as std::thread throws
    // it, and nothing has changed.
    bool Initialize(const std::filesystem::path& dataFolder_, std::uintmax_t maxFileBytes_ = MaxFileBytes);
    void LogEvent(std::string_view name_, std::string_view parameterName_, int value_);
    // Writes what is queued, closes the file, stops the writer, waiting at most `wait_` for it.
    // Idempotent; Initialize may follow.
    void Shutdown(std::chrono::milliseconds wait_ = ShutdownWait);

    bool Initialized() const;
    // Events accepted by LogEvent this session.
    std::uint64_t EventCount() const;

    // For tests of a disk that hangs: the writer calls this before it writes each batch (from its
    // own thread). Taken by the next Initialize; empty (the default) does nothing.
    static void SetWriteHookForTests(std::function<void()> hook_);

  private:
    struct Event;
    struct Channel;

    static void writerLoop(std::shared_ptr<Channel> channel_, std::filesystem::path file_);
    // The writer's work, until stopped; `out_` is the file it has open, closed by writerLoop.
    static void writeEvents(Channel& channel_, const std::filesystem::path& file_, std::FILE*& out_);

    mutable std::mutex m_mutex;
    std::condition_variable m_stopped;  // Shutdown callers: the writer has finished
    // Shared with the writer thread, so that a writer left behind never touches a destroyed object.
    std::shared_ptr<Channel> m_channel;
    std::thread m_writer;
    std::uint64_t m_seq = 0;
    bool m_running = false;
    bool m_stopping = false;
};

}  // namespace mirabelto::sdk::analytics
