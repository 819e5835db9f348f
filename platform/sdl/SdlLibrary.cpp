#include "platform/sdl/SdlLibrary.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "engine/core/Log.h"

namespace mirabelto {
namespace {
int g_users = 0;
bool g_ttf = false;
}  // namespace

bool SdlLibrary::Acquire(bool headless_, std::string* error_) {
    if (g_users > 0) {
        ++g_users;
        return true;
    }
    // The hint must be in place before SDL_Init picks a driver; the dummy driver needs no display.
    // Override: an SDL_VIDEODRIVER left in the environment must not pull a headless run onto X11.
    if (headless_)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    // Phones rotate the portrait game away otherwise.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error_) *error_ = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
        Log::Error(std::string("SDL2_image has no PNG support: ") + IMG_GetError());
    g_ttf = TTF_Init() == 0;
    if (!g_ttf) Log::Error(std::string("cannot start SDL2_ttf, text will not show: ") + TTF_GetError());
    g_users = 1;
    return true;
}

void SdlLibrary::StartInputDevices() {
    if (g_users == 0) return;
    // Sensors are optional: a desktop without them still plays with the arrow keys.
    if (SDL_WasInit(SDL_INIT_SENSOR) == 0 && SDL_InitSubSystem(SDL_INIT_SENSOR) != 0)
        Log::Write(std::string("no sensor subsystem: ") + SDL_GetError(), "808080");
    // Controllers are optional too; the window opens those plugged in now or later.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Write(std::string("no game-controller subsystem: ") + SDL_GetError(), "808080");
}

void SdlLibrary::Release() {
    if (g_users == 0 || --g_users > 0) return;
    if (g_ttf) TTF_Quit();
    g_ttf = false;
    IMG_Quit();
    SDL_Quit();
}

bool SdlLibrary::TextReady() {
    return g_ttf;
}

}  // namespace mirabelto
