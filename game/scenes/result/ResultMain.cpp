#include "game/scenes/result/ResultMain.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Window.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsOverlay.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/result/ResultScore.h"
#include "game/scenes/result/URL.h"
#include "game/services/AppSaveManager.h"
#include "game/services/AppSoundManager.h"
#include "game/ui/SocialShare.h"
#include "game/ui/UIPop.h"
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
    fields_.Reference("m_share", m_share);
    fields_.Reference("m_notice", m_notice);
    fields_.Reference("m_noticeText", m_noticeText);
    fields_.Reference("m_newBest", m_newBest);
    fields_.Reference("m_burst", m_burst);
    fields_.Reference("m_panel", m_panel);
}

Routine ResultMain::SetUp(AppGame::Level level_, std::int32_t score_) {
    m_level = level_;
    PreparePop(m_newBest.Get());
    // The unit is a member, so its handlers never outlive this board.
    m_banner.onAnswer = [this](bool filled_) {
        if (!filled_ && !m_closed) {
            m_closed = true;
            StartRoutine(closeUp());
        }
    };
    m_banner.Setup();
    // Whatever the screen's shape, the large banner covers no button.
    if (RectTransform* buttons = m_buttons ? m_buttons->rectTransform() : nullptr) {
        const Vec2 p = buttons->anchoredPosition();
        buttons->SetAnchoredPosition(
            {p.x, m_banner.BottomSpace(Canvas::RootCanvasOf(*m_buttons)) + BANNER_GAP});
        m_buttonsAt = buttons->anchoredPosition();
    }
    if (RectTransform* panel = m_panel ? m_panel->rectTransform() : nullptr)
        m_panelAt = panel->anchoredPosition();
    if (RectTransform* notice = m_notice ? m_notice->rectTransform() : nullptr)
        m_noticeAt = notice->anchoredPosition();
    AppSaveManager* save = AppSaveManager::Instance();
    if (ResultScore* s = m_score.Get()) s->Setup(score_);
    if (ResultScore* s = m_high.Get()) s->Setup(save ? save->Score().GetHigh() : 0);
    if (ResultScore* s = m_total.Get()) s->Setup(save ? save->Score().GetTotal() : 0);
    co_await NextFrame();
}

void ResultMain::ShowNewBest() {
    PlayPop(m_newBest.Get());
    if (m_burst) StartRoutine(burst());
}

Routine ResultMain::burst() {
    ParticleEmitter* emitter = m_burst.Get();
    emitter->gameObject().SetActive(true);
    emitter->Play();
    co_await Seconds(BURST_SECONDS);
    if (!m_burst) co_return;
    // Brought up to now at the old rate first (the emitter only catches up when drawn or counted),
    // then no new sparkles while the ones out already fly on and fade (Stop would wipe them).
    (void)m_burst->ParticleCount();
    m_burst->SetRate(0);
}

float ResultMain::closedShift() const {
    const RectTransform* panel = m_panel ? m_panel->rectTransform() : nullptr;
    if (!panel || !m_buttons) return 0;
    // The board's top edge below the top of the screen, and the buttons' bottom edge above its
    // bottom (both anchored so in the template).
    const float above = -(m_panelAt.y + (1 - panel->pivot().y) * panel->Size().y);
    const float below = m_buttonsAt.y;
    return std::max(0.0f, (below - above) / 2);
}

Routine ResultMain::closeUp() {
    const float target = closedShift();
    for (float t = 0; t < CLOSE_SECONDS; t += Engine::Get().DeltaTime()) {
        const float k = t / CLOSE_SECONDS;
        placeBoard(target * k * (2 - k));  // eases out
        co_await NextFrame();
    }
    placeBoard(target);
}

void ResultMain::placeBoard(float shift_) {
    auto place = [shift_](GameObject* o_, Vec2 at_) {
        if (RectTransform* r = o_ ? o_->rectTransform() : nullptr)
            r->SetAnchoredPosition({at_.x, at_.y - shift_});
    };
    place(m_panel.Get(), m_panelAt);
    place(m_notice.Get(), m_noticeAt);
    place(m_buttons.Get(), m_buttonsAt);
}

void ResultMain::OnStart() {
    if (Button* b = m_top.Get()) b->AddListener([this] { onTop(); });
    if (Button* b = m_retry.Get()) b->AddListener([this] { onRetry(); });
    if (Button* b = m_review.Get()) b->AddListener([this] { onReview(); });
    if (Button* b = m_share.Get()) b->AddListener([this] { onShare(); });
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
    // Every open starts a browser (a tab, a process); a double tap or a drumming finger would
    // start one each.
    const double now = Engine::Get().Time();
    if (m_reviewOpened && now - m_reviewTime < REVIEW_GAP) return;
    m_reviewOpened = true;
    m_reviewTime = now;
    URL::Open(build::StoreUrl);
}

