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

namespace {

// One load of `core_`; a filled answer, in scheduler mode, schedules the refresh that follows it.
void loadBanner(const std::shared_ptr<detail::BannerCore>& core_, bool refreshes_) {
    // The answer holds the core weakly: a view destroyed meanwhile has cancelled it anyway.
    std::weak_ptr<detail::BannerCore> weak = core_;
    detail::RequestLoad(core_, [weak, refreshes_](bool filled_, const std::string& message_) {
        auto core = weak.lock();
        if (!core) return;
        if (filled_) {
            const bool changed = !core->hasAd && core->visible;
            core->hasAd = true;
            if (changed) detail::ShownChanged();
            if (refreshes_ && MobileAds::GetSettings().bannerRefreshSeconds > 0) {
                // A refresh is a request like any other, made when the previous ad has been up for
                // the refresh time; the request itself is timed by loadSeconds.
                const double wait = MobileAds::GetSettings().bannerRefreshSeconds;
                detail::RequestAfter(core, wait, [weak] {
                    if (auto c = weak.lock(); c && !c->destroyed) loadBanner(c, true);
                });
            }
            detail::Raise(core->onLoaded);
        } else {
            detail::Raise(core->onFailedToLoad, message_);
        }
    });
}

}  // namespace

void BannerView::LoadAd(const AdRequest&) {
    if (m_core->destroyed) return;
    loadBanner(m_core, detail::HasScheduler());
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
