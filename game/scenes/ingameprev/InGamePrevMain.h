// The pre-game screen, the component on the template "InGamePrev/InGamePrevMain": the line of
// the level's characters, the assist character, the demonstration finger and the banner at the
// top of the screen.
//
// SetUp(level_) builds the line and hides the frames, sets the banner up and ends a frame later.
// From OnStart on the demonstration runs without end: each front character gets a push on its
// button (right for a man, left for anyone else); when the push has ended the front character
// leaves as if sorted right, the line steps up and the assist swings to that side; once the finger
// is back and another 1.0 s has passed, the next front character is shown. Nothing the player
// does is judged here. The dialog's start button releases the banner, plays the click sound and
// asks for the round with the level of this visit.
//
// The line steps every frame from creation on. A line that could not be built (no character table
// for the level) is logged in red and gets no demonstration; the start button still moves on.
// Template fields: "m_charas" (node with InGameCharacters), "m_assist" (node with
// InGameAssistChara), "m_tutorial" (node with InGamePrevTutorial).
#pragma once

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/ads/AdsMobBanner.h"
#include "game/app/AppGame.h"

namespace mirabelto::game {

class InGameAssistChara;
class InGameCharacters;
class InGamePrevTutorial;

class InGamePrevMain final : public Behaviour {
    MIRABELTO_COMPONENT(InGamePrevMain)
  public:
    static constexpr float PAUSE_SECONDS = 1.0f;

    Routine SetUp(AppGame::Level level_);
    void OnStart();

    AppGame::Level Level() const { return m_level; }
    InGameCharacters* Charas() const { return m_charas.Get(); }
    InGameAssistChara* Assist() const { return m_assist.Get(); }
    InGamePrevTutorial* Tutorial() const { return m_tutorial.Get(); }
    const AdsMobBanner& Banner() const { return m_banner; }

    void Deserialize(FieldReader& fields_) override;

  protected:
    void Update() override;

  private:
    void actCheck();
    void left();
    void right();
    Routine end();
    void nextScene();

    Ref<InGameCharacters> m_charas;
    Ref<InGameAssistChara> m_assist;
    Ref<InGamePrevTutorial> m_tutorial;
    AppGame::Level m_level{};
    std::function<void()> m_act;
    AdsMobBanner m_banner;
};

}  // namespace mirabelto::game
