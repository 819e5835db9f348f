// Starting helper programs without a shell: the arguments reach the program exactly as given, so
// nothing in them (spaces, quotes, `$(...)`, `;`) is ever interpreted.
#pragma once

#include <string>
#include <vector>

namespace mirabelto {

class ChildProcess {
  public:
    // Starts argv_[0] (looked up in PATH unless it has a '/') and returns at once; a detached
    // thread waits for that one child so it never lingers as a zombie and no SIGCHLD handling is
    // needed. False with `error_` filled when it cannot be started.
    static bool SpawnDetached(const std::vector<std::string>& argv_, std::string* error_);
    // Runs argv_ to the end and returns what it wrote to standard output (at most `limit_` bytes
    // are kept). False when it cannot be started or exits with a non-zero status.
    static bool RunCapture(const std::vector<std::string>& argv_, std::string* out_,
                           std::size_t limit_ = 65536);
};

}  // namespace mirabelto
