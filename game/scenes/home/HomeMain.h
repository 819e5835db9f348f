// The title screen, the component on the template "Home/HomeMain": the start button, the two
// looping figures, the banner at the bottom of the screen, and a row of round buttons at the top
// right that open the settings, the how-to pages and the character gallery.
//
// OnAwake sets the banner up (its view and an ad request); OnStart wires the start button and
// starts both loops. Until OnStart the button does nothing. A click plays the click sound,
// releases the banner and asks for the pre-game scene with "level" = Easy; input is off from that
// request on, so a second click cannot reach the button.
// The dialogs are handed over by the scene (SetDialogs) before OnStart; OnStart wires each round
// button to play the click and open its dialog. A button whose dialog is missing does nothing.
// From OnStart on, Escape (and a controller's B) asks whether to quit: it opens the quit dialog
// (SetQuitDialog), whose own keys answer; an open dialog takes Escape first. The window's close
// button quits without asking.
// Template fields: "m_btnStart" (node with a Button), "m_animUp" (node with an Animator whose
// controller has a state "Loop"), "m_animDown" (the same with a state "LoopReverse"),
// "m_btnConfig", "m_btnHowTo", "m_btnGallery" (nodes with a Button).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "game/ads/AdsMobBanner.h"
#include "game/app/AppGame.h"

namespace mirabelto {
class Animator;
class Button;
}  // namespace mirabelto

namespace mirabelto::game {

class HomeGallery;
class UIDialog;

class HomeMain final : public Behaviour {
    MIRABELTO_COMPONENT(HomeMain)
  public:
    static constexpr const char* STATE_UP = "Loop";
    static constexpr const char* STATE_DOWN = "LoopReverse";

    void OnAwake();
    void OnStart();
    void SetDialogs(UIDialog* config_, UIDialog* howTo_, HomeGallery* gallery_);
    void SetQuitDialog(UIDialog* quit_);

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
    Ref<Button> m_btnConfig, m_btnHowTo, m_btnGallery;
    Ref<UIDialog> m_config, m_howTo, m_gallery, m_quit;
    AdsMobBanner m_banner{AdPosition::Bottom};
};

}  // namespace mirabelto::game
