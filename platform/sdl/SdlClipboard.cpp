/*
 * Hands text to SDL's clipboard and turns SDL's zero-for-success result into true, logging any
 * failure.
 */
#include "platform/sdl/SdlClipboard.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace mirabelto {

bool SdlClipboard::SetText(const std::string& text_) {
    if (SDL_SetClipboardText(text_.c_str()) == 0) return true;
    Log::Error(std::string("clipboard: ") + SDL_GetError());
    return false;
}

}  // namespace mirabelto
