#include "sdk/analytics/Analytics.h"

#include <cstdio>
#include <cstring>
#include <system_error>

#include <nlohmann/json.hpp>

namespace mirabelto::sdk::analytics {
namespace fs = std::filesystem;

Analytics::~Analytics() {
    Shutdown();
}

bool Analytics::Initialize(const fs::path& dataFolder_) {
    std::lock_guard lock(m_mutex);
    if (m_running) return false;
    m_running = true;
    m_stopping = false;
    m_seq = 0;
    m_queue.clear();
    m_writer = std::thread(&Analytics::writerLoop, this, dataFolder_ / FileName);
    return true;
}

void Analytics::LogEvent(std::string_view name_, std::string_view parameterName_, int value_) {
    Event e{std::string(name_), std::string(parameterName_), value_, 0};
    {
        std::lock_guard lock(m_mutex);
        if (!m_running || m_stopping) return;
        e.seq = ++m_seq;
        m_queue.push_back(std::move(e));
    }
    m_wake.notify_one();
}

void Analytics::Shutdown() {
    std::thread writer;
    {
        std::unique_lock lock(m_mutex);
        if (!m_running) return;
        if (m_stopping) {
            // Another thread is already stopping the writer; returning early would break the
            // promise that everything logged before Shutdown is on disk when it returns.
            m_stopped.wait(lock, [&] { return !m_running; });
            return;
        }
        m_stopping = true;
        writer = std::move(m_writer);
    }
    m_wake.notify_one();
    if (writer.joinable()) writer.join();
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
        m_stopping = false;
    }
    m_stopped.notify_all();
}

bool Analytics::Initialized() const {
    std::lock_guard lock(m_mutex);
    return m_running && !m_stopping;
}

std::uint64_t Analytics::EventCount() const {
    std::lock_guard lock(m_mutex);
    return m_seq;
}

void Analytics::writerLoop(fs::path file_) {
    std::FILE* out = nullptr;
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    if (ec)
        std::fprintf(stderr, "analytics: cannot create %s (%s); events are dropped\n",
                     file_.parent_path().c_str(), ec.message().c_str());
    else if (!(out = std::fopen(file_.c_str(), "ae")))
        std::fprintf(stderr, "analytics: cannot open %s (%s); events are dropped\n", file_.c_str(),
                     std::strerror(errno));
    bool writeFailed = false;

    std::deque<Event> batch;
    for (;;) {
        bool stop = false;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            batch.swap(m_queue);
            stop = m_stopping;
        }
        // Formatting and writing happen outside the lock so LogEvent callers never wait on the disk.
        if (out && !batch.empty()) {
            std::string text;
            for (const Event& e : batch) {
                nlohmann::ordered_json line = {
                    {"name", e.name}, {"param", e.param}, {"value", e.value}, {"seq", e.seq}};
                text += line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                text += '\n';
            }
            const bool ok =
                std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
            if (!ok && !writeFailed) {
                writeFailed = true;
                std::fprintf(stderr, "analytics: cannot write %s (%s); events are dropped\n", file_.c_str(),
                             std::strerror(errno));
            }
        }
        batch.clear();
        // The queue was emptied under the same lock that saw m_stopping, so nothing is left behind.
        if (stop) break;
    }
    if (out) std::fclose(out);
}

}  // namespace mirabelto::sdk::analytics
