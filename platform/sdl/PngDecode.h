// PNG pictures of the kind the game's art tools write (8 bits a channel, RGB or RGBA, not
// interlaced) decoded straight into 32-bit ARGB, inflated by libdeflate: several times faster than
// the zlib under SDL2_image on the large, mostly clear pictures of the first screen (a full-screen
// frame in about a quarter of the time). Any other kind of PNG, or a file that does not read
// cleanly, is left to SDL2_image, so that its pixels and its error messages stay SDL2_image's.
#pragma once

#include <SDL.h>

#include <string>

namespace mirabelto {

// The picture as an ARGB8888 surface (the caller frees it), with `hasAlpha_` set when its format
// carries alpha; nullptr when the file is not of that kind or not clean. Safe on any thread.
SDL_Surface* DecodePngArgb(const std::string& file_, bool* hasAlpha_);

}  // namespace mirabelto
