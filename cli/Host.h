// The program around the engine: devices, content roots, the frame loop, replays and recording,
// and what a run leaves behind (screenshot, dump, saves).
#pragma once

#include "engine/host/CommandLine.h"
#include "game/run/GameSetup.h"

namespace mirabelto {

// Runs the game as the command line says (the runtime's options and the game's own); returns the
// process exit code.
int RunGame(const CommandLine& options_, game::GameOptions gameOptions_);

}  // namespace mirabelto
