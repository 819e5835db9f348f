// Input as the platform reports it, before the UI hit-tests it. Positions are screen pixels of the
// game's viewport (origin top-left, y down); the UI converts them to canvas units.
#pragma once

#include <string>

#include "engine/core/Math.h"

namespace mirabelto {

struct InputEvent {
    enum class Kind {
        PointerDown,
        PointerMove,
        PointerUp,
        Key,    // `key` holds the SDL-style key name ("Left", "Right", "Space", "Return", "Escape"),
                // or a controller button's name ("PadA", engine/input/PadButtons.h)
        Pause,  // application went to the background (minimised, lost focus)
        Resume,
        Tilt,  // gravity direction of the device in `tilt` (x, y, z), about 1 g long
        Quit,
    };
    Kind kind = Kind::PointerMove;
    Vec2 pos;
    std::string key;
    Vec3 tilt;
};

}  // namespace mirabelto
