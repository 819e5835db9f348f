#include "platform/sdl/CopyRaster.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Trace.h"
#include "platform/sdl/SdlRenderDevice.h"
#include "platform/sdl/SdlTestSupport.h"
#include "support/PngPixels.h"
#include "support/TempDir.h"

namespace mirabelto::test {
namespace {

// A surface drawn on by SDL's software renderer, and a texture of random texels (clear, opaque and
// every alpha between, with clear rows and columns round it as a character's picture has).
struct Board {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<std::uint32_t> texels;
    std::vector<std::int32_t> rowFirst, rowLast;
    int tw = 0, th = 0;

    Board(int w_, int h_, Uint32 format_, int tw_, int th_, std::mt19937& rng_) : tw(tw_), th(th_) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, format_);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        texels.resize(std::size_t(tw_) * std::size_t(th_));
        const int margin = std::min(tw_, th_) / 5;
        for (int y = 0; y < th_; ++y)
            for (int x = 0; x < tw_; ++x) {
                const unsigned kind = rng_() % 4;
                std::uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : rng_() % 256;
                if (x < margin || y < margin || x >= tw_ - margin / 2 || y == th_ / 2) a = 0;
                // Clear texels keep a colour: SDL mixes it into its neighbours when it stretches.
                texels[std::size_t(y) * std::size_t(tw_) + std::size_t(x)] = (a << 24) | (rng_() & 0xffffff);
            }
        rowFirst.assign(std::size_t(th_), tw_);
        rowLast.assign(std::size_t(th_), -1);
        for (int y = 0; y < th_; ++y)
            for (int x = 0; x < tw_; ++x)
                if (texels[std::size_t(y) * std::size_t(tw_) + std::size_t(x)] >> 24) {
                    if (rowFirst[std::size_t(y)] == tw_) rowFirst[std::size_t(y)] = x;
                    rowLast[std::size_t(y)] = x;
                }
        if (renderer) {
            texture =
                SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, tw_, th_);
            if (texture) {
                SDL_UpdateTexture(texture, nullptr, texels.data(), tw_ * 4);
                SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
            }
        }
    }
    ~Board() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    void fill(std::mt19937& rng_) {
        for (int y = 0; y < surface->h; ++y) {
            auto* row =
                reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < surface->w; ++x) row[x] = rng_();
        }
    }
    std::vector<std::uint32_t> pixels() const {
        std::vector<std::uint32_t> out(std::size_t(surface->w) * std::size_t(surface->h));
        for (int y = 0; y < surface->h; ++y)
            std::memcpy(&out[std::size_t(y) * std::size_t(surface->w)],
                        static_cast<const Uint8*>(surface->pixels) + y * surface->pitch,
                        std::size_t(surface->w) * 4);
        return out;
    }
    CopyTarget target() const {
        return {static_cast<std::uint32_t*>(surface->pixels), surface->pitch / 4, surface->w, surface->h,
                surface->format->Amask != 0};
    }
    CopyTexels from(bool rows_) const {
        CopyTexels t{texels.data(), tw, tw, th};
        if (rows_) t.rowFirst = rowFirst.data(), t.rowLast = rowLast.data();
        return t;
    }
};

struct Draw {
    CopyQuad quad;
    CopyMode mode;
};

