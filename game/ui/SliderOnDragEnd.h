// Sits on a slider's object and reports the slider's value when a drag on it ends. A tap that does
// not drag moves the slider but reports nothing.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Slider.h"

namespace mirabelto::game {

class SliderOnDragEnd final : public Component, public IEndDragHandler {
    MIRABELTO_COMPONENT(SliderOnDragEnd)
  public:
    // The slider whose value is reported; the one on the same object unless the layout names one.
    Ref<Slider> slider;
    std::function<void(float)> OnDragEnd;

    // The slider named by the layout, else the one on this object.
    Slider* GetSlider() const;

    void OnEndDrag(PointerEventData& data_) override;
    void Deserialize(FieldReader& fields_) override;
};

}  // namespace mirabelto::game
