// The logic of the end-of-round screen, on the template "InGameEnd/InGameEndMain", which holds
// the pile ("m_charas": the InGameEndCharacters node). Set up while the scene loads: the score is
// saved at once, before anything moves. Once the scene is shown: one second of the closed
// shutter, the shutter opens, the characters drop one every second frame while the overlay's
// counter follows, and two seconds after the last drop the button shows and the pile follows the
// tilt. The button asks for an interstitial; once it has closed or failed to come, the scene
// moves to the result with "level" and "score".
//
// Lifetime: the ad units are members, so leaving the scene takes them (and their SDK objects)
// with it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/ads/AdsMobBanner.h"
#include "game/ads/AdsMobInterstitial.h"
#include "game/app/AppGame.h"
#include "game/app/InGameCharacterParam.h"

namespace mirabelto::game {

class InGameEndCharacters;
class InGameEndUIMain;

class InGameEndMain final : public Behaviour {
    MIRABELTO_COMPONENT(InGameEndMain)
  public:
    static constexpr float SHUTTER_WAIT = 1.0f;  // s of closed shutter after the scene shows
    static constexpr float BUTTON_WAIT = 2.0f;   // s from the last drop to the button and the tilt

    // What runs each frame.
    enum class Step { None, Drop, Tilt };

    // Step-wise: wires the overlay and the pile, sets up the banner and the interstitial, saves
    // the score (the count of params_), then waits one frame. ui_ may be null: the screen then
    // leads on by itself once the pile has settled.
    Routine Setup(AppGame::Level level_, InGameEndUIMain* ui_,
                  const std::vector<InGameCharacterParam>& params_);
    // Once the scene is shown: the wait, the shutter, then the drops.
    void OnStart();

    // Saves a round's score: the high score when it beats it, and the running total.
    // True when score_ raised the saved high score.
    static bool SaveScore(std::int32_t score_);

    Step update() const { return m_update; }
    std::int32_t scoreData() const { return m_scoreData; }
    InGameEndCharacters* charas() const { return m_charas.Get(); }

    void Deserialize(FieldReader& fields_) override;

  protected:
    void Update() override;

  private:
    void doUpdate();
    void end();
    void btnEvent();
    void onLoaded();
    void onClosed();
    void onFailed(std::int32_t code_);
    void nextScene();

    Ref<InGameEndCharacters> m_charas;
    Ref<InGameEndUIMain> m_ui;
    AppGame::Level m_level = AppGame::Level::Easy;
    std::int32_t m_scoreData = 0;
    bool m_newBest = false;  // this round raised the saved high score
    AdsMobInterstitial m_ads;
    AdsMobBanner m_banner{AdPosition::Bottom};
    Step m_update = Step::None;
};

}  // namespace mirabelto::game