// An upright quad of part of the texture (or all of it), at fractional or whole places, stretched
// by `scale_` (1: one to one), as the device hands it to SDL_RenderGeometry.
Draw upright(std::mt19937& rng_, int tw_, int th_, float scale_, float x0_, float x1_, float y0_, float y1_) {
    std::uniform_real_distribution<float> unit(0, 1);
    const int u0 = int(rng_() % unsigned(std::max(1, tw_ / 3))),
              v0 = int(rng_() % unsigned(std::max(1, th_ / 3)));
    const int u1 = rng_() % 3 == 0 ? tw_ : u0 + 1 + int(rng_() % unsigned(tw_ - u0));
    const int v1 = rng_() % 3 == 0 ? th_ : v0 + 1 + int(rng_() % unsigned(th_ - v0));
    float w = float(u1 - u0), h = float(v1 - v0);
    if (scale_ != 1) w *= scale_ * (0.8f + 0.4f * unit(rng_)), h *= scale_ * (0.8f + 0.4f * unit(rng_));
    float x = x0_ + (x1_ - x0_) * unit(rng_), y = y0_ + (y1_ - y0_) * unit(rng_);
    if (scale_ == 1 || rng_() % 3 == 0) x = std::floor(x), y = std::floor(y);
    Draw d;
    const float xy[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    const float uv[4][2] = {{float(u0) / float(tw_), float(v0) / float(th_)},
                            {float(u1) / float(tw_), float(v0) / float(th_)},
                            {float(u1) / float(tw_), float(v1) / float(th_)},
                            {float(u0) / float(tw_), float(v1) / float(th_)}};
    std::memcpy(d.quad.xy, xy, sizeof xy);
    std::memcpy(d.quad.uv, uv, sizeof uv);
    d.quad.texW = tw_, d.quad.texH = th_;
    switch (rng_() % 4) {
        case 0:
            break;  // untinted
        case 1:
            d.mode.a = std::uint8_t(rng_() % 256);
            break;
        default:
            d.mode.r = std::uint8_t(rng_() % 256), d.mode.g = std::uint8_t(rng_() % 256),
            d.mode.b = std::uint8_t(rng_() % 256);
            d.mode.a = std::uint8_t(rng_() % 2 ? 255 : rng_() % 256);
    }
    d.mode.blend = rng_() % 5 != 0;
    return d;
}

void drawWithSdl(Board& b_, const Draw& d_) {
    const SDL_Rect view{d_.quad.viewport.x, d_.quad.viewport.y, d_.quad.viewport.w, d_.quad.viewport.h};
    SDL_RenderSetViewport(b_.renderer, &view);
    const SDL_Rect clip{d_.quad.clip.x, d_.quad.clip.y, d_.quad.clip.w, d_.quad.clip.h};
    SDL_RenderSetClipRect(b_.renderer, d_.quad.clipped ? &clip : nullptr);
    SDL_SetTextureBlendMode(b_.texture, d_.mode.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = SDL_Vertex{{d_.quad.xy[i][0], d_.quad.xy[i][1]},
                          {d_.mode.r, d_.mode.g, d_.mode.b, d_.mode.a},
                          {d_.quad.uv[i][0], d_.quad.uv[i][1]}};
    static const int Indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(b_.renderer, b_.texture, v, 4, Indices, 6);
    SDL_RenderFlush(b_.renderer);
}

int differing(const std::vector<std::uint32_t>& a_, const std::vector<std::uint32_t>& b_) {
    int n = 0;
    for (std::size_t i = 0; i < a_.size(); ++i) n += a_[i] != b_[i];
    return n;
}

// Upright copies over random pixels, both layouts, one to one and stretched up and down, tinted or
// not, blended or not, cut by a clip, past the surface's edges, into a letterboxed viewport: every
// byte as SDL's own copy leaves it, the unused byte of XRGB8888 included.
TEST(CopyRaster, UprightCopiesGiveSdlsVeryBytes) {
    std::mt19937 rng(26);
    struct Case {
        const char* what;
        Uint32 format;
        int tw, th;
        float scale;
        bool clipped = false, letterboxed = false, pastEdges = false;
    };
    const Case cases[] = {
        {"one to one, with alpha", SDL_PIXELFORMAT_ARGB8888, 37, 29, 1},
        {"one to one, no alpha, clipped", SDL_PIXELFORMAT_RGB888, 37, 29, 1, true},
        {"one to one, letterboxed and past the edges", SDL_PIXELFORMAT_ARGB8888, 37, 29, 1, true, true, true},
        {"stretched up, with alpha", SDL_PIXELFORMAT_ARGB8888, 23, 31, 2.3f},
        {"stretched up, no alpha", SDL_PIXELFORMAT_RGB888, 23, 31, 1.7f},
        {"shrunk, with alpha", SDL_PIXELFORMAT_ARGB8888, 90, 70, 0.45f},
        {"shrunk, no alpha", SDL_PIXELFORMAT_RGB888, 90, 70, 0.7f},
        {"a clip cutting a stretched copy", SDL_PIXELFORMAT_ARGB8888, 40, 44, 1.6f, true},
        {"a clip cutting a shrunk copy, no alpha", SDL_PIXELFORMAT_RGB888, 80, 84, 0.6f, true},
        {"stretched past the surface's edges", SDL_PIXELFORMAT_ARGB8888, 40, 44, 1.9f, false, false, true},
        {"stretched, letterboxed, clipped, past the edges", SDL_PIXELFORMAT_RGB888, 40, 44, 1.4f, true, true,
         true},
        {"stretched in a letterboxed viewport", SDL_PIXELFORMAT_ARGB8888, 30, 30, 1.3f, false, true},
        {"a texture one texel wide or high, stretched", SDL_PIXELFORMAT_ARGB8888, 1, 1, 9},
    };
    // Without and with skipping clear texels, and with the plain vector code other machines run.
    for (const int way : {0, 1, 2})
        for (const Case& c : cases) {
            const bool rows = way > 0;
            UseGenericCopyCode(way == 2);
            SCOPED_TRACE(std::string(c.what) + (rows ? ", skipping clear texels" : "") +
                         (way == 2 ? ", plain vector code" : ""));
            const int W = 150, H = 130;
            Board sdl(W, H, c.format, std::max(c.tw, 2), std::max(c.th, 2), rng),
                ours(W, H, c.format, std::max(c.tw, 2), std::max(c.th, 2), rng);
            ours.texels = sdl.texels, ours.rowFirst = sdl.rowFirst, ours.rowLast = sdl.rowLast;
            ASSERT_TRUE(sdl.texture) << SDL_GetError();
            int drawn = 0, planned = 0, leftToSdl = 0;
            for (int round = 0; round < 120; ++round) {
                std::mt19937 fillA{unsigned(round)}, fillB{unsigned(round)};
                sdl.fill(fillA);
                ours.fill(fillB);
                const auto before = sdl.pixels();
                const CopyBox view = c.letterboxed ? CopyBox{11, 7, 120, 104} : CopyBox{0, 0, W, H};
                const float lo = c.pastEdges ? -50.0f : 0.0f, hi = c.pastEdges ? 140.0f : 40.0f;
                Draw d = c.tw == 1 ? upright(rng, 2, 2, 1, lo, hi, lo, hi)
                                   : upright(rng, sdl.tw, sdl.th, c.scale, lo, hi, lo, hi);
                if (c.tw == 1) {
                    // One texel (of a texture of two) stretched over many pixels, either way.
                    const float u = float(rng() % 2) / 2, x = d.quad.xy[0][0], y = d.quad.xy[0][1];
                    const float w = rng() % 2 ? 1.0f + float(rng() % 40) : 0.5f, h = 1.0f + float(rng() % 40);
                    const float xy[4][2] = {{x, y}, {x + w + 20, y}, {x + w + 20, y + h}, {x, y + h}};
                    const float uv[4][2] = {{u, 0}, {u + 0.5f, 0}, {u + 0.5f, 0.5f}, {u, 0.5f}};
                    std::memcpy(d.quad.xy, xy, sizeof xy);
                    std::memcpy(d.quad.uv, uv, sizeof uv);
                }
                d.quad.viewport = view;
                if (c.clipped) {
                    d.quad.clipped = true;
                    d.quad.clip = {int(rng() % 60) - 10, int(rng() % 50) - 10, 1 + int(rng() % 130),
                                   1 + int(rng() % 120)};
                }
                drawWithSdl(sdl, d);
                CopyPlan plan;
                // A source whose far edge rounds short of a whole texel is SDL's to draw (it fills
                // the colour): the device leaves such a quad to it.
                if (!PlanCopy(d.quad, W, H, &plan)) {
                    ++leftToSdl;
                    continue;
                }
                planned += plan.kind != CopyPlan::Kind::Nothing;
                DrawCopy(ours.target(), ours.from(rows), plan, d.mode, {0, 0, W, H});
                const auto a = sdl.pixels(), b = ours.pixels();
                ASSERT_EQ(differing(a, b), 0)
                    << "round " << round << " tint " << int(d.mode.r) << "," << int(d.mode.g) << ","
                    << int(d.mode.b) << "," << int(d.mode.a) << (d.mode.blend ? " blended" : " copied")
                    << " plan " << int(plan.kind) << " src " << plan.src.x << "," << plan.src.y << " "
                    << plan.src.w << "x" << plan.src.h << " onto " << plan.sample.x << "," << plan.sample.y
                    << " " << plan.sample.w << "x" << plan.sample.h;
                drawn += differing(a, before) != 0;
            }
            // It drew, or the comparison proves nothing.
            // Many land outside a clip past the edges, and a picture of one texel is often clear.
            const bool sparse = (c.pastEdges && c.clipped) || c.tw == 1;
            EXPECT_GT(drawn, sparse ? 10 : 40);
            EXPECT_GT(planned, sparse ? 12 : 60);
            EXPECT_LT(leftToSdl, 10);
        }
    UseGenericCopyCode(false);
}

// Every alpha of a tint over every row length modulo the four pixels done at once, and the plain
// blend's every texel alpha: the blend formulas alone, one to one.
TEST(CopyRaster, EveryAlphaBlendsAsSdlBlends) {
    std::mt19937 rng(3);
    for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        SCOPED_TRACE(format == SDL_PIXELFORMAT_RGB888 ? "XRGB8888" : "ARGB8888");
        Board sdl(40, 24, format, 16, 16, rng), ours(40, 24, format, 16, 16, rng);
        // Every alpha appears among the texels.
        for (std::size_t i = 0; i < sdl.texels.size(); ++i)
            sdl.texels[i] = (std::uint32_t(i % 256) << 24) | (rng() & 0xffffff);
        ours.texels = sdl.texels;
        SDL_UpdateTexture(sdl.texture, nullptr, sdl.texels.data(), 16 * 4);
        for (int a = 0; a < 256; ++a) {
            std::mt19937 fillA{unsigned(a)}, fillB{unsigned(a)};
            sdl.fill(fillA);
            ours.fill(fillB);
            Draw d;
            const float x = float(a % 7), y = float(a % 5), w = float(1 + a % 16);
            const float xy[4][2] = {{x, y}, {x + w, y}, {x + w, y + 16}, {x, y + 16}};
            const float uv[4][2] = {{0, 0}, {w / 16, 0}, {w / 16, 1}, {0, 1}};
            std::memcpy(d.quad.xy, xy, sizeof xy);
            std::memcpy(d.quad.uv, uv, sizeof uv);
            d.quad.texW = 16, d.quad.texH = 16;
            d.quad.viewport = {0, 0, 40, 24};
            d.mode.a = std::uint8_t(a);
            if (a % 3 == 1) d.mode.r = std::uint8_t(rng()), d.mode.b = std::uint8_t(rng());
            d.mode.blend = a % 11 != 5;
            drawWithSdl(sdl, d);
            CopyPlan plan;
            ASSERT_TRUE(PlanCopy(d.quad, 40, 24, &plan));
            ASSERT_EQ(plan.kind, CopyPlan::Kind::Straight);
            EXPECT_EQ(DrawCopy(ours.target(), ours.from(false), plan, d.mode, {0, 0, 40, 24}), long(w) * 16);
            ASSERT_EQ(differing(sdl.pixels(), ours.pixels()), 0) << "alpha " << a << ", " << w << " wide";
        }
    }
}

// A stretched copy drawn a damaged rectangle at a time, or from its kept stretched texels, gives
// each part the pixels of the whole drawn at once (SDL's own, unclipped): SDL's clipped stretch
// samples anew from where the clip begins, which is why the device no longer lets SDL cut them.
TEST(CopyRaster, AStretchedCopyDrawnInPartsIsTheWhole) {
    std::mt19937 rng(8);
    for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
        const int W = 160, H = 140;
        Board sdl(W, H, format, 48, 52, rng), ours(W, H, format, 48, 52, rng),
            kept(W, H, format, 48, 52, rng);
        ours.texels = kept.texels = sdl.texels;
        ours.rowFirst = kept.rowFirst = sdl.rowFirst;
        ours.rowLast = kept.rowLast = sdl.rowLast;
        int cut = 0;
        for (int round = 0; round < 40; ++round) {
            std::mt19937 fillA{unsigned(round)}, fillB{unsigned(round)}, fillC{unsigned(round)};
            sdl.fill(fillA);
            ours.fill(fillB);
            kept.fill(fillC);
            Draw d = upright(rng, 48, 52, round % 2 ? 2.1f : 0.6f, 0, 60, 0, 50);
            d.quad.viewport = {0, 0, W, H};
            drawWithSdl(sdl, d);
            CopyPlan plan;
            ASSERT_TRUE(PlanCopy(d.quad, W, H, &plan));
            if (plan.kind == CopyPlan::Kind::Nothing) continue;  // less than a pixel high
            ASSERT_EQ(plan.kind, CopyPlan::Kind::Stretched);
            // A few rectangles that tile the screen, cutting the copy anywhere.
            const int cx = 1 + int(rng() % (W - 2)), cy = 1 + int(rng() % (H - 2));
            const CopyBox parts[] = {
                {0, 0, cx, cy}, {cx, 0, W - cx, cy}, {0, cy, cx, H - cy}, {cx, cy, W - cx, H - cy}};
            std::vector<std::uint32_t> sampled(std::size_t(plan.sample.w) * std::size_t(plan.sample.h));
            SampleCopy(ours.from(false), plan, sampled.data());
            const CopyTexels s{sampled.data(), plan.sample.w, plan.sample.w, plan.sample.h};
            for (const CopyBox& p : parts) {
                DrawCopy(ours.target(), ours.from(true), plan, d.mode, p);
                DrawSampled(kept.target(), s, plan, d.mode, p);
            }
            const auto a = sdl.pixels();
            ASSERT_EQ(differing(a, ours.pixels()), 0) << "round " << round;
            ASSERT_EQ(differing(a, kept.pixels()), 0) << "round " << round << ", from the kept texels";
            cut += (cx > plan.sample.x && cx < plan.sample.x + plan.sample.w) ||
                   (cy > plan.sample.y && cy < plan.sample.y + plan.sample.h);
        }
        EXPECT_GT(cut, 10);
    }
}

