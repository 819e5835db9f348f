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
};

}  // namespace mirabelto
