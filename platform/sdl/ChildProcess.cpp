#include "platform/sdl/ChildProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace mirabelto {
namespace {

std::vector<char*> toArgv(const std::vector<std::string>& argv_) {
    std::vector<char*> argv;
    argv.reserve(argv_.size() + 1);
    for (const std::string& a : argv_) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

pid_t waitFor(pid_t pid_, int* status_) {
    pid_t r;
    do r = waitpid(pid_, status_, 0);
    while (r < 0 && errno == EINTR);
    return r;
}

}  // namespace

bool ChildProcess::SpawnDetached(const std::vector<std::string>& argv_, std::string* error_) {
    if (argv_.empty() || argv_[0].empty()) {
        if (error_) *error_ = "no program to start";
        return false;
    }
    std::vector<char*> argv = toArgv(argv_);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        if (error_) *error_ = "cannot start " + argv_[0] + ": " + std::strerror(rc);
        return false;
    }
    // Waiting on this pid only leaves other children (audio helpers, tests) to their owners.
    std::thread([pid] {
        int status = 0;
        waitFor(pid, &status);
    }).detach();
    return true;
}

}  // namespace mirabelto
