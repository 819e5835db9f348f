// Which set of pictures a picture is drawn from. The art is rendered at 1x, 2x and 3x its size in
// game units (tools/art); each picture takes the set its size on screen needs (screen pixels per
// texel of its 1x picture, the screen's scale and the object's own scale together), the way text
// is rasterised at the size it lands on screen, so a large screen or a picture shown larger than
// its 1x size is as sharp as its text while layouts (in units) never change. The UI keeps the
// engine's service in step with the screen; SpriteSource makes the choice per picture.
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
    // The set for a picture drawn at `pixelsPerTexel_` screen pixels per texel of its 1x picture:
    // the same rounding, so a picture shown at 1x on the reference screen stays 1x.
    static int ForPixels(float pixelsPerTexel_, int largest_ = LARGEST);
    // Takes the set for a screen of `pixels_`; true when that changed the set.
    bool Follow(IntSize pixels_);
    // The engine's set: its service's, 1 without one.
    static int Current();
    // The engine's service, nullptr without one.
    static const PictureScale* Service();

    // The screen the set follows; a picture's choice is made anew when it changes.
    IntSize screen{0, 0};
};

}  // namespace mirabelto
