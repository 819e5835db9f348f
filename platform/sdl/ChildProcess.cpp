#include "platform/sdl/ChildProcess.h"

#include <fcntl.h>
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

bool ChildProcess::RunCapture(const std::vector<std::string>& argv_, std::string* out_, std::size_t limit_) {
    if (argv_.empty() || argv_[0].empty()) return false;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = toArgv(argv_);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    std::string out;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (out.size() < limit_) out.append(buf, std::min<std::size_t>(std::size_t(n), limit_ - out.size()));
    }
    close(fds[0]);
    int status = 0;
    if (waitFor(pid, &status) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    if (out_) *out_ = std::move(out);
    return true;
}

}  // namespace mirabelto
