// The settings dialog: a sound-effect volume slider that stores its value when a change with the
// pointer ends, a drag's or a tap's (and plays the click at the new volume), a music volume slider
// that stores every value as it moves and changes the music at once, and a close button. The
// sliders show the volumes stored when the dialog was created.
#pragma once

#include <functional>

#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "game/ui/SliderOnDragEnd.h"
#include "game/ui/UIDialog.h"

namespace mirabelto::game {

class UIDialogConfigMain final : public UIDialog {
    MIRABELTO_COMPONENT(UIDialogConfigMain)
  public:
    // Raised after the dialog has closed through its close button.
    std::function<void()> OnClickCancel;

    void Deserialize(FieldReader& fields_) override;

  protected:
    void OnAwake() override;

  private:
    void onVolumeSE(float value_);
    void onVolumeBGM(float value_);

    Ref<Button> m_btnCancel;
    Ref<SliderOnDragEnd> m_sliderSE;
    Ref<Slider> m_sliderBGM;
};

}  // namespace mirabelto::game