// What SDL does not copy as a plain upright blit is left to it: a mirrored quad (its rotating
// copy), one whose source has no texels (it fills the colour instead), a quad that is not a
// rectangle; and what it refuses (texels past the texture) is not drawn.
TEST(CopyRaster, WhatSdlDrawsOtherwiseIsLeftToIt) {
    auto quad = [](float x0_, float x1_, float u0_, float u1_) {
        CopyQuad q;
        const float xy[4][2] = {{x0_, 10}, {x1_, 10}, {x1_, 40}, {x0_, 40}};
        const float uv[4][2] = {{u0_, 0}, {u1_, 0}, {u1_, 1}, {u0_, 1}};
        std::memcpy(q.xy, xy, sizeof xy);
        std::memcpy(q.uv, uv, sizeof uv);
        q.texW = 20, q.texH = 20;
        q.viewport = {0, 0, 100, 100};
        return q;
    };
    CopyPlan plan;
    EXPECT_TRUE(PlanCopy(quad(10, 50, 0, 1), 100, 100, &plan));
    EXPECT_EQ(plan.kind, CopyPlan::Kind::Stretched);
    EXPECT_FALSE(PlanCopy(quad(10, 50, 1, 0), 100, 100, &plan)) << "mirrored by its texels";
    EXPECT_FALSE(PlanCopy(quad(50, 10, 0, 1), 100, 100, &plan)) << "mirrored by its corners";
    EXPECT_FALSE(PlanCopy(quad(10, 50, 0.5f, 0.51f), 100, 100, &plan)) << "no whole texel";
    CopyQuad skew = quad(10, 50, 0, 1);
    skew.xy[2][0] += 3;
    EXPECT_FALSE(PlanCopy(skew, 100, 100, &plan)) << "not a rectangle";
    EXPECT_TRUE(PlanCopy(quad(120, 150, 0, 1), 100, 100, &plan));
    EXPECT_EQ(plan.kind, CopyPlan::Kind::Nothing) << "outside the viewport";
    EXPECT_TRUE(PlanCopy(quad(10, 50, 0, 1.01f), 100, 100, &plan));
    EXPECT_EQ(plan.kind, CopyPlan::Kind::Nothing) << "texels past the texture, which SDL refuses";
}