void ResultMain::onShare() {
    clickPlay();
    SocialShare* share = gameObject().GetComponent<SocialShare>();
    if (!share) {
        Log::Error("ResultMain: the result board has no SocialShare; nothing to share");
        return;
    }
    Ref<ResultMain> self(this);
    share->OnPostShareScreenShot([self] {
        if (self) self->onShared();
    });
    // The capture is of this frame (the request above has just asked for it): the banners' canvas
    // sits that one frame out, so the shared picture is the board without the ad.
    if (Canvas* ads = AdsOverlay::BannerCanvas(); ads && ads->gameObject().activeSelf()) {
        ads->gameObject().SetActive(false);
        Engine::Get().AtEndOfFrame([banners = Ref<GameObject>(&ads->gameObject())] {
            if (banners) banners->SetActive(true);
        });
    }
}

namespace {
// Why the picture could not be saved, where it is worth saying: a catalogue key, or "".
const char* notSavedReason(int error_) {
    switch (error_) {
        case ENOSPC:
        case EDQUOT:
            return "result.notsaved.full";
        case EISDIR:
            return "result.notsaved.folder";
        case EACCES:
        case EPERM:
        case EROFS:
            return "result.notsaved.denied";
        default:
            return "";
    }
}
}  // namespace

void ResultMain::showSharedText() {
    const Localization* l = Localization::Current();
    if (!l) return;
    std::string message = m_shared.saved ? l->Get("result.saved") : l->Get("result.notsaved");
    if (const char* reason = notSavedReason(m_shared.error); !m_shared.saved && *reason)
        message += "\n" + l->Get(reason);
    if (m_shared.copied) message += "\n" + l->Get("result.copied");
    if (Text* t = m_noticeText.Get()) t->SetText(message);
}

void ResultMain::OnLanguageChanged() {
    if (Text* t = m_noticeText.Get(); t && !t->text().empty()) showSharedText();
}

void ResultMain::onShared() {
    SocialShare* share = gameObject().GetComponent<SocialShare>();
    const std::string path = share ? share->ImgPathScreenShot() : std::string();
    // The capture's own word, not a file's existence: a folder of that name exists too.
    const bool saved = share && share->LastScreenShotSaved();
    // A phone would hand both to its share sheet; on the desktop the text goes where the player
    // can paste it beside the saved picture.
    bool copied = false;
    if (Clipboard* clipboard = Engine::Get().GetService<Clipboard>())
        copied = clipboard->SetText(SocialShare::ShareText());
    m_shared = {saved, copied, saved ? 0 : (share ? share->LastScreenShotError() : 0), path};
    // The player gets a short word; where the picture went is for the log (and the README).
    if (saved) Log::Write("share: the picture is saved as " + path);
    showSharedText();
    GameObject* notice = m_notice.Get();
    if (!notice) return;
    // The alphas as the layout gives them, taken before any fading.
    if (m_noticeLook.empty()) {
        for (auto& c : notice->components())
            if (Graphic* g = Graphic::Of(*c)) m_noticeLook.emplace_back(Ref<Graphic>(g), g->alpha());
        if (Text* t = m_noticeText.Get()) m_noticeLook.emplace_back(Ref<Graphic>(t), t->alpha());
    }
    setNoticeFade(1);
    notice->SetActive(true);
    StartRoutine(showNotice(++m_noticeRun));
}

Routine ResultMain::showNotice(int run_) {
    co_await Seconds(NOTICE_SECONDS);
    for (float t = 0; t < NOTICE_FADE; t += Engine::Get().DeltaTime()) {
        if (run_ != m_noticeRun) co_return;  // a newer notice shows now, at full strength
        setNoticeFade(1 - t / NOTICE_FADE);
        co_await NextFrame();
    }
    if (run_ != m_noticeRun) co_return;
    if (GameObject* notice = m_notice.Get()) notice->SetActive(false);
    setNoticeFade(1);
}

void ResultMain::setNoticeFade(float k_) {
    for (auto& [graphic, alpha] : m_noticeLook)
        if (Graphic* g = graphic.Get()) g->SetAlpha(alpha * k_);
}

}  // namespace mirabelto::game
