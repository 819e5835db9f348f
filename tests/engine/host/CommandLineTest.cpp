#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host/CommandLine.h"

using namespace mirabelto;

TEST(CommandLine, ParsesOptionsWithTheValueNextOrAfterAnEqualsSign) {
    for (bool attached : {false, true}) {
        const std::vector<std::string> args =
            attached
                ? std::vector<std::string>{"--headless", "--seconds=2.5", "--seed=7",      "--size=1080x2160",
                                           "--trace=-",  "--dt=0.02",     "--content=a=b", "--stats"}
                : std::vector<std::string>{"--headless", "--seconds", "2.5",     "--seed", "7",
                                           "--size",     "1080x2160", "--trace", "-",      "--dt",
                                           "0.02",       "--content", "a=b",     "--stats"};
        std::string error;
        auto c = CommandLine::Parse(args, &error);
        ASSERT_TRUE(c) << error;
        EXPECT_TRUE(c->headless);
        EXPECT_DOUBLE_EQ(*c->seconds, 2.5);
        EXPECT_EQ(*c->seed, 7u);
        EXPECT_EQ(c->size, (IntSize{1080, 2160}));
        EXPECT_EQ(c->trace, "-");
        EXPECT_FLOAT_EQ(c->dt, 0.02f);
        EXPECT_TRUE(c->dtGiven);
        EXPECT_EQ(c->content, "a=b");  // only the first '=' splits
        EXPECT_TRUE(c->stats);
    }
}

TEST(CommandLine, RefusesUnknownOptionsAndBadValuesWithAMessage) {
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"--frames"},
        {"--frames", "x"},
        {"--seed", "-3"},
        {"--size", "10x"},
        {"--seconds", "nan"},
        {"--frames", "3", "--seconds", "1"},
        {"--trace", ""},
        {"--trace="},
        {"--headless=yes"},
        {"--stats=1"},
        {"--seed="},
        {"--bogus=1"},
        {"--autoplay", "right"},  // the game's options are not the runtime's
    };
    for (const auto& args : bad) {
        std::string error;
        EXPECT_FALSE(CommandLine::Parse(args, &error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

TEST(CommandLine, FrameTimesAreCheckedAsTheFloatTheLoopSteps) {
    struct Case {
        const char* value;
        bool ok;
    };
    const Case cases[] = {
        {"0.001", true},   {"1", true},       {"0.0166667", true}, {"1e-3", true},   {"0", false},
        {"-0.5", false},   {"0.0009", false}, {"1.01", false},     {"1e-40", false}, {"1e-300", false},
        {"1e-400", false}, {"inf", false},    {"nan", false},      {"", false},      {"0.02s", false},
    };
    for (const Case& c : cases) {
        std::string error;
        auto parsed = CommandLine::Parse({"--dt", c.value}, &error);
        EXPECT_EQ(bool(parsed), c.ok) << c.value << ": " << error;
        if (parsed) {
            EXPECT_GE(parsed->dt, CommandLine::MIN_DT);
            EXPECT_LE(parsed->dt, CommandLine::MAX_DT);
        } else {
            EXPECT_NE(error.find("--dt"), std::string::npos) << error;
        }
    }
}

TEST(CommandLine, ExtraOptionsAreParsedWithTheRuntimesAndListedInTheUsage) {
    std::string mode;
    bool quick = false;
    const std::vector<CommandLineOption> extra = {
        {"--mode", "a|b", "which mode",
         [&](const std::string& v_) -> std::string {
             if (v_ != "a" && v_ != "b") return "--mode takes a or b, got '" + v_ + "'";
             mode = v_;
             return "";
         }},
        {"--quick", "", "go quickly",
         [&](const std::string&) -> std::string {
             quick = true;
             return "";
         }},
    };
    std::string error;
    ASSERT_TRUE(CommandLine::Parse({"--mode", "b", "--headless", "--quick"}, &error, extra)) << error;
    EXPECT_EQ(mode, "b");
    EXPECT_TRUE(quick);
    ASSERT_TRUE(CommandLine::Parse({"--mode=a"}, &error, extra)) << error;
    EXPECT_EQ(mode, "a");

    EXPECT_FALSE(CommandLine::Parse({"--mode", "c"}, &error, extra));
    EXPECT_EQ(error, "--mode takes a or b, got 'c'");
    EXPECT_FALSE(CommandLine::Parse({"--mode"}, &error, extra));
    EXPECT_FALSE(CommandLine::Parse({"--quick=1"}, &error, extra));

    const std::string usage = CommandLine::Usage(extra);
    EXPECT_NE(usage.find("[--mode a|b]"), std::string::npos) << usage;
    EXPECT_NE(usage.find("--quick"), std::string::npos) << usage;
    EXPECT_NE(usage.find("go quickly"), std::string::npos) << usage;
}
