// Base of rewarded units: the callback slots of every ad unit, and operations that do nothing.
// Nothing in the game derives from it yet.
#pragma once

#include <string>

#include "game/ads/IAds.h"

namespace mirabelto::game {

// Holds the callback slots but calls none of them: a derived unit must raise its own events,
// reading the private slots through the public getters. A slot nobody set stays empty, so test it
// before calling, as AdsMobInterstitialBase does. Each setter returns this type, so calls can be
// chained and still reach Load() and Show().
class AdsMobRewardBase : public IAds, public IAdsEvent {
  public:
    // Empty bodies instead of pure ones let a derived unit override just the steps it needs. Until
    // it does, Load() followed by Show() raises no event.
    void Setup() override {}
    void Release() override {}
    void Load() override {}
    void Show() override {}

    const AdsCallback& OnClose() const override { return m_onClose; }
    AdsMobRewardBase& SetOnClose(AdsCallback callback_) override {
        m_onClose = std::move(callback_);
        return *this;
    }
    const AdsCallback& OnComplete() const override { return m_onComplete; }
    AdsMobRewardBase& SetOnComplete(AdsCallback callback_) override {
        m_onComplete = std::move(callback_);
        return *this;
    }
    const AdsCallback& OnLoaded() const override { return m_onLoaded; }
    AdsMobRewardBase& SetOnLoaded(AdsCallback callback_) override {
        m_onLoaded = std::move(callback_);
        return *this;
    }
    const AdsCallback& OnStop() const override { return m_onStop; }
    AdsMobRewardBase& SetOnStop(AdsCallback callback_) override {
        m_onStop = std::move(callback_);
        return *this;
    }
    const AdsCodeCallback& OnFailed() const override { return m_onFailed; }
    AdsMobRewardBase& SetOnFailed(AdsCodeCallback callback_) override {
        m_onFailed = std::move(callback_);
        return *this;
    }

    virtual std::string AdUnitId() const = 0;

  private:
    AdsCallback m_onClose, m_onComplete, m_onLoaded, m_onStop;
    AdsCodeCallback m_onFailed;
};

}  // namespace mirabelto::game
