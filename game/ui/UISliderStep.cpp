/*
 * Makes a button click add a fixed amount to a slider. Awake connects the button to Step, which
 * other code can call directly.
 */
#include "game/ui/UISliderStep.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "game/ui/SliderOnDragEnd.h"

namespace mirabelto::game {

void UISliderStep::Deserialize(FieldReader& fields_) {
    fields_.Reference("slider", m_slider);
    fields_.Read("step", m_step);
}

void UISliderStep::Awake() {
    Button* button = gameObject().GetComponent<Button>();
    // Both are needed; the message names the slider first when both are missing.
    if (!m_slider || !button) {
        Log::Error("UISliderStep on \"" + gameObject().name() + "\": " +
                   (m_slider ? "no Button" : "slider is not set") + " in the layout; the step does nothing");
        return;
    }
    Ref<UISliderStep> self(this);
    button->AddListener([self] {
        if (self) self->Step();
    });
}

void UISliderStep::Step() {
    Slider* slider = m_slider.Get();
    if (!slider) return;
    // The value is read back from the slider below, so the drag-end callback gets what the slider
    // holds, not the sum computed here.
    slider->SetValue(slider->value() + m_step);
    if (SliderOnDragEnd* end = slider->gameObject().GetComponent<SliderOnDragEnd>(); end && end->OnDragEnd)
        end->OnDragEnd(slider->value());
}

}  // namespace mirabelto::game
