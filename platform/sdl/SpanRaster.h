// A turned textured quad drawn into 32-bit ARGB pixels by spans, giving the very pixels SDL's
// software renderer gives for the same quad through SDL_RenderGeometry (as two triangles 0-1-2 and
// 0-2-3): corners truncated to whole pixels, pixel centres inside by the top-left rule, the texel
// picked by the same integer interpolation (nearest, no filtering), tinted and blended by the same
// integer formulas. SDL tests every pixel of each triangle's bounding box and divides twice per
// pixel in 64 bits through a generic per-pixel format path; here each row's span is solved once
// and the texel is stepped along it, so a turned figure costs a few nanoseconds a pixel instead
// of tens.
#pragma once

#include <cstdint>

namespace mirabelto {

struct SpanPixels {
    std::uint32_t* pixels = nullptr;  // ARGB8888, row `pitch` pixels apart
    int pitch = 0;
    // Where pixels[0] sits and how much of it may be drawn, in the renderer's output pixels.
    int x = 0, y = 0, w = 0, h = 0;
};

struct SpanTexels {
    const std::uint32_t* pixels = nullptr;  // ARGB8888
    int pitch = 0;                          // in pixels
    int w = 0, h = 0;
    // Optional, `h` entries each: the first and last column of each row whose alpha is not 0 (first
    // past last for a clear row). A blended quad then skips the pixels that can only pick clear
    // texels, which leave the pixel as it was: a figure's picture is mostly clear around it.
    const std::int32_t* rowFirst = nullptr;
    const std::int32_t* rowLast = nullptr;
    // Optional with them, SpanRowBlocks(h) entries each: the same over blocks of SpanBlockRows rows
    // (the least first, the greatest last), so a span that crosses many texel rows (a figure on
    // its side) looks up a block at a time.
    const std::int32_t* blockFirst = nullptr;
    const std::int32_t* blockLast = nullptr;
};

constexpr int SpanBlockRows = 16;
inline int SpanRowBlocks(int h_) {
    return (h_ + SpanBlockRows - 1) / SpanBlockRows;
}
// Fills `blockFirst_` and `blockLast_` (SpanRowBlocks(h_) entries each) from the rows' own.
void SummariseSpanRows(const std::int32_t* rowFirst_, const std::int32_t* rowLast_, int w_, int h_,
                       std::int32_t* blockFirst_, std::int32_t* blockLast_);

struct SpanQuad {
    float xy[4][2];  // corners as handed to SDL_RenderGeometry (viewport pixels)
    float uv[4][2];  // texture coordinates, 0..1
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    bool blend = true;             // SDL_BLENDMODE_BLEND; false: the texel (tinted) replaces the pixel
    int offsetX = 0, offsetY = 0;  // the viewport's origin, added after the corners are truncated
};

// Draws the quad into the part of `into_` it covers. Returns the pixels it wrote.
long DrawSpanQuad(const SpanPixels& into_, const SpanTexels& from_, const SpanQuad& quad_);

// An upright rectangle of one colour, as SDL's software renderer fills one (SDL_RenderFillRect):
// blended, the colour is premultiplied and each channel becomes c * (255 - a) / 255 plus it, in
// integers; not blended, the colour replaces the pixel. `rect_` is in the renderer's output
// pixels, already cut to the clip; only the part inside `into_` is drawn. `alpha_`: the pixels
// keep an alpha channel (ARGB8888, blended as the others); without one (XRGB8888) SDL writes 0
// there, and so does this. Returns the pixels it wrote.
struct SpanFill {
    int x = 0, y = 0, w = 0, h = 0;
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool blend = true;
    bool alpha = false;
};
long FillSpanRect(const SpanPixels& into_, const SpanFill& fill_);

// For tests: the plain span loop even on a processor the eight-at-a-time one runs on.
void UsePlainSpanCode(bool on_);
// For tests: SDL's untinted blend of texels `src_` onto pixels `dst_` (the first n_ - n_ % 8 of
// them) by the eight-at-a-time code; false where this processor or build has none.
bool SpanBlendWide(const std::uint32_t* src_, std::uint32_t* dst_, long n_);

}  // namespace mirabelto
