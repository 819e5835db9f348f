// The result board, on the template "Result/ResultMain": this round's score, the saved high score
// and the saved total ("m_score", "m_high", "m_total": nodes with a ResultScore), and the buttons
// "m_top" (home), "m_retry" (a new round at the same level, straight away) and "m_review" (the
// store page; the board stays as it is). The large banner shows from set-up until Top or Retry;
// "m_buttons" (the node holding the buttons, anchored at the bottom) is lifted clear of it.
#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/ads/AdsMobBanner.h"
#include "game/app/AppGame.h"

namespace mirabelto {
class Button;
}

namespace mirabelto::game {

class ResultScore;

class ResultMain final : public Behaviour {
    MIRABELTO_COMPONENT(ResultMain)
  public:
    static constexpr float BANNER_GAP = 16;  // canvas units between the banner and the buttons

    // Step-wise: the banner, then the three numbers (the high score and the total as saved, this
    // round included); then waits one frame.
    Routine SetUp(AppGame::Level level_, std::int32_t score_);
    // Once the scene is shown: wires the three buttons, for as long as the scene lives.
    void OnStart();

    AppGame::Level level() const { return m_level; }

    void Deserialize(FieldReader& fields_) override;

  private:
    void onTop();
    void onRetry();
    void onReview();

    Ref<ResultScore> m_score, m_high, m_total;
    Ref<Button> m_top, m_retry, m_review;
    Ref<GameObject> m_buttons;
    AppGame::Level m_level = AppGame::Level::Easy;
    AdsMobBannerLarge m_banner;
};

}  // namespace mirabelto::game
