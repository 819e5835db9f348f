// The program around the engine: devices, content roots, the frame loop, replays and recording,
// and what a run leaves behind (screenshot, dump, saves).
#pragma once

#include "engine/host/CommandLine.h"

namespace mirabelto {

// Runs the game as the command line says; returns the process exit code.
int RunGame(const CommandLine& options_);

}  // namespace mirabelto
