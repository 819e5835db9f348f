/*
 * Sends diagnostic lines to stderr and, while tracing is on, to the trace. Write obeys the enabled
 * flag; Error ignores it but consults the set of the innermost LogOnceScope on the calling thread.
 */
#include "engine/core/Log.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"
#include "mirabelto/BuildConfig.h"

namespace mirabelto {
namespace {
bool g_enabled = false;
thread_local std::set<std::string, std::less<>>* t_once = nullptr;
}  // namespace

LogOnceScope::LogOnceScope(std::set<std::string, std::less<>>& seen_) : m_outer(t_once) {
    t_once = &seen_;
}

LogOnceScope::~LogOnceScope() {
    t_once = m_outer;
}

void Log::SetEnabled(bool enabled_) {
    // Without build::DebugLog the flag stays off whatever the caller passes.
    g_enabled = enabled_ && build::DebugLog;
}
bool Log::Enabled() {
    return g_enabled;
}

void Log::Write(std::string_view text_, std::string_view color_) {
    if (!g_enabled) return;
    std::fprintf(stderr, "[%.*s] %.*s\n", int(color_.size()), color_.data(), int(text_.size()), text_.data());
    if (Trace::Enabled()) Trace::Emit("log", {{"text", std::string(text_)}, {"color", std::string(color_)}});
}

void Log::Error(std::string_view text_) {
    if (t_once) {
        // The transparent comparator lets find take the string_view without building a string; a
        // repeat skips stderr and the trace alike.
        if (t_once->find(text_) != t_once->end()) return;
        t_once->emplace(text_);
    }
    std::fprintf(stderr, "mirabelto: %.*s\n", int(text_.size()), text_.data());
    if (Trace::Enabled()) Trace::Emit("log", {{"text", std::string(text_)}, {"level", "error"}});
}

}  // namespace mirabelto
