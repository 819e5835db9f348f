/*
 * Keeps a table from component address to Graphic, which the constructor fills and the destructor
 * empties, so Of can answer with one look-up. It also holds the default rectangle hit test and the
 * field reading for derived graphics.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/FieldReader.h"

namespace mirabelto {
namespace {
std::unordered_map<const Component*, Graphic*>& liveGraphics() {
    static std::unordered_map<const Component*, Graphic*> table;
    return table;
}
}  // namespace

Graphic::Graphic() {
    // Keyed by the address of the Component base, the only one Of is given; with two bases,
    // addresses within the object can differ.
    liveGraphics().emplace(static_cast<const Component*>(this), this);
}

Graphic::~Graphic() {
    liveGraphics().erase(static_cast<const Component*>(this));
}

Graphic* Graphic::Of(const Component& component_) {
    auto& table = liveGraphics();
    auto it = table.find(&component_);
    return it == table.end() ? nullptr : it->second;
}

bool Graphic::HitLocal(Vec2 localPoint_) const {
    const RectTransform* rect = gameObject().rectTransform();
    return rect && rect->LocalRect().Contains(localPoint_);
}

void Graphic::SetAnimatedAlpha(float alpha_) {
    m_color.a = std::clamp(alpha_, 0.0f, 1.0f);
}

void Graphic::readGraphicFields(FieldReader& fields_) {
    fields_.Read("color", m_color);
    fields_.Read("raycastTarget", m_raycastTarget);
}

}  // namespace mirabelto
