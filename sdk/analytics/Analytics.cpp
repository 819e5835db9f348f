#include "sdk/analytics/Analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <new>
#include <system_error>

#include <nlohmann/json.hpp>

namespace mirabelto::sdk::analytics {
namespace fs = std::filesystem;

namespace {

std::mutex g_hookMutex;
std::function<void()> g_writeHook;

// Opens `file_` for appending only if it is a regular file; nullptr (with `why_`) otherwise. Without
// O_NONBLOCK a FIFO nobody reads would hold the writer in open() for ever, and the exit with it.
std::FILE* openRegular(const fs::path& file_, std::uintmax_t& size_, std::string& why_) {
    const int fd =
        ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) return why_ = std::strerror(errno), nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why_ = "not a regular file";
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* out = ::fdopen(fd, "a");
    if (!out) {
        why_ = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    size_ = std::uintmax_t(st.st_size);
    return out;
}

}  // namespace

struct Analytics::Event {
    std::string name;
    std::string param;
    int value = 0;
    std::uint64_t seq = 0;
};

struct Analytics::Channel {
    std::mutex mutex;
    std::condition_variable wake;      // the writer: events queued or stop asked
    std::condition_variable finished;  // Shutdown: the writer is done
    std::deque<Event> queue;
    bool stopping = false;
    bool done = false;
    std::uintmax_t maxBytes = MaxFileBytes;
    std::function<void()> writeHook;
};

Analytics::~Analytics() {
    Shutdown();
}

void Analytics::SetWriteHookForTests(std::function<void()> hook_) {
    std::lock_guard lock(g_hookMutex);
    g_writeHook = std::move(hook_);
}

bool Analytics::Initialize(const fs::path& dataFolder_, std::uintmax_t maxFileBytes_) {
    std::lock_guard lock(m_mutex);
    if (m_running) return false;
    auto channel = std::make_shared<Channel>();
    channel->maxBytes = maxFileBytes_;
    {
        std::lock_guard hookLock(g_hookMutex);
        channel->writeHook = g_writeHook;
    }
    m_writer = std::thread(&Analytics::writerLoop, channel, dataFolder_ / FileName);
    m_channel = std::move(channel);
    m_running = true;
    m_stopping = false;
    m_seq = 0;
    return true;
}

void Analytics::LogEvent(std::string_view name_, std::string_view parameterName_, int value_) {
    Event e{std::string(name_), std::string(parameterName_), value_, 0};
    std::shared_ptr<Channel> channel;
    {
        std::lock_guard lock(m_mutex);
        if (!m_running || m_stopping) return;
        e.seq = ++m_seq;
        channel = m_channel;
        // Queued under both locks, so that seq order is queue order.
        std::lock_guard queueLock(channel->mutex);
        channel->queue.push_back(std::move(e));
    }
    channel->wake.notify_one();
}

void Analytics::Shutdown(std::chrono::milliseconds wait_) {
    std::thread writer;
    std::shared_ptr<Channel> channel;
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
        channel = m_channel;
    }
    bool finished = false;
    {
        std::unique_lock lock(channel->mutex);
        channel->stopping = true;
        channel->wake.notify_one();
        finished = channel->finished.wait_for(lock, wait_, [&] { return channel->done; });
    }
    if (finished) {
        if (writer.joinable()) writer.join();
    } else {
        // A disk that hangs (a stuck network mount) must not hang the game's exit with it. The
        // writer keeps only its channel, which it owns with us, so leaving it is safe.
        std::fprintf(stderr,
                     "analytics: the writer did not finish within %lld ms; leaving it behind, and the "
                     "events it still holds may be lost\n",
                     static_cast<long long>(wait_.count()));
        if (writer.joinable()) writer.detach();
    }
    {
        std::lock_guard lock(m_mutex);
        m_channel.reset();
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

void Analytics::writerLoop(std::shared_ptr<Channel> channel_, fs::path file_) {
    std::FILE* out = nullptr;
    // Short of memory (a tight ulimit) the writer drops the events from then on instead of ending
    // the program: an exception leaving a thread's function aborts it. Out of memory it says
    // nothing itself (the game, if it cannot go on either, says so in its one line); any other
    // failure it names once.
    try {
        writeEvents(*channel_, file_, out);
    } catch (const std::exception& e) {
        if (!dynamic_cast<const std::bad_alloc*>(&e))
            std::fprintf(stderr, "analytics: the writer stopped (%s); events are dropped\n", e.what());
        for (;;) {
            std::unique_lock lock(channel_->mutex);
            channel_->wake.wait(lock, [&] { return channel_->stopping || !channel_->queue.empty(); });
            channel_->queue.clear();
            if (channel_->stopping) break;
        }
    }
    if (out) std::fclose(out);
    std::lock_guard lock(channel_->mutex);
    channel_->done = true;
    channel_->finished.notify_all();
}

void Analytics::writeEvents(Channel& channel_, const fs::path& file_, std::FILE*& out) {
    std::uintmax_t size = 0;
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    std::string why;
    if (ec)
        std::fprintf(stderr, "analytics: cannot create %s (%s); events are dropped\n",
                     file_.parent_path().c_str(), ec.message().c_str());
    else if (!(out = openRegular(file_, size, why)))
        std::fprintf(stderr, "analytics: cannot open %s (%s); events are dropped\n", file_.c_str(),
                     why.c_str());
    bool writeFailed = false;
    auto failed = [&](const std::string& what_) {
        if (writeFailed) return;
        writeFailed = true;
        std::fprintf(stderr, "analytics: cannot %s %s (%s); events are dropped\n", what_.c_str(),
                     file_.c_str(), std::strerror(errno));
    };
    auto write = [&](const std::string& text_) {
        if (!out || text_.empty()) return;
        if (std::fwrite(text_.data(), 1, text_.size(), out) != text_.size() || std::fflush(out) != 0)
            failed("write");
        size += text_.size();
    };
    // A player who plays for years must not find a file of gigabytes: the current file moves to
    // the old name, replacing the older one, and a fresh file starts.
    auto rotate = [&] {
        std::fclose(out);
        out = nullptr;
        fs::path old = file_;
        old.replace_filename(OldFileName);
        if (::rename(file_.c_str(), old.c_str()) != 0) return failed("rotate");
        out = openRegular(file_, size, why);
        if (!out) failed("reopen");
    };

    std::deque<Event> batch;
    for (;;) {
        bool stop = false;
        {
            std::unique_lock lock(channel_.mutex);
            channel_.wake.wait(lock, [&] { return channel_.stopping || !channel_.queue.empty(); });
            batch.swap(channel_.queue);
            stop = channel_.stopping;
        }
        // Formatting and writing happen outside the lock so LogEvent callers never wait on the disk.
        if (out && !batch.empty()) {
            if (channel_.writeHook) channel_.writeHook();
            std::string text;
            for (const Event& e : batch) {
                nlohmann::ordered_json line = {
                    {"name", e.name}, {"param", e.param}, {"value", e.value}, {"seq", e.seq}};
                std::string one = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                one += '\n';
                if (size + text.size() > 0 && size + text.size() + one.size() > channel_.maxBytes) {
                    write(text);
                    text.clear();
                    if (out) rotate();
                    if (!out) break;
                }
                text += one;
            }
            write(text);
        }
        batch.clear();
        // The queue was emptied under the same lock that saw stopping, so nothing is left behind.
        if (stop) break;
    }
}

}  // namespace mirabelto::sdk::analytics
