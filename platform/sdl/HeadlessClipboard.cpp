/*
 * Stores the text, traces it when tracing is on, and reports success for any input.
 */
#include "platform/sdl/HeadlessClipboard.h"

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"

namespace mirabelto {

bool HeadlessClipboard::SetText(const std::string& text_) {
    m_text = text_;
    if (Trace::Enabled()) Trace::Emit("clipboard", {{"text", text_}});
    return true;
}

}  // namespace mirabelto
