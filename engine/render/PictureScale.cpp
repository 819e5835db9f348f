/*
 * Turns a screen size or a picture's drawn size into a whole-number picture set, and remembers the
 * set and screen last followed for the engine's service.
 */
#include "engine/render/PictureScale.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Sprite.h"
#include "engine/core/Engine.h"

namespace mirabelto {

PictureScale::PictureScale() {
    // Each engine's run says once which set it lacks.
    Sprite::ForgetReportedSets();
}

int PictureScale::For(IntSize pixels_, int largest_) {
    if (pixels_.w <= 0 || pixels_.h <= 0) return 1;
    return ForPixels(std::max(float(pixels_.w) / REFERENCE_CANVAS.x, float(pixels_.h) / REFERENCE_CANVAS.y),
                     largest_);
}

int PictureScale::ForPixels(float pixelsPerTexel_, int largest_) {
    // NaN or a picture squashed to nothing takes 1x.
    if (!(pixelsPerTexel_ > 0)) return 1;
    // The cap keeps a huge or infinite ratio within int range. 1.25 gives ceil(1.0) = 1, 1.5 gives
    // ceil(1.25) = 2, and 0.1 gives 0, which the clamp lifts to 1.
    const float set = std::ceil(std::min(pixelsPerTexel_, float(LARGEST + 1)) - 0.25f);
    return std::clamp(int(set), 1, std::max(1, largest_));
}

bool PictureScale::Follow(IntSize pixels_) {
    // Recorded even when the set stays the same, since pictures choose anew by screen.
    screen = pixels_;
    const int set = For(pixels_, largest);
    if (set == scale) return false;
    scale = set;
    return true;
}

int PictureScale::Current() {
    if (const PictureScale* p = Service()) return std::max(1, p->scale);
    return 1;
}

const PictureScale* PictureScale::Service() {
    return Engine::Exists() ? Engine::Get().GetService<PictureScale>() : nullptr;
}

}  // namespace mirabelto
