#include "game/scenes/result/ResultMain.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/app/AppSceneManager.h"
#include "game/scenes/result/ResultScore.h"
#include "game/scenes/result/URL.h"
#include "game/services/AppSaveManager.h"
#include "game/services/AppSoundManager.h"
#include "mirabelto/GameBuildConfig.h"

namespace mirabelto::game {
namespace {
void clickPlay() {
    if (AppSoundManager* sound = AppSoundManager::Instance()) sound->ClickPlay();
}
}  // namespace

void ResultMain::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_score", m_score);
    fields_.Reference("m_high", m_high);
    fields_.Reference("m_total", m_total);
    fields_.Reference("m_top", m_top);
    fields_.Reference("m_retry", m_retry);
    fields_.Reference("m_review", m_review);
    fields_.Reference("m_buttons", m_buttons);
}

Routine ResultMain::SetUp(AppGame::Level level_, std::int32_t score_) {
    m_level = level_;
    m_banner.Setup();
    // Whatever the screen's shape, the large banner covers no button.
    if (RectTransform* buttons = m_buttons ? m_buttons->rectTransform() : nullptr) {
        const Vec2 p = buttons->anchoredPosition();
        buttons->SetAnchoredPosition(
            {p.x, m_banner.BottomSpace(Canvas::RootCanvasOf(*m_buttons)) + BANNER_GAP});
    }
    AppSaveManager* save = AppSaveManager::Instance();
    if (ResultScore* s = m_score.Get()) s->Setup(score_);
    if (ResultScore* s = m_high.Get()) s->Setup(save ? save->Score().GetHigh() : 0);
    if (ResultScore* s = m_total.Get()) s->Setup(save ? save->Score().GetTotal() : 0);
    co_await NextFrame();
}

void ResultMain::OnStart() {
    if (Button* b = m_top.Get()) b->AddListener([this] { onTop(); });
    if (Button* b = m_retry.Get()) b->AddListener([this] { onRetry(); });
    if (Button* b = m_review.Get()) b->AddListener([this] { onReview(); });
}

void ResultMain::onTop() {
    m_banner.Release();
    clickPlay();
    if (AppSceneManager* scenes = AppSceneManager::Instance()) scenes->Next(AppScene::SceneType::Home);
}

void ResultMain::onRetry() {
    m_banner.Release();
    clickPlay();
    // Straight into the round: the demonstration is only for the way in from Home.
    if (AppSceneManager* scenes = AppSceneManager::Instance())
        scenes->Next(AppScene::SceneType::InGame,
                     std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::LEVEL, m_level)));
}

void ResultMain::onReview() {
    clickPlay();
    URL::Open(build::StoreUrl);
}

}  // namespace mirabelto::game
