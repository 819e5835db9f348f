// Base of plain ad units: the five callback slots and the public operations, each of which only
// calls its protected counterpart. Nothing in the game derives from it yet.
#pragma once

#include "game/ads/IAds.h"

namespace mirabelto::game {

class AdsBase : public IAds {
  public:
    const AdsCallback& OnClose() const { return m_onClose; }
    AdsBase& SetOnClose(AdsCallback callback_) {
        m_onClose = std::move(callback_);
        return *this;
    }
    const AdsCallback& OnComplete() const { return m_onComplete; }
    AdsBase& SetOnComplete(AdsCallback callback_) {
        m_onComplete = std::move(callback_);
        return *this;
    }
    const AdsCallback& OnLoaded() const { return m_onLoaded; }
    AdsBase& SetOnLoaded(AdsCallback callback_) {
        m_onLoaded = std::move(callback_);
        return *this;
    }
    const AdsCallback& OnStop() const { return m_onStop; }
    AdsBase& SetOnStop(AdsCallback callback_) {
        m_onStop = std::move(callback_);
        return *this;
    }
    const AdsCodeCallback& OnFailed() const { return m_onFailed; }
    AdsBase& SetOnFailed(AdsCodeCallback callback_) {
        m_onFailed = std::move(callback_);
        return *this;
    }

    void Setup() override { setup(); }
    void Release() override { release(); }
    void Load() override { load(); }
    void Show() override { show(); }

  protected:
    virtual void setup() = 0;
    virtual void release() = 0;
    virtual void load() = 0;
    virtual void show() = 0;

    AdsCallback m_onClose, m_onComplete, m_onLoaded, m_onStop;
    AdsCodeCallback m_onFailed;
};

}  // namespace mirabelto::game
