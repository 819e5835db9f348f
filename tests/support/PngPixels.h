// A PNG read back as rows of ARGB pixels, for the look tests that compare or probe kept frames.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstddef>
#include <string>
#include <vector>

namespace mirabelto::test {

struct PngPixels {
    int w = 0, h = 0;
    std::vector<Uint32> pixels;  // ARGB, row by row; empty when the file could not be read
    Uint32 at(int x_, int y_) const { return pixels[std::size_t(y_) * std::size_t(w) + std::size_t(x_)]; }
};

inline PngPixels LoadPngPixels(const std::string& file_) {
    PngPixels p;
    SDL_Surface* loaded = IMG_Load(file_.c_str());
    if (!loaded) return p;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!s) return p;
    p.w = s->w;
    p.h = s->h;
    for (int y = 0; y < s->h; ++y) {
        const Uint32* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        p.pixels.insert(p.pixels.end(), row, row + s->w);
    }
    SDL_FreeSurface(s);
    return p;
}

}  // namespace mirabelto::test
