// A one-shot delayed callback as a routine: the caller starts it on one of its own behaviours,
//   StartRoutine(Timer::Wait(1.0f, [this] { nextScene(); }));
// and it lives only as long as that behaviour runs: destroying or deactivating the owner first
// means the callback never comes. Stateless, so every use is independent of any other.
#pragma once

#include <functional>

#include "engine/core/Routine.h"

namespace mirabelto::game {

class Timer {
  public:
    // Waits seconds_ of frame time, then calls result_ (when set) once and ends: the call comes on
    // the first frame at which that much frame time has passed since the start.
    static Routine Wait(float seconds_, std::function<void()> result_);
};

}  // namespace mirabelto::game
