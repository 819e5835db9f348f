// The program's command line: the runtime's own options, plus the options a layer above adds (the
// game's) through CommandLineOption. Every option that takes a value accepts it as the next
// argument or after '=' ("--seed 5" and "--seed=5").
//
// Parse never exits and never prints: on a bad command line the caller prints the error on one
// line, then TryHelp(), and exits with 2.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace mirabelto {

// An option a layer above the runtime adds to the command line.
struct CommandLineOption {
    std::string name;       // "--ads"
    std::string valueName;  // "fill|nofill" in the usage text; empty for a flag without a value
    std::string help;       // its line in the usage text
    // Checks and keeps the value ("" for a flag). Returns the error message, or "" when taken.
    std::function<std::string(const std::string& value_)> take;
};

struct CommandLine {
    // Frame times outside these bounds are refused: below, a run of seconds never ends; above, a
    // step is longer than the engine steps in one frame.
    static constexpr float MIN_DT = 0.001f;
    static constexpr float MAX_DT = 1.0f;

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

    // nullopt with error_ filled for an unknown option or a bad value. `extra_` handles the options
    // the runtime does not know; their take() runs as they are met.
    static std::optional<CommandLine> Parse(const std::vector<std::string>& args_, std::string* error_,
                                            const std::vector<CommandLineOption>& extra_ = {});
    // The whole usage text (for --help), the extra options listed with the runtime's.
    static std::string Usage(const std::vector<CommandLineOption>& extra_ = {});
    // The line after a usage error.
    static std::string TryHelp() { return "Try 'mirabelto --help'"; }
};

}  // namespace mirabelto
