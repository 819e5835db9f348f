// Base of video units: load bookkeeping and a load time-out ticked by AppAdsManager.
//
// States: idle -> Load() -> loading (IsLoading) -> loaded (IsLoaded), failed (IsFailed) or timed out
// (IsTimeOut while still IsLoading) -> Release() -> released (IsRelease, IsLoaded). A new Load()
// resets the time waited and the loading flags, not IsFailed or IsRelease. At construction the
// OnLoaded, OnFailed and OnClose slots hold the bookkeeping below; a kind raises them when its
// video loads, fails or closes, and a user who replaces a slot replaces the bookkeeping with it.
// OnTimeOut is raised at most once per Load, on the first tick whose total reaches TimeOutSeconds;
// with the default of 0 it never is (the limit is reached before any tick). Not copyable: the
// bookkeeping refers to this object.
#pragma once

#include "game/ads/IAds.h"

namespace mirabelto::game {

class AdsVideoBase : public IAds, public IAdsTime {
  public:
    AdsVideoBase();
    AdsVideoBase(const AdsVideoBase&) = delete;
    AdsVideoBase& operator=(const AdsVideoBase&) = delete;

    const AdsCallback& OnClose() const { return m_onClose; }
    AdsVideoBase& SetOnClose(AdsCallback callback_) {
        m_onClose = std::move(callback_);
        return *this;
    }
    const AdsCallback& OnComplete() const { return m_onComplete; }
    AdsVideoBase& SetOnComplete(AdsCallback callback_) {
        m_onComplete = std::move(callback_);
        return *this;
    }
    const AdsCallback& OnLoaded() const { return m_onLoaded; }
    AdsVideoBase& SetOnLoaded(AdsCallback callback_) {
        m_onLoaded = std::move(callback_);
        return *this;
    }
    const AdsCallback& OnStop() const { return m_onStop; }
    AdsVideoBase& SetOnStop(AdsCallback callback_) {
        m_onStop = std::move(callback_);
        return *this;
    }
    const AdsCodeCallback& OnFailed() const { return m_onFailed; }
    AdsVideoBase& SetOnFailed(AdsCodeCallback callback_) {
        m_onFailed = std::move(callback_);
        return *this;
    }

    bool IsLoading() const { return m_isLoading; }
    bool IsLoaded() const { return m_isLoaded; }
    bool IsRelease() const { return m_isRelease; }
    bool IsFailed() const { return m_isFailed; }
    bool IsTimeOut() const { return m_timeOutSeconds <= m_time; }

    void Setup() override;
    void Release() override;
    void Load() override;
    void Show() override;

    const AdsCallback& OnTimeOut() const override { return m_onTimeOut; }
    AdsVideoBase& SetOnTimeOut(AdsCallback callback_) override {
        m_onTimeOut = std::move(callback_);
        return *this;
    }
    float TimeOutSeconds() const override { return m_timeOutSeconds; }
    AdsVideoBase& SetTimeOutSeconds(float seconds_) override {
        m_timeOutSeconds = seconds_;
        return *this;
    }
    void TimeUpdate(float delta_) override;

  protected:
    virtual void setup() = 0;
    virtual void release() = 0;
    virtual void load() = 0;
    virtual void show() = 0;

  private:
    AdsCallback m_onClose, m_onComplete, m_onLoaded, m_onStop;
    AdsCodeCallback m_onFailed;
    AdsCallback m_onTimeOut;
    float m_timeOutSeconds = 0;
    bool m_isLoading = false, m_isLoaded = false, m_isRelease = false, m_isFailed = false;
    float m_time = 0;  // seconds waited in the current load
};

}  // namespace mirabelto::game
