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
    // The program starts with the environment the game was started with: what the game set for
    // itself alone (SetForThisProcess) is left out.
    static bool SpawnDetached(const std::vector<std::string>& argv_, std::string* error_);
    // Sets `name_` in the game's own environment when it is not set already (a value the player
    // gave is kept, and passed on); a program started by SpawnDetached does not inherit a value
    // set here. Call before other threads read the environment: setenv can move it under them.
    static void SetForThisProcess(const char* name_, const char* value_);
};

}  // namespace mirabelto
