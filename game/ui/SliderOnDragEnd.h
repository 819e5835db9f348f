// Sits on a slider's object and reports the slider's value when a change made with the pointer
// ends: at the end of a drag, or at the release of a press that did not drag (a tap moves the
// handle too, and a value shown is a value used). One report a gesture.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Slider.h"

namespace mirabelto::game {

class SliderOnDragEnd final : public Component, public IPointerUpHandler, public IEndDragHandler {
    MIRABELTO_COMPONENT(SliderOnDragEnd)
  public:
    // The slider whose value is reported; the one on the same object unless the layout names one.
    Ref<Slider> slider;
    std::function<void(float)> OnDragEnd;

    // The slider named by the layout, else the one on this object.
    Slider* GetSlider() const;

    void OnPointerUp(PointerEventData& data_) override;
    void OnEndDrag(PointerEventData& data_) override;
    void Deserialize(FieldReader& fields_) override;
};

}  // namespace mirabelto::game
