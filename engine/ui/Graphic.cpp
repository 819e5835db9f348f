#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/scene/FieldReader.h"

namespace mirabelto {

bool Graphic::HitLocal(Vec2 localPoint_) const {
    const RectTransform* rect = gameObject().rectTransform();
    return rect && rect->LocalRect().Contains(localPoint_);
}

void Graphic::SetAnimatedAlpha(float alpha_) { m_color.a = std::clamp(alpha_, 0.0f, 1.0f); }

void Graphic::readGraphicFields(FieldReader& fields_) {
    fields_.Read("color", m_color);
    fields_.Read("raycastTarget", m_raycastTarget);
}

}  // namespace mirabelto
