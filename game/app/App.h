// The game's diagnostic log. Callers build their texts anyway; the engine's log decides whether
// anything is written (release builds discard everything).
#pragma once

#include <sstream>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace mirabelto::game {

class App {
  public:
    static void Log(std::string_view data_, std::string_view color_ = "000000") {
        mirabelto::Log::Write(data_, color_);
    }
    template <class T>
    static void Log(const T& data_, std::string_view color_ = "000000") {
        std::ostringstream s;
        s << data_;
        mirabelto::Log::Write(s.str(), color_);
    }
};

}  // namespace mirabelto::game
