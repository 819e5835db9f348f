// A button that moves a slider by one step ("step", in the slider's units; negative steps down),
// for players who would rather press than drag, and for keys bound to the button. A step is a whole
// adjustment: a slider that reports only at the end of a drag (SliderOnDragEnd on its object)
// reports the new value at once, as if a drag had just ended there.
// Fields: "slider" (the slider's node), "step". Without a slider or a button it logs and does
// nothing.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace mirabelto {
class Slider;
}

namespace mirabelto::game {

class UISliderStep final : public Behaviour {
    MIRABELTO_COMPONENT(UISliderStep)
  public:
    static constexpr float DEFAULT_STEP = 0.1f;

    // One step of the slider, as a click of the button does.
    void Step();

    void Deserialize(FieldReader& fields_) override;

  protected:
    void Awake() override;

  private:
    Ref<Slider> m_slider;
    float m_step = DEFAULT_STEP;
};

}  // namespace mirabelto::game
