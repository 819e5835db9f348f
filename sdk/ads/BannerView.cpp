#include "sdk/ads/BannerView.h"

namespace mirabelto::sdk::ads {

BannerView::BannerView(std::string adUnitId_, AdSize size_, AdPosition position_)
    : m_core(std::make_shared<detail::BannerCore>()) {
    m_core->adUnitId = std::move(adUnitId_);
    m_core->size = size_;
    m_core->position = position_;
    detail::Register(m_core);
}

BannerView::~BannerView() {
    Destroy();
}

void BannerView::AddLoadedHandler(std::function<void()> handler_) {
    if (!m_core->destroyed) m_core->onLoaded.push_back(std::move(handler_));
}

void BannerView::AddFailedToLoadHandler(std::function<void(const std::string&)> handler_) {
    if (!m_core->destroyed) m_core->onFailedToLoad.push_back(std::move(handler_));
}

void BannerView::LoadAd(const AdRequest&) {
    if (m_core->destroyed) return;
    // The answer holds the core, not the view: the view may be gone by then.
    std::weak_ptr<detail::BannerCore> weak = m_core;
    detail::RequestLoad(m_core, [weak](bool filled_, const std::string& message_) {
        auto core = weak.lock();
        if (!core) return;
        if (filled_) {
            const bool changed = !core->hasAd && core->visible;
            core->hasAd = true;
            if (changed) detail::ShownChanged();
            detail::Raise(core->onLoaded);
        } else {
            detail::Raise(core->onFailedToLoad, message_);
        }
    });
}

void BannerView::Show() {
    if (m_core->destroyed || m_core->visible) return;
    m_core->visible = true;
    if (m_core->hasAd) detail::ShownChanged();
}

void BannerView::Hide() {
    if (!m_core->visible) return;
    m_core->visible = false;
    if (m_core->hasAd) detail::ShownChanged();
}

void BannerView::Destroy() {
    const bool wasShown = !m_core->destroyed && m_core->visible && m_core->hasAd;
    detail::DestroyCore(*m_core);
    m_core->visible = false;
    if (wasShown) detail::ShownChanged();
    m_core->onLoaded.clear();
    m_core->onFailedToLoad.clear();
}

}  // namespace mirabelto::sdk::ads
