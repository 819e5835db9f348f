// Quads from rectangles in a y-up local space, through a local -> screen-pixel matrix that carries
// the y flip. The corners come out top-left, top-right, bottom-right, bottom-left as the device
// expects, so rotation, scale and mirroring all follow from the matrix.
#pragma once

#include <cmath>

#include "engine/core/Math.h"
#include "engine/render/RenderDevice.h"

namespace mirabelto {

inline Quad MakeQuad(const Affine2& toScreen_, const Rect& local_, const Rect& src_, TextureId texture_,
                     Color color_) {
    Quad q;
    q.corners[0] = toScreen_.Apply({local_.x, local_.y + local_.h});
    q.corners[1] = toScreen_.Apply({local_.x + local_.w, local_.y + local_.h});
    q.corners[2] = toScreen_.Apply({local_.x + local_.w, local_.y});
    q.corners[3] = toScreen_.Apply({local_.x, local_.y});
    q.src = src_;
    q.texture = texture_;
    q.color = color_;
    return q;
}

// Screen pixels per local unit (the geometric mean of the two axes' scales).
inline float PixelScale(const Affine2& toScreen_) {
    return std::sqrt(std::fabs(toScreen_.a * toScreen_.d - toScreen_.b * toScreen_.c));
}

// The screen-space bounding box of a local rectangle.
inline Rect ScreenBounds(const Affine2& toScreen_, const Rect& local_) {
    const Vec2 p[4] = {toScreen_.Apply({local_.x, local_.y}),
                       toScreen_.Apply({local_.x + local_.w, local_.y}),
                       toScreen_.Apply({local_.x + local_.w, local_.y + local_.h}),
                       toScreen_.Apply({local_.x, local_.y + local_.h})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& v : p) {
        x0 = std::fmin(x0, v.x);
        x1 = std::fmax(x1, v.x);
        y0 = std::fmin(y0, v.y);
        y1 = std::fmax(y1, v.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace mirabelto
