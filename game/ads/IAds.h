// The contracts every ad unit keeps. Callbacks are plain function objects; an empty slot is
// allowed and checked before every raise.
#pragma once

#include <cstdint>
#include <functional>

namespace mirabelto::game {

using AdsCallback = std::function<void()>;
using AdsCodeCallback = std::function<void(std::int32_t)>;

class IAds {
  public:
    virtual ~IAds() = default;
    virtual void Setup() = 0;
    virtual void Release() = 0;
    virtual void Load() = 0;
    virtual void Show() = 0;
};

class IAdsEvent {
  public:
    virtual ~IAdsEvent() = default;
    virtual const AdsCallback& OnClose() const = 0;
    virtual IAdsEvent& SetOnClose(AdsCallback callback_) = 0;
    virtual const AdsCallback& OnComplete() const = 0;
    virtual IAdsEvent& SetOnComplete(AdsCallback callback_) = 0;
    virtual const AdsCallback& OnLoaded() const = 0;
    virtual IAdsEvent& SetOnLoaded(AdsCallback callback_) = 0;
    virtual const AdsCallback& OnStop() const = 0;
    virtual IAdsEvent& SetOnStop(AdsCallback callback_) = 0;
    virtual const AdsCodeCallback& OnFailed() const = 0;
    virtual IAdsEvent& SetOnFailed(AdsCodeCallback callback_) = 0;
};

class IAdsTime {
  public:
    virtual ~IAdsTime() = default;
    virtual const AdsCallback& OnTimeOut() const = 0;
    virtual IAdsTime& SetOnTimeOut(AdsCallback callback_) = 0;
    virtual float TimeOutSeconds() const = 0;
    virtual IAdsTime& SetTimeOutSeconds(float seconds_) = 0;
    // `delta_` in seconds of frame time.
    virtual void TimeUpdate(float delta_) = 0;
};

}  // namespace mirabelto::game
