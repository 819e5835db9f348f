// The diagnostic log. Release builds discard everything; with --log (debug builds) each line goes
// to stderr with its colour and to the trace as a `log` event. Errors always reach stderr.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace mirabelto {

class Log {
  public:
    // `color_` is a six-digit hexadecimal colour text such as "ff0000"; it is only shown.
    static void Write(std::string_view text_, std::string_view color_ = "000000");
    // Problems with content, files or devices: always on stderr, and in the trace when it is on.
    static void Error(std::string_view text_);
    static void SetEnabled(bool enabled_);
    static bool Enabled();
};

// While one lives on a thread, an error line that `seen_` already holds is not written again on
// that thread: a template copied for every character reports a fault of its own once, not once a
// copy. The set outlives the scope, so later copies stay quiet too. Scopes nest; the innermost rules.
class LogOnceScope {
  public:
    explicit LogOnceScope(std::set<std::string, std::less<>>& seen_);
    ~LogOnceScope();
    LogOnceScope(const LogOnceScope&) = delete;
    LogOnceScope& operator=(const LogOnceScope&) = delete;

  private:
    std::set<std::string, std::less<>>* m_outer;
};

}  // namespace mirabelto
