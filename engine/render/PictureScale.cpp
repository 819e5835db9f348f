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
    const float perUnit =
        std::max(float(pixels_.w) / REFERENCE_CANVAS.x, float(pixels_.h) / REFERENCE_CANVAS.y);
    const int set = int(std::ceil(perUnit - 0.25f));
    return std::clamp(set, 1, std::max(1, largest_));
}

bool PictureScale::Follow(IntSize pixels_) {
    const int set = For(pixels_, largest);
    if (set == scale) return false;
    scale = set;
    return true;
}

int PictureScale::Current() {
    if (Engine::Exists())
        if (const PictureScale* p = Engine::Get().GetService<PictureScale>()) return std::max(1, p->scale);
    return 1;
}

}  // namespace mirabelto
