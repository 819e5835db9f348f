// The `ad` trace event of a unit: {"ev":"ad","unit":<ad unit id>,"op":...}.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"

namespace mirabelto::game {

inline void AdsTrace(std::string_view unit_, std::string_view op_) {
    if (Trace::Enabled()) Trace::Emit("ad", {{"unit", unit_}, {"op", op_}});
}

}  // namespace mirabelto::game
