// The overlay of the end-of-round screen, on the template "InGameEnd/InGameEndUIMain": the counter
// (the label "EndScore"), the button that leads on ("BtnNext") and the shutter, which the template
// has closed and which stays so until ShutterOut opens it.
// Template fields: "m_score" (node with a Text), "m_btn" (node with a Button), "m_shutter" (node
// with a ShutterMain).
#pragma once

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "game/scenes/ingameend/InGameEndScore.h"

namespace mirabelto {
class Button;
}

namespace mirabelto::game {

class ShutterMain;

class InGameEndUIMain final : public Behaviour {
    MIRABELTO_COMPONENT(InGameEndUIMain)
  public:
    // The counter shows 0; the button gets a listener that drops every listener and then calls
    // btnEvent_, so it answers one click only; then the button is hidden.
    void Setup(std::function<void()> btnEvent_);
    // Opens the shutter and then hides it; result_ runs once it has opened (at once without a
    // shutter).
    void ShutterOut(std::function<void()> result_);
    // One more on the counter, whatever score_ holds: the counter counts characters.
    void ScoreAdd(int score_);
    // Shows the button.
    void BtnActive();

    const InGameEndScore& score() const { return m_score; }
    Button* btn() const { return m_btn.Get(); }

    void Deserialize(FieldReader& fields_) override;

  private:
    InGameEndScore m_score;
    Ref<Button> m_btn;
    Ref<ShutterMain> m_shutter;
    Ref<GameObject> m_btnSpinner;  // optional: turns on the pressed button while the ad is asked for
    void showPressed();
};

}  // namespace mirabelto::game
