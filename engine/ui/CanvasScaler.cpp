/*
 * Turns the screen size into a canvas size through one scale for both axes, so the canvas keeps
 * the screen's proportions. Changes to the settings and enabling the scaler push the new size to
 * the Canvas on the same object at once.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/ReferenceSize.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/Canvas.h"

namespace mirabelto {

CanvasScaler& CanvasScaler::SetReferenceResolution(Vec2 reference_) {
    m_reference = reference_;
    refreshCanvas();
    return *this;
}

CanvasScaler& CanvasScaler::SetMatchWidthOrHeight(float match_) {
    m_match = std::clamp(match_, 0.0f, 1.0f);
    refreshCanvas();
    return *this;
}

float CanvasScaler::Scale(IntSize screen_, Vec2 reference_, float match_) {
    // Guards the logarithms and the division in CanvasSizeFor: a non-positive size gives scale 1.
    if (screen_.w <= 0 || screen_.h <= 0 || reference_.x <= 0 || reference_.y <= 0) return 1.0f;
    // In log space opposite ratios cancel: a 200 x 50 screen with a 100 x 100 reference and match
    // 0.5 gives scale 1, where a plain average of 2 and 0.5 would give 1.25.
    const float logW = std::log(float(screen_.w) / reference_.x);
    const float logH = std::log(float(screen_.h) / reference_.y);
    return std::exp(logW + (logH - logW) * std::clamp(match_, 0.0f, 1.0f));
}

Vec2 CanvasScaler::CanvasSizeFor(IntSize screen_) const {
    const float s = ScaleFor(screen_);
    return {float(screen_.w) / s, float(screen_.h) / s};
}

void CanvasScaler::Deserialize(FieldReader& fields_) {
    Vec2 ref = m_reference;
    if (fields_.Read("referenceResolution", ref)) {
        if (ref.x > 0 && ref.y > 0)
            m_reference = ref;
        else
            fields_.Error("referenceResolution must be positive; kept the reference " +
                          std::to_string(REFERENCE_SIZE.w) + " x " + std::to_string(REFERENCE_SIZE.h));
    }
    float match = m_match;
    if (fields_.Read("match", match)) m_match = std::clamp(match, 0.0f, 1.0f);
}

void CanvasScaler::OnEnable() {
    refreshCanvas();
}

void CanvasScaler::refreshCanvas() {
    // Before awakening nothing is pushed; OnEnable does it later.
    if (!awoken()) return;
    if (auto* c = gameObject().GetComponent<Canvas>(); c && c->isActiveAndEnabled()) c->Refresh();
}

}  // namespace mirabelto
