// Banner units over the ads SDK. Setup() creates the banner view and requests an ad; every loaded
// event (the first, and each refresh) calls Show(); a failed load leaves the banner invisible and
// raises nothing. Load() does nothing. Release() destroys the view and may be called again (or
// before Setup) harmlessly; so may Show(). The destructor releases. Main thread (frame loop) only.
//
// Sizes: the smart banner spans the screen's width with a height the SDK chooses for the screen;
// the medium rectangle is 300 x 250 canvas units. Positions: top or bottom, centred.
//   AdsMobBanner()                      smart banner at the top
//   AdsMobBanner(AdPosition::Bottom)    smart banner at the bottom
//   AdsMobBannerLarge()                 medium rectangle at the bottom
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/ads/IAds.h"
#include "sdk/ads/BannerView.h"

namespace mirabelto {
class Canvas;
}

namespace mirabelto::game {

using AdSize = sdk::ads::AdSize;
using AdPosition = sdk::ads::AdPosition;

class AdsMobBannerBase : public IAds {
  public:
    AdsMobBannerBase() : AdsMobBannerBase(AdSize::SmartBanner(), AdPosition::Top) {}
    explicit AdsMobBannerBase(AdSize size_) : AdsMobBannerBase(size_, AdPosition::Top) {}
    explicit AdsMobBannerBase(AdPosition position_) : AdsMobBannerBase(AdSize::SmartBanner(), position_) {}
    AdsMobBannerBase(AdSize size_, AdPosition position_) : m_size(size_), m_position(position_) {}
    ~AdsMobBannerBase() override = default;  // the SDK object destroys itself
    AdsMobBannerBase(const AdsMobBannerBase&) = delete;
    AdsMobBannerBase& operator=(const AdsMobBannerBase&) = delete;

    AdSize Size() const { return m_size; }
    AdPosition Position() const { return m_position; }
    // The SDK view, or nullptr before Setup and after Release.
    const sdk::ads::BannerView* View() const { return m_ads.get(); }

    void Setup() override;
    void Release() override;
    void Load() override;
    void Show() override;
    virtual std::string AdUnitId() const = 0;

    // Called with true on each loaded event and false on each failed one, after the unit's own
    // handling: a screen that keeps room for the banner can close it up when none comes.
    std::function<void(bool filled_)> onAnswer;

    // How far above the screen's bottom edge a bottom banner's place reaches, in the units of
    // canvas_ (nullptr: the world view of sprite displays), whether an ad shows there now or not:
    // what a screen keeps clear under it. 0 for a top banner, and before the ads overlay exists.
    // The SDK sizes banners in its own screen units, which need not be the screen's canvas units.
    float BottomSpace(const Canvas* canvas_ = nullptr) const;

  private:
    AdSize m_size;
    AdPosition m_position;
    std::unique_ptr<sdk::ads::BannerView> m_ads;
};

class AdsMobBanner : public AdsMobBannerBase {
  public:
    using AdsMobBannerBase::AdsMobBannerBase;
    std::string AdUnitId() const override;
};

class AdsMobBannerInHouse : public AdsMobBannerBase {
  public:
    using AdsMobBannerBase::AdsMobBannerBase;
    std::string AdUnitId() const override;
};

class AdsMobBannerLarge : public AdsMobBannerBase {
  public:
    AdsMobBannerLarge() : AdsMobBannerBase(AdSize::MediumRectangle(), AdPosition::Bottom) {}
    explicit AdsMobBannerLarge(AdPosition position_)
        : AdsMobBannerBase(AdSize::MediumRectangle(), position_) {}
    std::string AdUnitId() const override;
};

}  // namespace mirabelto::game
