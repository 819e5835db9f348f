// An upright textured quad copied into 32-bit pixels as SDL 2.26's software renderer copies it
// (SDL_RenderGeometry takes such a quad for a rectangle and copies it by its blit): where it lands
// (the corners truncated, the viewport added), which texels each pixel takes (one to one, or by
// SDL's linear stretch in its fixed point, sampled from where a clip cuts it when it does), and the
// very integer formulas of its blits (its MMX blend for a plain blend, its /255 formulas with a
// tint), byte for byte, the unused byte of XRGB8888 included. SDL stretches a blended copy into a
// surface of its own first, every draw; here each row is sampled and blended in one pass, rows of
// clear texels skipped, sixteen bytes at a time.
//
// PlanCopy says where and what SDL would draw; DrawCopy draws a plan into a part of the target.
// Because the plan fixes the sampling, drawing it in pieces (a damaged rectangle at a time) gives
// each piece the very pixels of the whole, where SDL's clipped stretch would sample anew.
#pragma once

#include <cstdint>

namespace mirabelto {

struct CopyBox {
    int x = 0, y = 0, w = 0, h = 0;
};

struct CopyTarget {
    std::uint32_t* pixels = nullptr;  // the whole surface, row `pitch` pixels apart
    int pitch = 0;
    int w = 0, h = 0;
    bool alpha = false;  // ARGB8888; false: XRGB8888
};

struct CopyTexels {
    const std::uint32_t* pixels = nullptr;  // ARGB8888
    int pitch = 0;                          // in pixels
    int w = 0, h = 0;
    // Optional, `h` entries each: the first and last column of each row whose alpha is not 0 (first
    // past last for a clear row); a blended copy skips what can only take clear texels.
    const std::int32_t* rowFirst = nullptr;
    const std::int32_t* rowLast = nullptr;
};

// What the device hands SDL_RenderGeometry for an upright quad.
struct CopyQuad {
    float xy[4][2];  // corners in viewport pixels, as the two triangles 0-1-2 and 0-2-3 name them
    float uv[4][2];  // texture coordinates, 0..1
    int texW = 0, texH = 0;
    CopyBox viewport;      // in the target's pixels
    bool clipped = false;  // the renderer's clip, in viewport pixels
    CopyBox clip;
};

struct CopyPlan {
    enum class Kind { Nothing, Straight, Stretched };
    Kind kind = Kind::Nothing;
    CopyBox src;     // texels read: one to one (Straight), or stretched over `sample`
    CopyBox sample;  // target pixels the texels map onto
    CopyBox window;  // the part of `sample` SDL writes (inside its clip)
};

// How SDL would copy the quad: false when it would not copy it as a plain upright blit (mirrored,
// a degenerate source, sizes past its limits): leave it to SDL then.
bool PlanCopy(const CopyQuad& quad_, int targetW_, int targetH_, CopyPlan* plan_);

struct CopyMode {
    bool blend = true;  // SDL_BLENDMODE_BLEND; false: NONE
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

// Draws the plan's window, cut to `limit_` (target pixels), into the target. Returns the pixels written.
long DrawCopy(const CopyTarget& into_, const CopyTexels& from_, const CopyPlan& plan_, const CopyMode& mode_,
              const CopyBox& limit_);

// The texels a stretched plan samples, over all of `sample` (what SDL's stretch leaves in its own
// surface before it blends): `out_` holds sample.w * sample.h pixels. A plan drawn from them by
// DrawSampled gives DrawCopy's pixels.
void SampleCopy(const CopyTexels& from_, const CopyPlan& plan_, std::uint32_t* out_);
long DrawSampled(const CopyTarget& into_, const CopyTexels& sampled_, const CopyPlan& plan_,
                 const CopyMode& mode_, const CopyBox& limit_);

// For tests: the plain vector code that machines without SSE2 run, here too.
void UseGenericCopyCode(bool on_);

}  // namespace mirabelto
