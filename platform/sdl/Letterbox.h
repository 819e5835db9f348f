// Where the game's picture goes inside a drawable area of another shape.
#pragma once

#include <SDL_rect.h>

#include "engine/core/Math.h"

namespace mirabelto {

// The largest rectangle of the aspect `game_` (w:h) centred in a drawable area of `drawable_`
// pixels; the rest of the area is letterbox. Empty when either size is empty.
SDL_Rect LetterboxViewport(IntSize drawable_, IntSize game_);

}  // namespace mirabelto
