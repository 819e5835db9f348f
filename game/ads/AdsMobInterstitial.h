// Full-screen interstitial units over the ads SDK. Setup() creates the SDK interstitial and wires
// its events: loaded raises OnLoaded; failed-to-load raises OnFailed(1) (always 1: the SDK gives a
// message, not a number) and logs the message; closed (the player dismissed the shown ad) raises
// OnClose. OnComplete and OnStop are never raised. The slots are read when the event comes, so
// set them after Setup. Load() requests an ad; Show() shows a loaded one and otherwise does
// nothing; Release() destroys the SDK object. Before Setup and after Release, Load, Show and
// Release do nothing. The destructor releases. Main thread (frame loop) only.
#pragma once

#include <memory>
#include <string>

#include "game/ads/IAds.h"
#include "sdk/ads/InterstitialAd.h"

namespace mirabelto::game {

class AdsMobInterstitialBase : public IAds, public IAdsEvent {
  public:
    AdsMobInterstitialBase() = default;
    ~AdsMobInterstitialBase() override = default;  // the SDK object destroys itself
    AdsMobInterstitialBase(const AdsMobInterstitialBase&) = delete;
    AdsMobInterstitialBase& operator=(const AdsMobInterstitialBase&) = delete;

    void Setup() override;
    void Release() override;
    void Load() override;
    void Show() override;

    const AdsCallback& OnClose() const override { return m_onClose; }
    AdsMobInterstitialBase& SetOnClose(AdsCallback callback_) override {
        m_onClose = std::move(callback_);
        return *this;
    }
    const AdsCallback& OnComplete() const override { return m_onComplete; }
    AdsMobInterstitialBase& SetOnComplete(AdsCallback callback_) override {
        m_onComplete = std::move(callback_);
        return *this;
    }
    const AdsCallback& OnLoaded() const override { return m_onLoaded; }
    AdsMobInterstitialBase& SetOnLoaded(AdsCallback callback_) override {
        m_onLoaded = std::move(callback_);
        return *this;
    }
    const AdsCallback& OnStop() const override { return m_onStop; }
    AdsMobInterstitialBase& SetOnStop(AdsCallback callback_) override {
        m_onStop = std::move(callback_);
        return *this;
    }
    const AdsCodeCallback& OnFailed() const override { return m_onFailed; }
    AdsMobInterstitialBase& SetOnFailed(AdsCodeCallback callback_) override {
        m_onFailed = std::move(callback_);
        return *this;
    }

    virtual std::string AdUnitId() const = 0;
    // The SDK object, or nullptr before Setup and after Release.
    const sdk::ads::InterstitialAd* Ad() const { return m_ads.get(); }

  private:
    AdsCallback m_onClose, m_onComplete, m_onLoaded, m_onStop;
    AdsCodeCallback m_onFailed;
    std::unique_ptr<sdk::ads::InterstitialAd> m_ads;
};

class AdsMobInterstitial : public AdsMobInterstitialBase {
  public:
    std::string AdUnitId() const override;
};

}  // namespace mirabelto::game
