// The question before leaving the game from the title screen: yes quits (the saves are written on
// the way out, as on any quit), no closes the dialog and the title screen goes on.
// Template fields: "m_btnYes" and "m_btnNo" (nodes with a Button).
#pragma once

#include "engine/ui/Button.h"
#include "game/ui/UIDialog.h"

namespace mirabelto::game {

class UIDialogQuitMain final : public UIDialog {
    MIRABELTO_COMPONENT(UIDialogQuitMain)
  public:
    void Deserialize(FieldReader& fields_) override;

  protected:
    void OnAwake() override;

  private:
    Ref<Button> m_btnYes, m_btnNo;
};

}  // namespace mirabelto::game
