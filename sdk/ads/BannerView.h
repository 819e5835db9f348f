// A banner view of the ads stand-in (see MobileAds.h for threads, time and units). It shows nothing
// until it has an ad and Show() was called; every filled load (LoadAd) raises the loaded event and
// leaves the new ad in the view, every unfilled one raises failed-to-load with the SDK's message and
// keeps whatever ad the view had. Destroy() (or the destructor) removes it from the screen and
// cancels pending events: no handler runs afterwards. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdk/ads/AdCore.h"
#include "sdk/ads/MobileAds.h"

namespace mirabelto::sdk::ads {

namespace detail {
struct BannerCore : AdCore {
    AdSize size;
    AdPosition position = AdPosition::Top;
    bool hasAd = false;
    bool visible = false;
    std::vector<std::function<void()>> onLoaded;
    std::vector<std::function<void(const std::string&)>> onFailedToLoad;
};
}  // namespace detail

class BannerView {
  public:
    BannerView(std::string adUnitId_, AdSize size_, AdPosition position_);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void AddLoadedHandler(std::function<void()> handler_);
    void AddFailedToLoadHandler(std::function<void(const std::string&)> handler_);

    void LoadAd(const AdRequest& request_);
    void Show();
    void Hide();
    void Destroy();

    const std::string& AdUnitId() const { return m_core->adUnitId; }
    AdSize Size() const { return m_core->size; }
    AdPosition Position() const { return m_core->position; }
    bool HasAd() const { return m_core->hasAd; }
    bool Visible() const { return m_core->visible; }
    bool Destroyed() const { return m_core->destroyed; }

  private:
    std::shared_ptr<detail::BannerCore> m_core;
};

}  // namespace mirabelto::sdk::ads
