/*
 * Checks how the game's own options are read from the command line. GameCommandLineOptions binds a
 * GameOptions to the engine's parser, which then fills it in, refuses bad values with an error,
 * and lists the options in its usage text. The scene-and-wait syntax of --until-scene is also
 * tested directly through UntilScene::Parse.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/run/GameCommandLine.h"
#include "game/run/UntilScene.h"

using namespace mirabelto;

TEST(GameCommandLine, AutoplayAndAdsReachTheGameOptionsInBothSpellings) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--autoplay", "mixed", "--ads", "nofill", "--until-scene", "Result+0.5"},
          std::vector<std::string>{"--autoplay=mixed", "--ads=nofill", "--until-scene=Result+0.5"}}) {
        // Fresh for each spelling, so that values from the first pass cannot satisfy the second.
        game::GameOptions options;
        std::string error;
        ASSERT_TRUE(CommandLine::Parse(args, &error, game::GameCommandLineOptions(options))) << error;
        EXPECT_EQ(options.autoplay, "mixed");
        EXPECT_FALSE(options.adsFill);
        EXPECT_EQ(options.untilScene, "Result+0.5");
    }
    // An option that is not the game's leaves the game's fields at their defaults, with ads
    // filled.
    game::GameOptions defaults;
    std::string error;
    ASSERT_TRUE(CommandLine::Parse({"--headless"}, &error, game::GameCommandLineOptions(defaults)));
    EXPECT_EQ(defaults.autoplay, "");
    EXPECT_TRUE(defaults.adsFill);
    EXPECT_EQ(defaults.untilScene, "");
}

TEST(GameCommandLine, BadValuesAreRefusedAndTheUsageListsBoth) {
    game::GameOptions options;
    const auto extra = game::GameCommandLineOptions(options);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--autoplay", "all"}, std::vector<std::string>{"--ads", "maybe"},
          std::vector<std::string>{"--ads"}, std::vector<std::string>{"--autoplay="},
          std::vector<std::string>{"--until-scene", "Nowhere"}, std::vector<std::string>{"--until-scene"}}) {
        std::string error;
        EXPECT_FALSE(CommandLine::Parse(args, &error, extra)) << args[0];
        // The error must name the option without its value: "--autoplay=" is cut to "--autoplay".
        // With no '=' the find gives npos and substr keeps the whole argument.
        EXPECT_NE(error.find(args[0].substr(0, args[0].find('='))), std::string::npos) << error;
    }
    const std::string usage = CommandLine::Usage(extra);
    EXPECT_NE(usage.find("[--autoplay right|wrong|mixed]"), std::string::npos) << usage;
    EXPECT_NE(usage.find("[--ads fill|nofill]"), std::string::npos) << usage;
    EXPECT_NE(usage.find("[--until-scene NAME[+SECONDS]]"), std::string::npos) << usage;
}

// A scene the game moves to, and a wait that is a plain non-negative number of seconds.
TEST(GameCommandLine, UntilSceneTakesAScreenAndAnOptionalWait) {
    using ST = game::AppScene::SceneType;
    // An empty scene means that the text must be refused. Names are case-sensitive, and Boot and
    // Common are not accepted. ".5" is a valid wait but "." is not; signs, exponents and a second
    // '+' are refused, and so is 4000, for its size.
    const struct {
        const char* text;
        std::optional<ST> scene;
        double seconds;
    } cases[] = {
        {"Result", ST::Result, 0},       {"InGame+12.5", ST::InGame, 12.5},
        {"Home+0", ST::Home, 0},         {"InGameEnd+.5", ST::InGameEnd, 0.5},
        {"Boot", std::nullopt, 0},       {"Common", std::nullopt, 0},
        {"result", std::nullopt, 0},     {"", std::nullopt, 0},
        {"Result+", std::nullopt, 0},    {"Result+-1", std::nullopt, 0},
        {"Result+1e3", std::nullopt, 0}, {"Result+1.2.3", std::nullopt, 0},
        {"Result+.", std::nullopt, 0},   {"Result+4000", std::nullopt, 0},
        {"Result+2+3", std::nullopt, 0}, {"Result 2", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = game::UntilScene::Parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.scene.has_value());
        // A refused text has no value to read, so the pass ends here.
        if (!parsed) continue;
        EXPECT_EQ(parsed->scene, *c.scene);
        EXPECT_DOUBLE_EQ(parsed->seconds, c.seconds);
    }
}
