/*
 * Suspends for the given time, then calls back if a callback was given.
 */
#include "game/scenes/ingame/Timer.h"

namespace mirabelto::game {

Routine Timer::Wait(float seconds_, std::function<void()> result_) {
    co_await Seconds(seconds_);
    if (result_) result_();
}

}  // namespace mirabelto::game
