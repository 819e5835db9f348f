// SDL2, SDL2_image and SDL2_ttf are process-wide: this counts their users so that the first one
// starts them and the last one shuts them down. One process runs either windowed or headless; the
// first Acquire decides the video driver until everything is released again.
#pragma once

#include <string>

namespace mirabelto {

class SdlLibrary {
  public:
    // Starts the libraries if nobody has yet. `headless_` forces the dummy video driver, so no
    // display is needed. False with `error_` filled when SDL cannot start.
    static bool Acquire(bool headless_, std::string* error_);
    // A window's sensors and game controllers, once it shows its first frame (opening them costs
    // the start a few milliseconds, and nothing reads them before). Optional: what fails is logged.
    static void StartInputDevices();
    static void Release();
    // True after a successful TTF_Init (text needs it).
    static bool TextReady();
};

}  // namespace mirabelto
