/*
 * Checks how CommandLine::Parse turns a list of arguments into a settings object, or into an empty
 * result and a one-line message. Callers may pass extra options, which go through the same parse
 * as the built-in ones and hand their values to a callback. The same extra rows go to Usage and
 * Options, so the help text is checked against the list it is built for. Wrap, which breaks text
 * into indented lines, is tested by itself at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host/CommandLine.h"

using namespace mirabelto;

TEST(CommandLine, ParsesOptionsWithTheValueNextOrAfterAnEqualsSign) {
    // Both spellings hold the same options in the same order, so one set of expectations serves
    // for the two.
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
        // dt is a plain number, while seconds and seed are optionals that can be empty, so a flag
        // of its own records that --dt was given.
        EXPECT_TRUE(c->dtGiven);
        EXPECT_EQ(c->content, "a=b");  // only the first '=' splits
        EXPECT_TRUE(c->stats);
    }
}

TEST(CommandLine, RefusesUnknownOptionsAndBadValuesWithAMessage) {
    // Each row breaks one rule. --frames and --seconds are refused only as a pair, an empty
    // --trace is refused in both spellings although "-" is a good value, and a flag such as
    // --stats takes no value at all.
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
    // 0.001 and 1 pass, so both bounds belong to the range. 1e-40 is still above 0 as a float,
    // 1e-300 becomes 0 as one, and 1e-400 is too small even for a double; all three must be
    // refused. Text after the number, as in "0.02s", is refused too.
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
    // A row is the name, the placeholder for the value, the help text and the callback. An empty
    // placeholder makes the option a flag, which is why --quick=1 fails below.
    const std::vector<CommandLineOption> extra = {
        {"--mode", "a|b", "which mode",
         [&](const std::string& v_) -> std::string {
             // A returned text refuses the value and reaches the caller unchanged as the error; an
             // empty one accepts it. Returning before the assignment keeps the last good mode.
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
    // The extra options stand on both sides of a built-in one, so neither kind has to come first.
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

// The habits of a GNU program, one table: prefixes, "--", short -h and -V, operands refused, and
// each refusal one line naming what was wrong. The cases run one after another on purpose:
// getopt_long keeps state between calls, and a parse must not inherit the last one's.
TEST(CommandLine, FollowsGetoptLongHabits) {
    bool quick = false;
    const std::vector<CommandLineOption> extra = {
        {"--autoplay", "MODE", "play by itself", [](const std::string&) -> std::string { return ""; }},
        {"--quick", "", "go quickly",
         [&](const std::string&) -> std::string {
             quick = true;
             return "";
         }},
    };
    struct Case {
        std::vector<std::string> args;
        std::string error;  // "" when the parse succeeds; else a part of the one-line message
    };
    // A prefix counts when one option alone starts with it: --hea can only be --headless, but --he
    // also fits --help. Extra options join in the matching, so --qui finds --quick. Messages give
    // the full name even when a prefix was typed, as --hel=1 shows. After "--" everything is an
    // operand, even --seed, and operands are refused.
    const Case cases[] = {
        {{"--hea"}, ""},
        {{"--see=5", "--scr", "shot.png"}, ""},
        {{"-hx"}, "unknown option '-x'"},  // leaves getopt in the middle of a word
        {{"--"}, ""},
        {{"-h"}, ""},
        {{"-V"}, ""},
        {{"--qui"}, ""},
        {{"--auto", "x"}, ""},
        {{"--trace", "-"}, ""},
        {{"--he"}, "option '--he' is ambiguous (--headless, --help)"},
        {{"--d=x"}, "option '--d' is ambiguous (--data-dir, --dt, --dump)"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--bogus=1"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--headless", "--", "--seed"}, "unexpected argument '--seed'"},
        {{"--", "-h"}, "unexpected argument '-h'"},
        {{"--seed"}, "--seed needs a value"},
        {{"--seed="}, "--seed needs a value"},
        {{"--hel=1"}, "--help takes no value"},
        {{"--qu=1"}, "--quick takes no value"},
        {{"--seed", "5", "--headless"}, ""},
    };
    for (const Case& c : cases) {
        std::string joined;
        // The joined words show up in each failure message, since many rows share the same checks.
        for (const std::string& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        std::string error;
        auto parsed = CommandLine::Parse(c.args, &error, extra);
        if (c.error.empty()) {
            EXPECT_TRUE(parsed) << error;
        } else {
            EXPECT_FALSE(parsed);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        }
    }
    // The table only tells success from failure; this helper lets the checks below look at the
    // parsed values. On a failed parse it returns default settings, so the test reports the
    // failure and goes on instead of reading an empty result.
    auto parse = [&](const std::vector<std::string>& args_) {
        std::string error;
        auto c = CommandLine::Parse(args_, &error, extra);
        EXPECT_TRUE(c) << error;
        return c.value_or(CommandLine{});
    };
    EXPECT_TRUE(parse({"--hea"}).headless);
    EXPECT_EQ(parse({"--see=5", "--scr", "shot.png"}).screenshot, "shot.png");
    EXPECT_EQ(*parse({"--see=5"}).seed, 5u);
    EXPECT_TRUE(parse({"-h"}).help);
    EXPECT_TRUE(parse({"-V"}).version);
    // Run after -h on purpose: help must not carry over from an earlier parse.
    EXPECT_FALSE(parse({"--"}).help);
    EXPECT_EQ(parse({"--trace", "-"}).trace, "-");
    // The table has already run --qui, so without this reset the check would pass on the old
    // value.
    quick = false;
    parse({"--qui"});
    EXPECT_TRUE(quick);
}

TEST(CommandLine, UsageFitsEightyColumnsAndListsEveryOption) {
    const std::vector<CommandLineOption> extra = {
        {"--until-scene", "NAME[+SECONDS]",
         "end the run once scene NAME (Home, InGamePrev, InGame, InGameEnd, Result) has stood SECONDS of "
         "game "
         "time, which is a long description on purpose",
         nullptr},
    };
    const std::string usage = CommandLine::Usage(extra);
    std::size_t start = 0, lines = 0;
    while (start < usage.size()) {
        const std::size_t end = usage.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the text ends with a newline";
        // The length leaves out the newline, so a row of exactly USAGE_COLUMNS characters still
        // fits.
        EXPECT_LE(end - start, CommandLine::USAGE_COLUMNS) << usage.substr(start, end - start);
        start = end + 1;
        ++lines;
    }
    EXPECT_GT(lines, 20u);
    for (const CommandLineOption& o : CommandLine::Options(extra)) {
        // A row starts with two blanks. A short name such as "-h, " takes four columns, and
        // options without one get four blanks instead, so the long names line up.
        EXPECT_NE(usage.find("  " + std::string(o.shortName ? "" : "    ") +
                             (o.shortName ? std::string("-") + o.shortName + ", " : "") + o.name),
                  std::string::npos)
            << o.name;
        EXPECT_FALSE(o.take) << "the listed rows must not write anywhere";
    }
    // The phrase is looked for on a single line, so a new help text or width that puts a break
    // inside it fails here as well.
    EXPECT_NE(usage.find("Result) has stood SECONDS"), std::string::npos) << "a long help wraps, whole";
}

TEST(CommandLine, WrapBreaksAtBlanksAndKeepsALongWordWhole) {
    // The numbers are the indent and the full width, indent included: "  aa bb" is exactly 7 wide,
    // and " cc" would make it 10.
    EXPECT_EQ(CommandLine::Wrap("aa bb cc", 2, 7), "  aa bb\n  cc\n");
    // The long word has 21 letters and can never fit in 8 columns, so it gets a line to itself and
    // is not cut.
    EXPECT_EQ(CommandLine::Wrap("a averyveryverylongword b", 1, 8), " a\n averyveryverylongword\n b\n");
    // Empty text still gives one line, made of the indent alone.
    EXPECT_EQ(CommandLine::Wrap("", 3, 10), "   \n");
}