// The device copies upright pictures into the frame's memory itself, one to one and stretched,
// growing, moving, under a clip, over turned figures, with damage and the still layer taking part,
// letterboxed or not, on either layout: every frame as SDL draws the same frames whole.
TEST(CopyRaster, TheDeviceCopiesAsSdlDoesOnEveryTarget) {
    TempDir dir;
    std::mt19937 rng(12);
    {
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 44, 50, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(picture);
        for (int y = 0; y < picture->h; ++y) {
            auto* row =
                reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(picture->pixels) + y * picture->pitch);
            for (int x = 0; x < picture->w; ++x) {
                const unsigned kind = (x < 5 || y < 4 || x > 40) ? 0 : rng() % 3;
                row[x] = ((kind == 0 ? 0u : kind == 1 ? 255u : rng() % 256) << 24) | (rng() & 0xffffff);
            }
        }
        ASSERT_EQ(IMG_SavePNG(picture, dir.File("card.png").c_str()), 0);
        SDL_FreeSurface(picture);
        // A panel: opaque inside a soft, rounded edge.
        picture = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(picture);
        for (int y = 0; y < picture->h; ++y) {
            auto* row =
                reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(picture->pixels) + y * picture->pitch);
            for (int x = 0; x < picture->w; ++x) {
                const int edge = std::min({x, y, 39 - x, 29 - y});
                const bool corner = std::min(x, 39 - x) + std::min(y, 29 - y) < 6;
                const std::uint32_t a = corner ? 0 : edge == 0 ? 60 : edge == 1 ? 170 : 255;
                row[x] = (a << 24) | (rng() & 0xffffff);
            }
        }
        ASSERT_EQ(IMG_SavePNG(picture, dir.File("panel.png").c_str()), 0);
        SDL_FreeSurface(picture);
    }
    struct Case {
        const char* what;
        SDL_Rect viewport;
        Uint32 format;
        IntSize frame;  // the game's frame, stretched onto the viewport
    };
    const Case cases[] = {
        {"the headless surface", {0, 0, 120, 150}, SDL_PIXELFORMAT_RGB888, {120, 150}},
        {"a surface with alpha", {0, 0, 120, 150}, SDL_PIXELFORMAT_ARGB8888, {120, 150}},
        {"a letterboxed surface", {13, 21, 90, 110}, SDL_PIXELFORMAT_RGB888, {90, 110}},
        {"a letterboxed surface with alpha, the frame scaled",
         {7, 3, 100, 120},
         SDL_PIXELFORMAT_ARGB8888,
         {90, 110}},
    };
    const int frameCount = SdlRenderDevice::SettleFrames + 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SDL's whole frames (the picture), SDL's copies with damage (as before), the device's own,
        // and the device's own drawn by three threads over bands of rows (every run, however small).
        std::vector<std::vector<std::vector<std::uint32_t>>> runs;  // [way][frame]
        long ownCopies = 0, banded = 0, damaged[4] = {0, 0, 0, 0};
        for (const int way : {0, 1, 2, 3}) {
            const bool ours = way >= 2;
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 120, 150, 32, c.format);
            SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
            ASSERT_TRUE(renderer) << SDL_GetError();
            std::vector<std::vector<std::uint32_t>> frames;
            {
                SdlRenderDevice device(renderer);
                device.SetOwnCopies(ours);
                // SDL's frames drawn whole, every draw through SDL: what the picture must be.
                device.SetDamage(way > 0);
                device.SetBands(way == 3 ? 3 : 1, 0);
                device.SetOutput(c.viewport, false);
                device.SetFrameMemory([surface] { return surface; });
                const TextureId card = device.LoadTexture(dir.File("card.png"));
                const TextureId panel = device.LoadTexture(dir.File("panel.png"));
                ASSERT_NE(card, 0u);
                ASSERT_NE(panel, 0u);
                for (int f = 0; f < frameCount; ++f) {
                    device.BeginFrame(c.frame, {0.2f, 0.3f, 0.4f, 1});
                    // A still backdrop picture, stretched, across the edge. (Not in a letterboxed
                    // viewport: there SDL samples one the viewport cuts from the cut, drawn into
                    // the frame, and whole, drawn into the still layer, on either path.)
                    device.Draw(
                        RectQuad({c.viewport.x ? 0.5f : -4.5f, 10.25f, 80.5f, 95.75f}, {1, 1, 1, 1}, card));
                    // A panel that stays, translucent, over which a figure turns (damage cuts it).
                    device.Draw(RectQuad({10, 30, 70.4f, 61.3f}, {1, 0.9f, 0.8f, 0.7f}, card));
                    {
                        const float angle = 0.1f * float(f), cs = std::cos(angle), sn = std::sin(angle);
                        Quad q;
                        const float lx[4] = {-9, 9, 9, -9}, ly[4] = {-12, -12, 12, 12};
                        for (int k = 0; k < 4; ++k)
                            q.corners[k] = {40 + lx[k] * cs - ly[k] * sn, 55 + lx[k] * sn + ly[k] * cs};
                        q.texture = card;
                        q.color = {1, 1, 1, 1};
                        device.Draw(q);
                    }
                    // A dialog's panel over the turning figure, hiding most of it.
                    device.Draw(RectQuad({27.3f, 44.6f, 37.3f, 29.1f}, {1, 1, 1, 1}, panel));
                    // A character growing and moving, one to one some frames, across the edge.
                    const float grow = f % 4 == 0 ? 1.0f : 1.0f + 0.07f * float(f % 9);
                    device.Draw(RectQuad({float(f % 13) * 6.5f - 20, 70 + float(f % 5), 44 * grow, 50 * grow},
                                         {1, 1, 1, f % 3 ? 1.0f : 0.5f}, card, {0, 0, 44, 50}));
                    // Part of the picture under a clip, stretched, moving by fractions.
                    device.SetClip({20, 40, 45.5f, 38});
                    device.Draw(RectQuad({15 + 0.37f * float(f % 7), 35, 60, 33.3f}, {0.5f, 1, 1, 1}, card,
                                         {6, 4, 30, 40}));
                    device.SetClip({});
                    device.EndFrame();
                    if (ours) ownCopies += device.OwnCopyCount();
                    if (way == 3) banded += device.BandedRuns();
                    damaged[way] += device.DamagedPixels();
                    const std::string file = dir.File("frame.png");
                    ASSERT_TRUE(device.SavePng(file));
                    frames.push_back(LoadPngPixels(file).pixels);
                }
            }
            SDL_DestroyRenderer(renderer);
            SDL_FreeSurface(surface);
            runs.push_back(std::move(frames));
        }
        EXPECT_GT(ownCopies, frameCount * 2);
        EXPECT_GT(banded, 0);
        // Copies that clip exactly leave the damage where the draws changed: the backdrop across the
        // edge, which a damaged rectangle cuts, no longer takes all of itself along, and the turning
        // figure under the panel damages only what shows round it.
        if (c.viewport.x == 0) {
            EXPECT_LT(damaged[2], damaged[1]);
        }
        for (const int way : {2, 3})
            for (int f = 0; f < frameCount; ++f) {
                SCOPED_TRACE(way == 3 ? "on bands" : "on one thread");
                const auto& want = runs[0][std::size_t(f)];
                const auto& got = runs[std::size_t(way)][std::size_t(f)];
                ASSERT_EQ(want.size(), got.size());
                ASSERT_FALSE(want.empty());
                int off = 0;
                for (std::size_t i = 0; i < want.size(); ++i)
                    off += (want[i] & 0xffffff) != (got[i] & 0xffffff);
                EXPECT_EQ(off, 0) << "frame " << f;
            }
    }
}

