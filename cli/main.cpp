#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "cli/Help.h"
#include "cli/Host.h"
#include "engine/host/CommandLine.h"
#include "game/run/GameCommandLine.h"

namespace {
// Memory kept aside for the way out. The first allocation that fails gives it back and fails all
// the same: the unwinding to main then has room for what tearing down allocates (JSON values
// allocate while they are destroyed, and an exception out of a destructor aborts).
constexpr std::size_t ReserveBytes = 2 << 20;
std::atomic<void*> g_reserve{nullptr};

void spendReserve() {
    std::free(g_reserve.exchange(nullptr));
    std::set_new_handler(nullptr);
    throw std::bad_alloc();
}
}  // namespace

int main(int argc, char** argv) {
    g_reserve = std::malloc(ReserveBytes);
    std::set_new_handler(&spendReserve);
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
        return mirabelto::RunGame(*options, gameOptions);
    } catch (const std::bad_alloc&) {
        std::fputs("mirabelto: out of memory\n", stderr);
    } catch (const std::system_error& e) {
        // What a thread that cannot be created throws (EAGAIN: no memory for its stack).
        std::fprintf(stderr, "mirabelto: out of memory or threads (%s)\n", e.what());
    }
    return 1;
}
