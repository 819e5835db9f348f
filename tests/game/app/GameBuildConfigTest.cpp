#include <gtest/gtest.h>

#include <string>

#include "mirabelto/GameBuildConfig.h"

// The settings come from CMake cache variables; a name CMake does not know becomes an empty string.
TEST(GameBuildConfig, EverySettingIsFilledIn) {
    namespace b = mirabelto::game::build;
    for (const char* value : {b::AppId, b::StoreUrl, b::ShareUrl, b::AdBannerId, b::AdBannerHouseId,
                              b::AdBannerLargeId, b::AdInterstitialId}) {
        const std::string v = value;
        EXPECT_FALSE(v.empty());
        EXPECT_EQ(v.find('@'), std::string::npos) << v;
    }
}
