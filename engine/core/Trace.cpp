#include "engine/core/Trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <iostream>
#include <streambuf>

#include <nlohmann/json.hpp>

namespace mirabelto {
namespace {

// A stream buffer over a descriptor of our own: std::ofstream cannot open a file close-on-exec, and
// the trace stays open while the game starts other programs (a browser for a link). It also keeps
// the first write error, which a stream would only hint at.
class FdBuffer final : public std::streambuf {
  public:
    explicit FdBuffer(int fd_) : m_fd(fd_) { setp(m_buf, m_buf + sizeof m_buf); }
    ~FdBuffer() override { Close(); }
    // Writes what is buffered and closes; false if any write (or the close) failed.
    bool Close() {
        if (m_fd < 0) return !m_failed;
        drain();
        if (::close(m_fd) != 0) m_failed = true;
        m_fd = -1;
        return !m_failed;
    }

  protected:
    int_type overflow(int_type c_) override {
        if (!drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c_, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c_);
            pbump(1);
        }
        return traits_type::not_eof(c_);
    }
    int sync() override { return drain() ? 0 : -1; }

  private:
    bool drain() {
        const char* p = pbase();
        while (p < pptr() && !m_failed) {
            const ssize_t n = ::write(m_fd, p, size_t(pptr() - p));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                m_failed = true;
            else
                p += n;
        }
        setp(m_buf, m_buf + sizeof m_buf);
        return !m_failed;
    }

    int m_fd;
    bool m_failed = false;
    char m_buf[8192];
};

std::ostream* g_out = nullptr;
std::unique_ptr<FdBuffer> g_buffer;
std::unique_ptr<std::ostream> g_file;
long g_frame = 0;
double g_time = 0;
}  // namespace

bool Trace::Open(const std::string& target_) {
    Close();
    if (target_ == "-") {
        g_out = &std::cout;
    } else {
        const int fd = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd < 0) return false;
        g_buffer = std::make_unique<FdBuffer>(fd);
        g_file = std::make_unique<std::ostream>(g_buffer.get());
        g_out = g_file.get();
    }
    s_enabled = true;
    return true;
}

void Trace::OpenStream(std::ostream* stream_) {
    Close();
    g_out = stream_;
    s_enabled = stream_ != nullptr;
}

bool Trace::Close() {
    bool ok = true;
    if (g_out) ok = bool(g_out->flush());
    if (g_buffer) ok = g_buffer->Close() && ok;
    g_out = nullptr;
    g_file.reset();
    g_buffer.reset();
    s_enabled = false;
    return ok;
}

void Trace::SetClock(long frame_, double time_) {
    g_frame = frame_;
    g_time = time_;
}

void Trace::Emit(std::string_view ev_) {
    Emit(ev_, Fields::object());
}

void Trace::Emit(std::string_view ev_, const Fields& fields_) {
    if (!s_enabled || !g_out) return;
    Fields line = Fields::object();
    line["frame"] = g_frame;
    // Rounded so that replays compare equal across machines despite float noise.
    line["t"] = double(std::llround(g_time * 10000.0)) / 10000.0;
    line["ev"] = ev_;
    if (fields_.is_object())
        for (auto it = fields_.begin(); it != fields_.end(); ++it) line[it.key()] = it.value();
    // Texts from files or the player may not be valid UTF-8; the trace must not stop for that.
    *g_out << line.dump(-1, ' ', false, Fields::error_handler_t::replace) << '\n';
    // Line-buffered so a crash or a kill still leaves every line written so far.
    g_out->flush();
}

}  // namespace mirabelto
