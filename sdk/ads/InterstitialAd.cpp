/*
 * Runs an interstitial through its load, show and destroy steps on a shared InterstitialCore.
 * LoadAd hands a callback to RequestLoad, whose answer sets the loaded flag that Show later trades
 * for the showing flag. The flags are separate, so another ad can load while one is up, but Show
 * ignores it until the first is gone.
 */
#include "sdk/ads/InterstitialAd.h"

namespace mirabelto::sdk::ads {

InterstitialAd::InterstitialAd(std::string adUnitId_) : m_core(std::make_shared<detail::InterstitialCore>()) {
    m_core->adUnitId = std::move(adUnitId_);
    detail::Register(m_core);
}

InterstitialAd::~InterstitialAd() {
    Destroy();
}

void InterstitialAd::AddLoadedHandler(std::function<void()> handler_) {
    if (!m_core->destroyed) m_core->onLoaded.push_back(std::move(handler_));
}

void InterstitialAd::AddFailedToLoadHandler(std::function<void(const std::string&)> handler_) {
    if (!m_core->destroyed) m_core->onFailedToLoad.push_back(std::move(handler_));
}

void InterstitialAd::AddOpeningHandler(std::function<void()> handler_) {
    if (!m_core->destroyed) m_core->onOpening.push_back(std::move(handler_));
}

void InterstitialAd::AddClosedHandler(std::function<void()> handler_) {
    if (!m_core->destroyed) m_core->onClosed.push_back(std::move(handler_));
}

void InterstitialAd::AddLeavingApplicationHandler(std::function<void()> handler_) {
    if (!m_core->destroyed) m_core->onLeavingApplication.push_back(std::move(handler_));
}

void InterstitialAd::LoadAd(const AdRequest&) {
    if (m_core->destroyed) return;
    std::weak_ptr<detail::InterstitialCore> weak = m_core;
    detail::RequestLoad(m_core, [weak](bool filled_, const std::string& message_) {
        // The lock keeps the core alive through the handlers, even if one deletes this ad.
        auto core = weak.lock();
        if (!core) return;
        if (filled_) {
            // Set before the handlers run, so one of them can call Show() at once.
            core->loaded = true;
            detail::Raise(core->onLoaded);
        } else {
            // An ad already waiting stays loaded after a failed request.
            detail::Raise(core->onFailedToLoad, message_);
        }
    });
}

bool InterstitialAd::IsLoaded() const {
    return !m_core->destroyed && m_core->loaded;
}

void InterstitialAd::Show() {
    if (!IsLoaded() || m_core->showing) return;
    m_core->loaded = false;  // an ad is shown once
    m_core->showing = true;
    detail::ShownChanged();
    detail::Raise(m_core->onOpening);
}

void InterstitialAd::Destroy() {
    // Read before the flags are cleared; a second Destroy(), as from the destructor, finds false
    // and reports no change.
    const bool wasShowing = m_core->showing;
    detail::DestroyCore(*m_core);
    m_core->loaded = false;
    m_core->showing = false;
    if (wasShowing) detail::ShownChanged();
    // Emptied here because a worker job may still hold the core, and with it whatever the handlers
    // captured.
    m_core->onLoaded.clear();
    m_core->onFailedToLoad.clear();
    m_core->onOpening.clear();
    m_core->onClosed.clear();
    m_core->onLeavingApplication.clear();
}

}  // namespace mirabelto::sdk::ads