// A picture of random texels saved as a PNG: clear round a middle of every alpha, some opaque.
std::string RandomPng(TempDir& dir_, const std::string& name_, int w_, int h_, std::mt19937& rng_) {
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_TRUE(picture);
    if (!picture) return {};
    for (int y = 0; y < h_; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(picture->pixels) + y * picture->pitch);
        for (int x = 0; x < w_; ++x) {
            const unsigned kind = (x < 3 || y < 2 || x >= w_ - 2) ? 0 : rng_() % 3;
            row[x] = ((kind == 0 ? 0u : kind == 1 ? 255u : rng_() % 256) << 24) | (rng_() & 0xffffff);
        }
    }
    const std::string file = dir_.File(name_);
    EXPECT_EQ(IMG_SavePNG(picture, file.c_str()), 0);
    SDL_FreeSurface(picture);
    return file;
}

// On the software renderer the device draws pictures from their decoded texels, and a picture's
// SDL texture is made when SDL itself draws it, else one a frame once the first frame is done. A
// frame is the same with the textures there or not: the device's own drawing against SDL drawing
// every frame whole, before, while and after the textures are made, with SDL's making of the still
// layer among them. A texture that cannot be made is said once, and the picture's own draws still
// draw.
TEST(CopyRaster, APictureDrawsAlikeBeforeAndAfterItsSdlTextureIsMade) {
    TempDir dir;
    std::mt19937 rng(25);
    const std::string files[] = {
        RandomPng(dir, "backdrop.png", 70, 90, rng), RandomPng(dir, "card.png", 44, 50, rng),
        RandomPng(dir, "figure.png", 30, 36, rng), RandomPng(dir, "mirrored.png", 20, 24, rng)};
    const int frameCount = SdlRenderDevice::SettleFrames + 16;
    // The frames of SDL drawing everything, of the device's own, and of the device's own while no
    // texture can be made.
    std::vector<std::vector<std::uint32_t>> runs[3];
    std::string log;
    for (const int way : {0, 1, 2}) {
        SCOPED_TRACE(way);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 100, 120, 32, SDL_PIXELFORMAT_RGB888);
        SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        ASSERT_TRUE(renderer) << SDL_GetError();
        std::ostringstream trace;
        Trace::OpenStream(&trace);
        SdlRenderDevice::FailTexturesForTests(way == 2);
        {
            SdlRenderDevice device(renderer);
            device.SetOwnCopies(way > 0);
            device.SetSpans(way > 0);
            device.SetDamage(way > 0);
            device.SetOutput({0, 0, 100, 120}, false);
            device.SetFrameMemory([surface] { return surface; });
            TextureId ids[4];
            for (int i = 0; i < 4; ++i) {
                ids[i] = device.LoadTexture(files[i]);
                ASSERT_NE(ids[i], 0u);
            }
            const int frames = way == 2 ? 4 : frameCount;
            for (int f = 0; f < frames; ++f) {
                device.BeginFrame({100, 120}, {0.2f, 0.3f, 0.4f, 1});
                // A backdrop stretched across the edge, a card one to one and tinted, a figure that
                // turns, and (after the first frames) one mirrored, which SDL alone draws.
                device.Draw(RectQuad({-3.5f, 2.25f, 107, 118.5f}, {1, 1, 1, 1}, ids[0]));
                device.Draw(RectQuad({10, 20, 44, 50}, {1, 0.9f, 0.8f, 0.75f}, ids[1]));
                const float angle = 0.13f * float(f), cs = std::cos(angle), sn = std::sin(angle);
                Quad turned;
                const float lx[4] = {-15, 15, 15, -15}, ly[4] = {-18, -18, 18, 18};
                for (int k = 0; k < 4; ++k)
                    turned.corners[k] = {60 + lx[k] * cs - ly[k] * sn, 70 + lx[k] * sn + ly[k] * cs};
                turned.texture = ids[2];
                turned.color = {1, 1, 1, 1};
                device.Draw(turned);
                if (f >= 2) device.Draw(RectQuad({80, 100, -20, 18}, {1, 1, 1, 1}, ids[3]));
                device.EndFrame();
                if (way > 0 && f == 0) {
                    EXPECT_EQ(device.SdlTextureCount(), 0u) << "the device drew the first frame itself";
                }
                if (way == 1 && f == 2) {
                    EXPECT_LE(device.SdlTextureCount(), 3u) << "one a frame, and the mirrored one when drawn";
                }
                runs[way].emplace_back(static_cast<std::uint32_t*>(surface->pixels),
                                       static_cast<std::uint32_t*>(surface->pixels) + 100 * 120);
            }
            if (way == 0) {
                EXPECT_EQ(device.SdlTextureCount(), 4u);
            }
            if (way == 1) {
                EXPECT_EQ(device.SdlTextureCount(), 4u) << "one a frame, all made by now";
                EXPECT_GT(device.LayerBuildCount(), 0);
                EXPECT_GT(device.SpanDrawCount(), 0);
            }
            if (way == 2) {
                EXPECT_EQ(device.SdlTextureCount(), 0u);
            }
        }
        SdlRenderDevice::FailTexturesForTests(false);
        Trace::Close();
        if (way == 2) log = trace.str();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    for (const int way : {1, 2})
        for (std::size_t f = 0; f < runs[way].size(); ++f) {
            int off = 0;
            const auto& want = runs[0][f];
            const auto& got = runs[way][f];
            // The mirrored picture SDL cannot draw without its texture is missing there.
            for (std::size_t i = 0; i < want.size(); ++i)
                if (!(way == 2 && f >= 2 && i / 100 >= 100 && i % 100 >= 59 && i % 100 <= 80))
                    off += (want[i] & 0xffffff) != (got[i] & 0xffffff);
            EXPECT_EQ(off, 0) << "way " << way << ", frame " << f;
        }
    std::istringstream lines(log);
    int said = 0, other = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("cannot make a texture of") == std::string::npos) continue;
        line.find(files[3]) != std::string::npos ? ++said : ++other;
    }
    EXPECT_EQ(said, 1) << log;
    // The others were tried once a frame from the second on, each said once too, and never again.
    EXPECT_LE(other, 3) << log;
}

}  // namespace
}  // namespace mirabelto::test
