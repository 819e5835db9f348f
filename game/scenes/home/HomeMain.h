// The title screen, the component on the template "Home/HomeMain": the start button, the two
// looping figures and the banner at the bottom of the screen.
//
// OnAwake sets the banner up (its view and an ad request); OnStart wires the start button and
// starts both loops. Until OnStart the button does nothing. A click plays the click sound,
// releases the banner and asks for the pre-game scene with "level" = Easy; input is off from that
// request on, so a second click cannot reach the button.
// Template fields: "m_btnStart" (node with a Button), "m_animUp" (node with an Animator whose
// controller has a state "Loop"), "m_animDown" (the same with a state "LoopReverse").
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/ads/AdsMobBanner.h"
#include "game/app/AppGame.h"

namespace mirabelto {
class Animator;
class Button;
}  // namespace mirabelto

namespace mirabelto::game {

class HomeMain final : public Behaviour {
    MIRABELTO_COMPONENT(HomeMain)
  public:
    static constexpr const char* STATE_UP = "Loop";
    static constexpr const char* STATE_DOWN = "LoopReverse";

    void OnAwake();
    void OnStart();

    Button* BtnStart() const { return m_btnStart.Get(); }
    Animator* AnimUp() const { return m_animUp.Get(); }
    Animator* AnimDown() const { return m_animDown.Get(); }
    const AdsMobBanner& Banner() const { return m_banner; }

    void Deserialize(FieldReader& fields_) override;

  private:
    void btnEventStart();
    void ingameStart(AppGame::Level level_);

    Ref<Button> m_btnStart;
    Ref<Animator> m_animUp;
    Ref<Animator> m_animDown;
    AdsMobBanner m_banner{AdPosition::Bottom};
};

}  // namespace mirabelto::game
