#include <cstdio>
#include <string>
#include <vector>

#include "cli/Host.h"
#include "engine/host/CommandLine.h"
#include "mirabelto/BuildConfig.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = mirabelto::CommandLine::Parse(args, &error);
    if (!options) {
        std::fprintf(stderr, "mirabelto: %s\n\n%s", error.c_str(), mirabelto::CommandLine::Usage().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(mirabelto::CommandLine::Usage().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("mirabelto %s\n", mirabelto::build::Version);
        return 0;
    }
    return mirabelto::RunGame(*options);
}
