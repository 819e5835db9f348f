#include "game/ads/AdsMobBanner.h"

#include "game/ads/AdUnitIds.h"
#include "game/ads/AdsTrace.h"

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
    });
    // Nothing handles a failed banner; the line is only for the trace.
    m_ads->AddFailedToLoadHandler([id](const std::string&) { AdsTrace(id, "failed"); });
    m_ads->LoadAd(sdk::ads::AdRequest::Builder().Build());
    AdsTrace(id, "load");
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
