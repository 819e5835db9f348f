#include "game/ads/AdsMobBanner.h"

#include "engine/core/Engine.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/AdUnitIds.h"
#include "game/ads/AdsOverlay.h"
#include "game/ads/AdsTrace.h"
#include "sdk/ads/MobileAds.h"

namespace mirabelto::game {

void AdsMobBannerBase::Setup() {
    const std::string id = AdUnitId();
    if (m_ads) m_ads->Destroy();
    m_ads = std::make_unique<sdk::ads::BannerView>(id, m_size, m_position);
    AdsTrace(id, "setup");
    // The view clears its handlers when destroyed, and this unit destroys it before it goes, so
    // `this` is alive whenever these run.
    m_ads->AddLoadedHandler([this, id] {
        AdsTrace(id, "loaded");
        Show();
        if (onAnswer) onAnswer(true);
    });
    // The banner itself does nothing more on a failure; the screen under it may close up.
    m_ads->AddFailedToLoadHandler([this, id](const std::string&) {
        AdsTrace(id, "failed");
        if (onAnswer) onAnswer(false);
    });
    m_ads->LoadAd(sdk::ads::AdRequest::Builder().Build());
    AdsTrace(id, "load");
}

float AdsMobBannerBase::BottomSpace(const Canvas* canvas_) const {
    if (m_position != AdPosition::Bottom || !Engine::Exists()) return 0;
    UiSystem* ui = Engine::Get().GetSystem<UiSystem>();
    const Canvas* ads = AdsOverlay::BannerCanvas();
    if (!ui || !ads) return 0;
    // Through screen pixels: the overlay and the screen's canvases may be scaled differently.
    const sdk::ads::AdRect frame = sdk::ads::MobileAds::FrameFor(m_size, m_position);
    const Vec2 top = ui->CanvasToScreen({frame.x, frame.y + frame.height}, ads);
    const float bottom = ui->ScreenToCanvas({top.x, float(Screen::Current().h)}, canvas_).y;
    return ui->ScreenToCanvas(top, canvas_).y - bottom;
}

void AdsMobBannerBase::Release() {
    if (!m_ads) return;
    AdsTrace(m_ads->AdUnitId(), "release");
    m_ads->Destroy();
    m_ads.reset();
}

void AdsMobBannerBase::Load() {}

void AdsMobBannerBase::Show() {
    if (!m_ads) return;
    m_ads->Show();
    AdsTrace(m_ads->AdUnitId(), "show");
}

std::string AdsMobBanner::AdUnitId() const {
    return AdUnitIds::Banner;
}

std::string AdsMobBannerInHouse::AdUnitId() const {
    return AdUnitIds::BannerInHouse;
}

std::string AdsMobBannerLarge::AdUnitId() const {
    return AdUnitIds::BannerLarge;
}

}  // namespace mirabelto::game
