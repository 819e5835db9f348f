// What --help and --version print: the options' usage text, then what only the program knows (the
// environment it reads, its exit codes, where to report bugs).
#pragma once

#include <string>
#include <vector>

#include "engine/host/CommandLine.h"

namespace mirabelto {

std::string ProgramHelp(const std::vector<CommandLineOption>& gameOptions_);
std::string ProgramVersion();

}  // namespace mirabelto
