// The diagnostic log. Release builds discard everything; with --log (debug builds) each line goes
// to stderr with its colour and to the trace as a `log` event. Errors always reach stderr.
#pragma once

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

}  // namespace mirabelto
