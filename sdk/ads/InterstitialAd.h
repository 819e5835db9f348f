// A full-screen interstitial of the ads stand-in (see MobileAds.h for threads and time). LoadAd is
// answered by loaded (an ad waits: IsLoaded) or failed-to-load with the SDK's message. Show() puts a
// waiting ad on the screen (opening event) and uses it up; it stays until the player dismisses it
// (MobileAds::DismissInterstitial), which raises closed. The stand-in never sends the player out of
// the app, so leaving-application is never raised. Destroy() (or the destructor) takes it off the
// screen without a closed event and cancels pending events. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sdk/ads/AdCore.h"
#include "sdk/ads/MobileAds.h"

namespace mirabelto::sdk::ads {

namespace detail {
struct InterstitialCore : AdCore {
    bool loaded = false;
    bool showing = false;
    std::vector<std::function<void()>> onLoaded, onOpening, onClosed, onLeavingApplication;
    std::vector<std::function<void(const std::string&)>> onFailedToLoad;
};
}  // namespace detail

class InterstitialAd {
  public:
    explicit InterstitialAd(std::string adUnitId_);
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    void AddLoadedHandler(std::function<void()> handler_);
    void AddFailedToLoadHandler(std::function<void(const std::string&)> handler_);
    void AddOpeningHandler(std::function<void()> handler_);
    void AddClosedHandler(std::function<void()> handler_);
    void AddLeavingApplicationHandler(std::function<void()> handler_);

    void LoadAd(const AdRequest& request_);
    bool IsLoaded() const;
    void Show();
    void Destroy();

    const std::string& AdUnitId() const { return m_core->adUnitId; }
    bool Showing() const { return m_core->showing; }
    bool Destroyed() const { return m_core->destroyed; }

  private:
    std::shared_ptr<detail::InterstitialCore> m_core;
};

}  // namespace mirabelto::sdk::ads
