// The device's tilt in a browser: DeviceMotion's acceleration with gravity, as the same Tilt input
// events the desktop's accelerometer, arrow keys and stick give. Where the browser asks the player
// first (iOS Safari), the question is put on the first tap or key, as it must come from one.
#pragma once

#include <vector>

#include "engine/core/InputEvent.h"

namespace mirabelto {

class WebTilt {
  public:
    // Starts listening (once per page).
    static void Listen();
    // A Tilt event for the newest reading since the last call, if there is one.
    static void Poll(std::vector<InputEvent>& out_);
};

}  // namespace mirabelto
