// The pre-game screen's dialog, the component on the template "InGamePrev/InGamePrevDialog": a
// panel that says which button sorts whom, with the start button.
// Template field: "m_btnStart" (node with a Button).
#pragma once

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace mirabelto {
class Button;
}

namespace mirabelto::game {

class InGamePrevDialog final : public Behaviour {
    MIRABELTO_COMPONENT(InGamePrevDialog)
  public:
    // Every click of the start button runs act_ (an empty act_ adds nothing).
    void ButtonEvent(std::function<void()> act_);

    Button* BtnStart() const { return m_btnStart.Get(); }

    void Deserialize(FieldReader& fields_) override;

  private:
    Ref<Button> m_btnStart;
};

}  // namespace mirabelto::game
