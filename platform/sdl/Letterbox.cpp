#include "platform/sdl/Letterbox.h"

#include <cstdint>

namespace mirabelto {

SDL_Rect LetterboxViewport(IntSize drawable_, IntSize game_) {
    if (drawable_.w <= 0 || drawable_.h <= 0 || game_.w <= 0 || game_.h <= 0) return {0, 0, 0, 0};
    // Integer cross-multiplication so an exact fit stays exact (no float drift leaves a 1 px bar).
    const std::int64_t dw = drawable_.w, dh = drawable_.h, gw = game_.w, gh = game_.h;
    int w, h;
    if (dw * gh > dh * gw) {  // wider than the game: bars left and right
        h = drawable_.h;
        w = int((dh * gw * 2 + gh) / (gh * 2));  // rounded to the nearest pixel
    } else {
        w = drawable_.w;
        h = int((dw * gh * 2 + gw) / (gw * 2));
    }
    if (w > drawable_.w) w = drawable_.w;
    if (h > drawable_.h) h = drawable_.h;
    return {(drawable_.w - w) / 2, (drawable_.h - h) / 2, w, h};
}

}  // namespace mirabelto
