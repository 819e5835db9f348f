#include "game/ui/SliderOnDragEnd.h"

#include "engine/core/GameObject.h"
#include "engine/scene/FieldReader.h"

namespace mirabelto::game {

// Looked up when needed: a dialog sets the slider up while its panel, and so this component, has
// not woken yet.
Slider* SliderOnDragEnd::GetSlider() const {
    if (Slider* s = slider.Get()) return s;
    return gameObject().GetComponent<Slider>();
}

void SliderOnDragEnd::OnPointerUp(PointerEventData& data_) {
    // A drag reports at its end, which follows this release.
    if (data_.dragging) return;
    Slider* s = GetSlider();
    if (s && OnDragEnd) OnDragEnd(s->value());
}

void SliderOnDragEnd::OnEndDrag(PointerEventData& data_) {
    (void)data_;
    Slider* s = GetSlider();
    if (s && OnDragEnd) OnDragEnd(s->value());
}

void SliderOnDragEnd::Deserialize(FieldReader& fields_) {
    fields_.Reference("slider", slider);
}

}  // namespace mirabelto::game
