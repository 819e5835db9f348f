// The portrait screen the game is authored for: canvases scale from it, the window opens at its
// shape, and headless runs draw at it. One value, so the layout, the window and the tests agree.
#pragma once

#include "engine/core/Math.h"

namespace mirabelto {

// Pixels of the reference screen, and the same size in canvas units.
inline constexpr IntSize REFERENCE_SIZE{640, 1136};
inline constexpr Vec2 REFERENCE_CANVAS{float(REFERENCE_SIZE.w), float(REFERENCE_SIZE.h)};

}  // namespace mirabelto
