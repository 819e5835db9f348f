// The game's own options on the program's command line, parsed with the runtime's:
//   --autoplay right|wrong|mixed   press the buttons by itself
//   --ads fill|nofill              whether the ads stand-in fills ad requests (default fill)
//   --until-scene NAME[+SECONDS]   end the run once that scene has stood so long
//   --lang CODE                    the language of the texts, over the saved one and the environment's
#pragma once

#include <vector>

#include "engine/host/CommandLine.h"
#include "game/run/GameSetup.h"

namespace mirabelto::game {

// The options, writing into `options_` as they are parsed; `options_` must outlive the parse.
std::vector<CommandLineOption> GameCommandLineOptions(GameOptions& options_);

}  // namespace mirabelto::game
