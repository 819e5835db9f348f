#include "game/ads/AdsMobInterstitial.h"

#include "game/ads/AdUnitIds.h"
#include "game/ads/AdsTrace.h"
#include "game/app/App.h"

namespace mirabelto::game {

void AdsMobInterstitialBase::Setup() {
    const std::string id = AdUnitId();
    if (m_ads) m_ads->Destroy();
    m_ads = std::make_unique<sdk::ads::InterstitialAd>(id);
    AdsTrace(id, "setup");
    // The handlers capture `this`: the SDK object drops them when destroyed, which this unit does
    // before it goes. A callback may release the unit, so nothing of it is touched after a raise.
    m_ads->AddLoadedHandler([this, id] {
        AdsTrace(id, "loaded");
        if (m_onLoaded) m_onLoaded();
    });
    m_ads->AddFailedToLoadHandler([this, id](const std::string& message_) {
        AdsTrace(id, "failed");
        if (m_onFailed) m_onFailed(1);
        App::Log("mob video failed load event received message:" + message_, "ffff00");
    });
    m_ads->AddOpeningHandler([] {});
    m_ads->AddClosedHandler([this, id] {
        AdsTrace(id, "close");
        if (m_onClose) m_onClose();
    });
    m_ads->AddLeavingApplicationHandler([] {});
}

void AdsMobInterstitialBase::Release() {
    if (!m_ads) return;
    AdsTrace(m_ads->AdUnitId(), "release");
    m_ads->Destroy();
    m_ads.reset();
}

void AdsMobInterstitialBase::Load() {
    if (!m_ads) return;
    m_ads->LoadAd(sdk::ads::AdRequest::Builder().Build());
    AdsTrace(m_ads->AdUnitId(), "load");
}

void AdsMobInterstitialBase::Show() {
    if (!m_ads || !m_ads->IsLoaded()) return;
    AdsTrace(m_ads->AdUnitId(), "show");
    m_ads->Show();
}

std::string AdsMobInterstitial::AdUnitId() const {
    return AdUnitIds::Interstitial;
}

}  // namespace mirabelto::game
