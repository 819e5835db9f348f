// The result board, on the template "Result/ResultMain": this round's score, the saved high score
// and the saved total ("m_score", "m_high", "m_total": nodes with a ResultScore), and the buttons
// "m_top" (home), "m_retry" (a new round at the same level, straight away) and "m_review" (the
// store page, at most once a REVIEW_GAP; the board stays as it is). The large banner shows from set-up until
// Top or Retry; "m_buttons" (the node holding the buttons, anchored at the bottom) is lifted clear of it.
// When the banner's request fails, the board ("m_panel", anchored at the top), the notice and the
// buttons slide together in CLOSE_SECONDS until they stand as far from the bottom edge as the board
// from the top: no room is kept for a banner that never came.
//
// "m_share" takes a screenshot (of the board without the ad: the banners are left out of the one
// frame captured) through the SocialShare component on the same object; once it is
// saved, the share text goes on the clipboard (when the host has one) and the notice "m_notice"
// (its label "m_noticeText") shows the screenshot's path for NOTICE_SECONDS, then fades away. A
// share whose screenshot could not be written says so in the notice, and why where it can (a full
// disk, a folder in the way, a folder that cannot be written), judged by the capture's own result.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/text/Localization.h"
#include "game/ads/AdsMobBanner.h"
#include "game/app/AppGame.h"

namespace mirabelto {
class Button;
class Graphic;
class ParticleEmitter;
class Text;
}  // namespace mirabelto

namespace mirabelto::game {

class ResultScore;

class ResultMain final : public Behaviour, public Localized {
    MIRABELTO_COMPONENT(ResultMain)
  public:
    static constexpr float BANNER_GAP = 16;  // canvas units between the banner and the buttons
    static constexpr float CLOSE_SECONDS = 0.25f;
    static constexpr float NOTICE_SECONDS = 3.0f;
    static constexpr float NOTICE_FADE = 0.5f;
    static constexpr float BURST_SECONDS = 0.3f;  // how long the new best's sparkles are thrown
    // Review opens the store page at most once in this many seconds of game time; a press within
    // that only clicks.
    static constexpr double REVIEW_GAP = 1.0;

    // Step-wise: the banner, then the three numbers (the high score and the total as saved, this
    // round included); then waits one frame.
    Routine SetUp(AppGame::Level level_, std::int32_t score_);
    // Once the scene is shown: wires the four buttons, for as long as the scene lives.
    void OnStart();
    // The round just raised the high score: the "m_newBest" ribbon pops up and the "m_burst"
    // emitter throws one short burst of sparkles.
    void ShowNewBest();

    AppGame::Level level() const { return m_level; }
    GameObject* notice() const { return m_notice.Get(); }

    void Deserialize(FieldReader& fields_) override;
    // The share notice, if one is up, in the new language.
    void OnLanguageChanged() override;

  private:
    void onTop();
    void onRetry();
    void onReview();
    void onShare();
    void onShared();
    Routine showNotice(int run_);
    Routine burst();
    // How far the whole board moves down once no banner is coming.
    float closedShift() const;
    Routine closeUp();
    void placeBoard(float shift_);
    void setNoticeFade(float k_);  // 1: the layout's alphas, 0: invisible

    Ref<ResultScore> m_score, m_high, m_total;
    Ref<Button> m_top, m_retry, m_review, m_share;
    Ref<GameObject> m_buttons, m_notice, m_newBest, m_panel;
    // The anchored positions the layout gives once the buttons are lifted clear of the banner.
    Vec2 m_buttonsAt, m_panelAt, m_noticeAt;
    bool m_closed = false;
    Ref<ParticleEmitter> m_burst;
    Ref<Text> m_noticeText;
    struct Shared {
        bool saved = false, copied = false;
        int error = 0;  // errno of a failed save
        std::string path;
    } m_shared;
    void showSharedText();
    int m_noticeRun = 0;  // a newer notice takes over the fading of an older one
    bool m_reviewOpened = false;
    double m_reviewTime = 0;  // the game time of the last store page opened
    std::vector<std::pair<Ref<Graphic>, float>> m_noticeLook;
    AppGame::Level m_level = AppGame::Level::Easy;
    AdsMobBannerLarge m_banner;
};

}  // namespace mirabelto::game
