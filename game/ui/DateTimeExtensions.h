// The one-character Japanese name of a date's weekday: "日" for Sunday to "土" for Saturday.
#pragma once

#include <chrono>
#include <string>

namespace mirabelto::game {

class DateTimeExtensions {
  public:
    static std::string ToWeek(const std::chrono::sys_days& self_) {
        return ToWeek(std::chrono::weekday(self_));
    }
    static std::string ToWeek(const std::chrono::year_month_day& self_) {
        return ToWeek(std::chrono::sys_days(self_));
    }
    // By the weekday's number, 0 = Sunday; "" for a value outside 0..6.
    static std::string ToWeek(std::chrono::weekday day_) {
        // No screen shows a weekday: the one-character names are the helper's own contract.
        static const char* const Names[] = {"日", "月", "火", "水", "木", "金", "土"};  // i18n: not shown
        const unsigned n = day_.c_encoding();
        return n < 7 ? Names[n] : "";
    }
};

}  // namespace mirabelto::game
