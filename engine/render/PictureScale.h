// Which set of pictures the screen takes. The art is rendered at 1x, 2x and 3x its size in game
// units (tools/art); every picture is drawn from the one set the window needs, the way text is
// rasterised at the size it lands on screen, so a large screen is as sharp as its text while
// layouts (in units) never change. The UI keeps the engine's service in step with the screen.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/ReferenceSize.h"

namespace mirabelto {

struct PictureScale {
    static constexpr int LARGEST = 3;

    int scale = 1;          // the set drawn now
    int largest = LARGEST;  // the largest set this host ships

    PictureScale();

    // The set for a viewport of `pixels_` that shows the reference canvas: the screen's pixels per
    // unit (the larger of width and height, as a canvas fitting either would get) rounded up to a
    // set, with a quarter unit of slack, so a screen a little larger than the reference keeps 1x
    // and no picture is ever stretched past 1.25 of its set; at most `largest_`.
    static int For(IntSize pixels_, int largest_ = LARGEST);
    // Takes the set for a screen of `pixels_`; true when that changed the set.
    bool Follow(IntSize pixels_);
    // The engine's set: its service's, 1 without one.
    static int Current();
};

}  // namespace mirabelto
