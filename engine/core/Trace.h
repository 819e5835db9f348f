// The trace: one JSON object a line with `frame`, `t` and `ev`, for tests and bug reports.
// When it is off, Enabled() is one load of a flag: call sites check it before building fields.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace mirabelto {

class Trace {
  public:
    using Fields = nlohmann::ordered_json;

    static bool Enabled() { return s_enabled; }
    // Writes {"frame":…, "t":…, "ev":ev_, …fields_} when the trace is on.
    static void Emit(std::string_view ev_);
    // Callers build the fields in place ({{"name", …}}), so they include <nlohmann/json.hpp>.
    static void Emit(std::string_view ev_, const Fields& fields_);
    // "-" is standard output. False when the file cannot be opened. A file is opened close-on-exec:
    // programs the game starts never inherit it.
    static bool Open(const std::string& target_);
    // Tests: send lines to a stream they own (nullptr turns the trace off).
    static void OpenStream(std::ostream* stream_);
    // False when some line could not be written (a full disk, /dev/full).
    static bool Close();
    // The frame counter and clock stamped on each line; the frame loop sets them.
    static void SetClock(long frame_, double time_);

  private:
    static inline bool s_enabled = false;
};

}  // namespace mirabelto
