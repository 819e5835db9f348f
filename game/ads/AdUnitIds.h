// The four ad unit identifiers: settings of the build (CMake cache variables MIRABELTO_AD_*).
#pragma once

#include "mirabelto/GameBuildConfig.h"

namespace mirabelto::game {

struct AdUnitIds {
    static constexpr const char* Banner = build::AdBannerId;
    static constexpr const char* BannerInHouse = build::AdBannerHouseId;
    static constexpr const char* BannerLarge = build::AdBannerLargeId;
    static constexpr const char* Interstitial = build::AdInterstitialId;
};

}  // namespace mirabelto::game
