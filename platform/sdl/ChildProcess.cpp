/*
 * Starts programs through posix_spawnp with a filtered copy of the process environment, and reaps
 * each one on a thread of its own. Setting a variable records its name in a list guarded by one
 * mutex, and spawning reads that list to leave those entries out. A name therefore has to be set
 * before the spawn that should not pass it on.
 */
#include "platform/sdl/ChildProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

extern char** environ;

namespace mirabelto {
namespace {

// The pointers borrow from `argv_`, which must outlive the result; the closing null marks the end
// for posix_spawnp.
std::vector<char*> toArgv(const std::vector<std::string>& argv_) {
    std::vector<char*> argv;
    argv.reserve(argv_.size() + 1);
    for (const std::string& a : argv_) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

std::mutex ownLock;
std::vector<std::string>& ownNames() {
    static std::vector<std::string> names;
    return names;
}

// The environment as the game found it: its own variables dropped. The strings stay environ's.
std::vector<char*> inheritedEnvironment() {
    std::vector<char*> env;
    std::lock_guard<std::mutex> lock(ownLock);
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const bool own = std::any_of(ownNames().begin(), ownNames().end(), [&](const std::string& n_) {
            // The '=' must follow the name directly: with "FOO" listed, "FOO=1" is dropped and
            // "FOOBAR=1" stays.
            return entry.size() > n_.size() && entry.compare(0, n_.size(), n_) == 0 &&
                   entry[n_.size()] == '=';
        });
        if (!own) env.push_back(*e);
    }
    env.push_back(nullptr);
    return env;
}

pid_t waitFor(pid_t pid_, int* status_) {
    pid_t r;
    // A signal can interrupt waitpid before the child ends, so EINTR waits again.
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
    std::vector<char*> env = inheritedEnvironment();
    // The error comes back as the return value, not in errno, hence strerror(rc).
    const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), env.data());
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

void ChildProcess::SetForThisProcess(const char* name_, const char* value_) {
    std::lock_guard<std::mutex> lock(ownLock);
    // Returning before the name is recorded is what lets an existing value reach spawned programs.
    if (std::getenv(name_)) return;
    if (setenv(name_, value_, 0) == 0) ownNames().emplace_back(name_);
}

}  // namespace mirabelto
