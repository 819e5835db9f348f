// The program's command line. Parse never exits: the caller prints the error with the usage and
// exits with 2.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace mirabelto {

struct CommandLine {
    bool headless = false;
    std::string dataDir;
    std::optional<std::uint64_t> seed;
    float dt = 1.0f / 60.0f;
    bool dtGiven = false;
    std::optional<long> frames;
    std::optional<double> seconds;
    std::string replay;
    std::string record;
    std::string autoplay;  // "", "right", "wrong" or "mixed"
    std::string trace;
    std::string screenshot;
    std::string ads = "fill";  // "fill" or "nofill"
    std::string content;
    std::string dump;
    IntSize size;  // empty: the reference size
    bool fullscreen = false;
    bool log = false;
    bool version = false;
    bool help = false;

    // nullopt with error_ filled for an unknown option or a bad value.
    static std::optional<CommandLine> Parse(const std::vector<std::string>& args_, std::string* error_);
    static std::string Usage();
};

}  // namespace mirabelto
