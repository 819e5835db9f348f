#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/GameCommandLine.h"

using namespace mirabelto;

TEST(GameCommandLine, AutoplayAndAdsReachTheGameOptionsInBothSpellings) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--autoplay", "mixed", "--ads", "nofill"},
          std::vector<std::string>{"--autoplay=mixed", "--ads=nofill"}}) {
        game::GameOptions options;
        std::string error;
        ASSERT_TRUE(CommandLine::Parse(args, &error, game::GameCommandLineOptions(options))) << error;
        EXPECT_EQ(options.autoplay, "mixed");
        EXPECT_FALSE(options.adsFill);
    }
    game::GameOptions defaults;
    std::string error;
    ASSERT_TRUE(CommandLine::Parse({"--headless"}, &error, game::GameCommandLineOptions(defaults)));
    EXPECT_EQ(defaults.autoplay, "");
    EXPECT_TRUE(defaults.adsFill);
}

TEST(GameCommandLine, BadValuesAreRefusedAndTheUsageListsBoth) {
    game::GameOptions options;
    const auto extra = game::GameCommandLineOptions(options);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--autoplay", "all"}, std::vector<std::string>{"--ads", "maybe"},
          std::vector<std::string>{"--ads"}, std::vector<std::string>{"--autoplay="}}) {
        std::string error;
        EXPECT_FALSE(CommandLine::Parse(args, &error, extra)) << args[0];
        EXPECT_NE(error.find(args[0].substr(0, args[0].find('='))), std::string::npos) << error;
    }
    const std::string usage = CommandLine::Usage(extra);
    EXPECT_NE(usage.find("[--autoplay right|wrong|mixed]"), std::string::npos) << usage;
    EXPECT_NE(usage.find("[--ads fill|nofill]"), std::string::npos) << usage;
}
