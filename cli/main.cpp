#include <cstdio>
#include <string>
#include <vector>

#include "cli/Help.h"
#include "cli/Host.h"
#include "engine/host/CommandLine.h"
#include "game/app/GameCommandLine.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    mirabelto::game::GameOptions gameOptions;
    const auto gameArgs = mirabelto::game::GameCommandLineOptions(gameOptions);
    std::string error;
    auto options = mirabelto::CommandLine::Parse(args, &error, gameArgs);
    if (!options) {
        // One line saying what is wrong; the whole usage text would bury it.
        std::fprintf(stderr, "mirabelto: %s\n%s\n", error.c_str(), mirabelto::CommandLine::TryHelp().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(mirabelto::ProgramHelp(gameArgs).c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::fputs(mirabelto::ProgramVersion().c_str(), stdout);
        return 0;
    }
    return mirabelto::RunGame(*options, gameOptions);
}
