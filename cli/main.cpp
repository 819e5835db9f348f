#include <cstdio>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "cli/Help.h"
#include "cli/Host.h"
#include "cli/MemoryReserve.h"
#include "engine/host/CommandLine.h"
#include "game/run/GameCommandLine.h"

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
    // The game's own code never throws; what can is the runtime running short of memory or of
    // threads (a tight ulimit, a loaded machine). One line and exit 1 say so; an abort says nothing.
    try {
        mirabelto::KeepMemoryReserve();
        return mirabelto::RunGame(*options, gameOptions);
    } catch (const std::bad_alloc&) {
        std::fputs("mirabelto: out of memory\n", stderr);
    } catch (const std::system_error& e) {
        // What a thread that cannot be created throws (EAGAIN: no memory for its stack).
        std::fprintf(stderr, "mirabelto: out of memory or threads (%s)\n", e.what());
    }
    return 1;
}
