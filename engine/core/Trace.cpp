#include "engine/core/Trace.h"

#include <cmath>
#include <fstream>
#include <iostream>

namespace mirabelto {
namespace {
std::ostream* g_out = nullptr;
std::unique_ptr<std::ofstream> g_file;
long g_frame = 0;
double g_time = 0;
}  // namespace

bool Trace::Open(const std::string& target_) {
    Close();
    if (target_ == "-") {
        g_out = &std::cout;
    } else {
        g_file = std::make_unique<std::ofstream>(target_, std::ios::trunc);
        if (!*g_file) {
            g_file.reset();
            return false;
        }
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

void Trace::Close() {
    if (g_out) g_out->flush();
    g_out = nullptr;
    g_file.reset();
    s_enabled = false;
}

void Trace::SetClock(long frame_, double time_) {
    g_frame = frame_;
    g_time = time_;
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
