// The program's command line: the runtime's own options, plus the options a layer above adds (the
// game's) through CommandLineOption. Parsing is the C library's getopt_long, so it behaves as
// users expect of a GNU program: a value as the next argument or after '=' ("--seed 5",
// "--seed=5"), any unambiguous prefix of a long option ("--hel"), "-h" and "-V", and "--" to end
// the options. The program takes no operands: a word that is not an option is refused.
//
// Parse never exits and never prints: on a bad command line the caller prints the error on one
// line, then TryHelp(), and exits with 2. Parse uses getopt_long's global state, so it runs on one
// thread at a time (the program parses once, on the main thread).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace mirabelto {

// One option: its name, how it is written in the usage text and what it does with its value. The
// runtime's options are rows of this same table; a layer above adds its own with one row each.
struct CommandLineOption {
    std::string name;       // "--ads"
    std::string valueName;  // "fill|nofill" in the usage text; empty for a flag without a value
    std::string help;       // its description in the usage text, wrapped to fit
    // Checks and keeps the value ("" for a flag). Returns the error message, or "" when taken.
    std::function<std::string(const std::string& value_)> take;
    char shortName = 0;  // 'h' for "-h"; 0 for a long option only
};

struct CommandLine {
    // Frame times outside these bounds are refused: below, a run of seconds never ends; above, a
    // step is longer than the engine steps in one frame.
    static constexpr float MIN_DT = 0.001f;
    static constexpr float MAX_DT = 1.0f;
    // The usage text is wrapped to this many columns.
    static constexpr std::size_t USAGE_COLUMNS = 80;

    bool headless = false;
    std::string dataDir;
    std::optional<std::uint64_t> seed;
    float dt = 1.0f / 60.0f;
    bool dtGiven = false;
    std::optional<long> frames;
    std::optional<double> seconds;
    std::string replay;
    std::string record;
    std::string trace;
    std::string screenshot;
    std::string content;
    std::string dump;
    IntSize size;  // empty: the reference size
    bool fullscreen = false;
    bool log = false;
    bool stats = false;
    bool version = false;
    bool help = false;

    // nullopt with error_ filled (one line, no program name) for an unknown or ambiguous option, a
    // missing or bad value, or an operand. `extra_` handles the options the runtime does not know;
    // their take() runs as they are met, in command-line order.
    static std::optional<CommandLine> Parse(const std::vector<std::string>& args_, std::string* error_,
                                            const std::vector<CommandLineOption>& extra_ = {});
    // The usage text (for --help): the synopsis and every option, the extra ones after the
    // runtime's, wrapped to USAGE_COLUMNS; the caller appends what only it knows (environment,
    // exit codes, where to report bugs).
    static std::string Usage(const std::vector<CommandLineOption>& extra_ = {});
    // Every option in the order Usage lists them, for tools that must know them all (completion,
    // the manual's check). take() of these rows writes into a scratch CommandLine and is not for use.
    static std::vector<CommandLineOption> Options(const std::vector<CommandLineOption>& extra_ = {});
    // `text_` broken into lines of at most `columns_` at blanks, each after `indent_` blanks (a
    // word longer than a line stands alone on its line). Every line ends with '\n'.
    static std::string Wrap(const std::string& text_, std::size_t indent_,
                            std::size_t columns_ = USAGE_COLUMNS);
    // The line after a usage error.
    static std::string TryHelp() { return "Try 'mirabelto --help'"; }
};

}  // namespace mirabelto
