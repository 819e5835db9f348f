#include "platform/sdl/SpanRaster.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/sdl/SdlRenderDevice.h"
#include "platform/sdl/SdlTestSupport.h"
#include "support/PngPixels.h"
#include "support/TempDir.h"

namespace mirabelto::test {
namespace {

// SDL's software renderer and the span rasteriser draw the same turned quads over the same
// pixels; every pixel must come out the same.
struct Canvas {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<std::uint32_t> texels;
    std::vector<std::int32_t> rowFirst, rowLast;  // each row's shown columns, for the spans to skip by
    int tw = 0, th = 0;

    Canvas(int w_, int h_, Uint32 format_, int tw_, int th_, std::mt19937& rng_, bool shaped_ = false)
        : tw(tw_), th(th_) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, format_);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        // Clear, opaque and translucent texels, as a figure's picture has.
        texels.resize(std::size_t(tw_) * std::size_t(th_));
        for (int y = 0; y < th_; ++y)
            for (int x = 0; x < tw_; ++x) {
                const unsigned kind = rng_() % 4;
                std::uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : rng_() % 256;
                // Shaped: clear outside an ellipse and along a band across it, as around a figure.
                const float ex = (float(x) + 0.5f) / float(tw_) * 2 - 1,
                            ey = (float(y) + 0.5f) / float(th_) * 2 - 1;
                if (shaped_ && (ex * ex + ey * ey > 0.8f || (y > th_ / 2 && y < th_ / 2 + 4))) a = 0;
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
                SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, tw_, th_);
            if (texture) SDL_UpdateTexture(texture, nullptr, texels.data(), tw_ * 4);
        }
    }
    ~Canvas() {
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
};

SpanQuad turned(std::mt19937& rng_, float cx_, float cy_, float span_, int tw_, int th_) {
    std::uniform_real_distribution<float> unit(0, 1);
    const float angle = (unit(rng_) - 0.5f) * 6.4f, c = std::cos(angle), s = std::sin(angle);
    const float hw = span_ * (0.2f + unit(rng_)), hh = span_ * (0.2f + unit(rng_));
    const bool mirrored = rng_() % 4 == 0;
    SpanQuad q;
    const float lx[4] = {-hw, hw, hw, -hw}, ly[4] = {-hh, -hh, hh, hh};
    for (int i = 0; i < 4; ++i) {
        const float x = mirrored ? -lx[i] : lx[i];
        q.xy[i][0] = cx_ + x * c - ly[i] * s;
        q.xy[i][1] = cy_ + x * s + ly[i] * c;
    }
    // A part of the texture, as an atlas sprite is, or all of it.
    const int u0 = int(rng_() % unsigned(tw_ / 2)), v0 = int(rng_() % unsigned(th_ / 2));
    const int u1 = rng_() % 3 == 0 ? tw_ : u0 + 1 + int(rng_() % unsigned(tw_ - u0));
    const int v1 = rng_() % 3 == 0 ? th_ : v0 + 1 + int(rng_() % unsigned(th_ - v0));
    const float uv[4][2] = {{float(u0) / float(tw_), float(v0) / float(th_)},
                            {float(u1) / float(tw_), float(v0) / float(th_)},
                            {float(u1) / float(tw_), float(v1) / float(th_)},
                            {float(u0) / float(tw_), float(v1) / float(th_)}};
    std::memcpy(q.uv, uv, sizeof uv);
    switch (rng_() % 4) {
        case 0:
            break;  // untinted
        case 1:
            q.a = std::uint8_t(rng_() % 256);
            break;
        default:
            q.r = std::uint8_t(rng_() % 256), q.g = std::uint8_t(rng_() % 256),
            q.b = std::uint8_t(rng_() % 256);
            q.a = std::uint8_t(rng_() % 2 ? 255 : rng_() % 256);
    }
    q.blend = rng_() % 5 != 0;
    return q;
}

void drawWithSdl(Canvas& c_, const SpanQuad& q_, const SDL_Rect* clip_) {
    SDL_SetTextureBlendMode(c_.texture, q_.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_RenderSetClipRect(c_.renderer, clip_);
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = SDL_Vertex{{q_.xy[i][0], q_.xy[i][1]}, {q_.r, q_.g, q_.b, q_.a}, {q_.uv[i][0], q_.uv[i][1]}};
    static const int Indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(c_.renderer, c_.texture, v, 4, Indices, 6);
    SDL_RenderFlush(c_.renderer);
}

// `rows_`: 0 draws every texel, 1 skips by each row's shown columns, 2 by those and their blocks.
void drawWithSpans(Canvas& c_, const SpanQuad& q_, const SDL_Rect& area_, int rows_) {
    SpanPixels into;
    into.pixels =
        static_cast<std::uint32_t*>(c_.surface->pixels) + area_.y * (c_.surface->pitch / 4) + area_.x;
    into.pitch = c_.surface->pitch / 4;
    into.x = area_.x, into.y = area_.y, into.w = area_.w, into.h = area_.h;
    SpanTexels from{c_.texels.data(), c_.tw, c_.tw, c_.th};
    if (rows_) from.rowFirst = c_.rowFirst.data(), from.rowLast = c_.rowLast.data();
    std::vector<std::int32_t> blockFirst(std::size_t(SpanRowBlocks(c_.th))), blockLast(blockFirst.size());
    if (rows_ == 2) {
        SummariseSpanRows(c_.rowFirst.data(), c_.rowLast.data(), c_.tw, c_.th, blockFirst.data(),
                          blockLast.data());
        from.blockFirst = blockFirst.data(), from.blockLast = blockLast.data();
    }
    DrawSpanQuad(into, from, q_);
}

int differing(const std::vector<std::uint32_t>& a_, const std::vector<std::uint32_t>& b_,
              std::uint32_t mask_) {
    int n = 0;
    for (std::size_t i = 0; i < a_.size(); ++i) n += (a_[i] & mask_) != (b_[i] & mask_);
    return n;
}

TEST(SpanRaster, TurnedQuadsGiveSdlsVeryPixels) {
    std::mt19937 rng(25);
    struct Case {
        const char* what;
        Uint32 format;
        std::uint32_t mask;  // what of a pixel is the picture
        int tw, th;
        float span;
        bool clipped, offscreen;
        bool shaped = false;  // clear around and across the picture
    };
    const Case cases[] = {
        {"a figure on a frame with alpha", SDL_PIXELFORMAT_ARGB8888, 0xffffffff, 172, 218, 60, false, false},
        {"small characters on the opaque screen", SDL_PIXELFORMAT_RGB888, 0x00ffffff, 24, 32, 14, false,
         false},
        {"clipped to a damaged rectangle", SDL_PIXELFORMAT_ARGB8888, 0xffffffff, 64, 80, 40, true, false},
        {"reaching past the edges", SDL_PIXELFORMAT_ARGB8888, 0xffffffff, 64, 80, 70, false, true},
        {"a figure clear around it", SDL_PIXELFORMAT_ARGB8888, 0xffffffff, 172, 218, 60, false, false, true},
        {"a figure clear around it, clipped", SDL_PIXELFORMAT_RGB888, 0x00ffffff, 90, 120, 50, true, false,
         true},
        {"a figure clear around it, past the edges", SDL_PIXELFORMAT_ARGB8888, 0xffffffff, 64, 80, 70, false,
         true, true},
    };
    // With each row's shown columns the spans skip what can only pick clear texels; same pixels.
    // Eight pixels at a time where the processor can, and the plain loop everywhere.
    for (const bool plain : {false, true})
        for (const int rows : {0, 1, 2})
            for (const Case& c : cases) {
                UsePlainSpanCode(plain);
                SCOPED_TRACE(std::string(c.what) +
                             (rows == 1   ? ", skipping clear texels"
                              : rows == 2 ? ", skipping clear texels by blocks of rows"
                                          : "") +
                             (plain ? ", the plain loop" : ""));
                Canvas sdl(160, 200, c.format, c.tw, c.th, rng, c.shaped),
                    spans(160, 200, c.format, c.tw, c.th, rng);
                spans.texels = sdl.texels;
                spans.rowFirst = sdl.rowFirst;
                spans.rowLast = sdl.rowLast;
                ASSERT_TRUE(sdl.texture) << SDL_GetError();
                int drawn = 0;
                for (int round = 0; round < 60; ++round) {
                    std::mt19937 fillA{unsigned(round)}, fillB{unsigned(round)};
                    sdl.fill(fillA);
                    spans.fill(fillB);
                    const auto before = sdl.pixels();
                    std::uniform_real_distribution<float> at(c.offscreen ? -40.0f : 20.0f,
                                                             c.offscreen ? 200.0f : 140.0f);
                    const SpanQuad q = turned(rng, at(rng), at(rng) * 1.2f, c.span, c.tw, c.th);
                    SDL_Rect area{0, 0, 160, 200};
                    if (c.clipped)
                        area = {int(rng() % 60), int(rng() % 80), 20 + int(rng() % 80),
                                20 + int(rng() % 100)};
                    drawWithSdl(sdl, q, c.clipped ? &area : nullptr);
                    SDL_Rect whole{0, 0, 160, 200};
                    SDL_IntersectRect(&area, &whole, &area);
                    drawWithSpans(spans, q, area, rows);
                    const auto a = sdl.pixels(), b = spans.pixels();
                    ASSERT_EQ(differing(a, b, c.mask), 0)
                        << "round " << round << " tint " << int(q.r) << "," << int(q.g) << "," << int(q.b)
                        << "," << int(q.a) << " blend " << q.blend;
                    // It drew something, or the comparison proves nothing (a shaped picture's part may
                    // be all clear, so there most rounds must have drawn).
                    const bool drew = differing(a, before, c.mask) != 0;
                    drawn += drew ? 1 : 0;
                    if (!c.shaped && !c.clipped && !c.offscreen && !(q.blend && q.a == 0)) {
                        ASSERT_TRUE(drew) << "round " << round;
                    }
                }
                EXPECT_GT(drawn, 30);
            }
    UsePlainSpanCode(false);
}

// The eight-at-a-time blend against SDL's integer formula (each channel premultiplied by the
// texel's alpha, divided by 255, plus the pixel times 255 - alpha over 255; alpha itself plus the
// pixel's alpha likewise) for every texel alpha, texel value and pixel value, each channel its own.
TEST(SpanRaster, TheWideBlendIsSdlsForEveryAlphaAndValue) {
    std::vector<std::uint32_t> src(256 * 256), dst(256 * 256), want(256 * 256);
    if (!SpanBlendWide(src.data(), dst.data(), 0)) GTEST_SKIP() << "no eight-at-a-time code here";
    for (unsigned d = 0; d < 256; ++d) {
        for (unsigned a = 0; a < 256; ++a)
            for (unsigned c = 0; c < 256; ++c) {
                const std::size_t i = a * 256 + c;
                // Different values in each channel, so a lane taken for another shows.
                const unsigned sb = c, sg = 255 - c, sr = c ^ 0x5a;
                const unsigned db = d, dg = (d + 85) & 0xff, dr = 255 - d, da = d ^ 0xa5;
                src[i] = (a << 24) | (sr << 16) | (sg << 8) | sb;
                dst[i] = (da << 24) | (dr << 16) | (dg << 8) | db;
                const unsigned inv = 255 - a;
                auto ch = [&](unsigned s_, unsigned d_) { return s_ * a / 255 + inv * d_ / 255; };
                want[i] = ((a + inv * da / 255) << 24) | (ch(sr, dr) << 16) | (ch(sg, dg) << 8) | ch(sb, db);
            }
        ASSERT_TRUE(SpanBlendWide(src.data(), dst.data(), long(dst.size())));
        int off = 0;
        for (std::size_t i = 0; i < dst.size(); ++i) off += dst[i] != want[i];
        ASSERT_EQ(off, 0) << "pixel value " << d;
    }
}

// Plain fills of every alpha, blended or not, over random pixels of both layouts and rows of every
// length modulo the sixteen bytes done at once: every byte as SDL's own fill leaves it (the unused
// byte of XRGB8888 included, which SDL zeroes).
TEST(SpanRaster, PlainFillsGiveSdlsVeryBytes) {
    std::mt19937 rng(5);
    for (const Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        SCOPED_TRACE(format == SDL_PIXELFORMAT_RGB888 ? "XRGB8888" : "ARGB8888");
        Canvas sdl(37, 23, format, 2, 2, rng), ours(37, 23, format, 2, 2, rng);
        ASSERT_TRUE(sdl.renderer && ours.surface);
        for (int a = 0; a < 256; ++a) {
            sdl.fill(rng);
            std::memcpy(ours.surface->pixels, sdl.surface->pixels, std::size_t(sdl.surface->pitch) * 23);
            SpanFill f;
            f.x = int(rng() % 8), f.y = int(rng() % 6);
            f.w = 1 + int(rng() % 29), f.h = 1 + int(rng() % 17);
            f.r = std::uint8_t(rng()), f.g = std::uint8_t(rng()), f.b = std::uint8_t(rng()),
            f.a = std::uint8_t(a);
            f.blend = a % 7 != 3;
            f.alpha = format == SDL_PIXELFORMAT_ARGB8888;
            SDL_SetRenderDrawBlendMode(sdl.renderer, f.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(sdl.renderer, f.r, f.g, f.b, f.a);
            const SDL_Rect r{f.x, f.y, f.w, f.h};
            SDL_RenderFillRect(sdl.renderer, &r);
            SDL_RenderFlush(sdl.renderer);
            SpanPixels into;
            into.pixels = static_cast<std::uint32_t*>(ours.surface->pixels);
            into.pitch = ours.surface->pitch / 4;
            into.w = 37, into.h = 23;
            EXPECT_EQ(FillSpanRect(into, f), long(f.w) * f.h);
            ASSERT_EQ(differing(sdl.pixels(), ours.pixels(), 0xffffffff), 0)
                << "alpha " << a << (f.blend ? " blended" : " copied") << ", " << f.w << " wide";
        }
    }
}

// The device hands the span rasteriser what SDL would draw on: the frame texture of a window, the
// headless surface or a window's surface as plain memory (of either layout), a letterboxed viewport,
// a clip; it fills plain rectangles into memory itself and copies the still layer in by rows. Every
// frame of a few, drawn so, must match the same frames drawn through SDL alone.
TEST(SpanRaster, TheDeviceDrawsAsSdlDoesOnEveryTarget) {
    TempDir dir;
    std::mt19937 rng(7);
    {
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 40, 52, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(picture);
        for (int y = 0; y < picture->h; ++y) {
            auto* row =
                reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(picture->pixels) + y * picture->pitch);
            for (int x = 0; x < picture->w; ++x) {
                const unsigned kind = rng() % 3;
                row[x] = ((kind == 0 ? 0u : kind == 1 ? 255u : rng() % 256) << 24) | (rng() & 0xffffff);
            }
        }
        ASSERT_EQ(IMG_SavePNG(picture, dir.File("figure.png").c_str()), 0);
        SDL_FreeSurface(picture);
    }
    struct Case {
        const char* what;
        SDL_Rect viewport;
        bool offscreen;
        bool memory;
        Uint32 format;
    };
    const Case cases[] = {
        {"the whole headless surface", {0, 0, 120, 150}, false, false, SDL_PIXELFORMAT_RGB888},
        {"a letterboxed viewport", {13, 21, 90, 110}, false, false, SDL_PIXELFORMAT_RGB888},
        {"a window's frame texture", {0, 0, 120, 150}, true, false, SDL_PIXELFORMAT_RGB888},
        {"the headless surface as memory", {0, 0, 120, 150}, false, true, SDL_PIXELFORMAT_RGB888},
        {"a letterboxed surface as memory", {13, 21, 90, 110}, false, true, SDL_PIXELFORMAT_RGB888},
        {"a surface with alpha as memory", {0, 0, 120, 150}, false, true, SDL_PIXELFORMAT_ARGB8888},
        {"a letterboxed surface with alpha as memory",
         {7, 3, 90, 110},
         false,
         true,
         SDL_PIXELFORMAT_ARGB8888},
    };
    // Long enough for the layer to be made and, on a memory frame, read into memory and used.
    const int frameCount = SdlRenderDevice::SettleFrames + 22;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // [SDL, ours on the frame's thread, ours on bands of three threads][frame]
        std::vector<std::vector<std::vector<std::uint32_t>>> runs;
        for (const int way : {0, 1, 2}) {
            const bool ours = way > 0;
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 120, 150, 32, c.format);
            SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
            ASSERT_TRUE(renderer) << SDL_GetError();
            std::vector<std::vector<std::uint32_t>> frames;
            {
                SdlRenderDevice device(renderer);
                device.SetSpans(ours);
                // Every run on bands, however small, so a test frame's draws are banded too.
                device.SetBands(way == 2 ? 3 : 1, 0);
                device.SetOutput(c.viewport, c.offscreen);
                if (ours && c.memory) device.SetFrameMemory([surface] { return surface; });
                const TextureId figure = device.LoadTexture(dir.File("figure.png"));
                ASSERT_NE(figure, 0u);
                std::mt19937 same(11);
                std::uniform_real_distribution<float> unit(0, 1);
                long spans = 0;
                bool layerInMemory = false;
                // Figures turning, one clipped, and plain fills (a still backdrop, a translucent veil
                // at fractional and negative positions, one that moves), so damage, the layer and the
                // fills all take part.
                for (int f = 0; f < frameCount; ++f) {
                    device.BeginFrame({90, 110}, {0.2f, 0.3f, 0.4f, 1});
                    device.Draw(RectQuad({-3.5f, 60.25f, 70.5f, 30.75f}, {0.9f, 0.8f, 0.1f, 1}));
                    device.Draw(RectQuad({5.7f, -2.2f, 50.9f, 20.4f}, {0.1f, 0.9f, 0.3f, 0.35f}));
                    for (int i = 0; i < 4; ++i) {
                        if (i == 3) device.SetClip({10, 20, 50, 40});
                        const bool still = i == 0 && f > 2;
                        const float angle = 0.1f * float(still ? 3 : f) + float(i), cs = std::cos(angle),
                                    sn = std::sin(angle);
                        float cx = 10 + 70 * unit(same), cy = 10 + 90 * unit(same);
                        if (still) cx = 30, cy = 40;
                        const float hw = 20, hh = 26;
                        Quad q;
                        const float lx[4] = {-hw, hw, hw, -hw}, ly[4] = {-hh, -hh, hh, hh};
                        for (int k = 0; k < 4; ++k)
                            q.corners[k] = {cx + lx[k] * cs - ly[k] * sn, cy + lx[k] * sn + ly[k] * cs};
                        q.texture = figure;
                        q.color = i == 1 ? Color{1, 0.5f, 0.8f, 0.6f} : Color{1, 1, 1, 1};
                        device.Draw(q);
                        if (i == 1) {
                            // Upright, one to one: SDL's own copy, between the turned ones it overlaps.
                            device.Draw(RectQuad({float(f % 7) * 6 + 8, 30, 40, 52}, {1, 1, 1, 1}, figure));
                        }
                        if (i == 3) {
                            // A veil under the clip, over the figures.
                            device.Draw(RectQuad({float(f % 5) * 7.3f - 10, 15.5f, 60.6f, 40.2f},
                                                 {0.05f, 0.0f, 0.2f, 0.5f}));
                        }
                    }
                    device.SetClip({});
                    // A backdrop over everything, translucent, as a dialog's, for the last frames.
                    if (f >= frameCount - 4)
                        device.Draw(RectQuad({0, 0, 90, 110}, {0, 0, 0, f % 2 ? 0.4f : 0.6f}));
                    device.EndFrame();
                    spans += device.SpanDrawCount();
                    layerInMemory = layerInMemory || device.LayerInMemory();
                    const std::string file = dir.File("frame.png");
                    ASSERT_TRUE(device.SavePng(file));
                    frames.push_back(LoadPngPixels(file).pixels);
                }
                if (way == 2) {
                    EXPECT_EQ(device.BandedRuns() > 0, c.memory) << "no run was drawn on bands";
                }
                if (ours) {
                    EXPECT_GT(spans, 0);
                    EXPECT_EQ(device.DrawsIntoMemory(), c.memory);
                    EXPECT_GT(device.LayerBuildCount(), 0);
                    EXPECT_EQ(layerInMemory, c.memory) << "the layer was not copied in from memory";
                }
            }
            SDL_DestroyRenderer(renderer);
            SDL_FreeSurface(surface);
            runs.push_back(std::move(frames));
        }
        for (const std::size_t way : {1u, 2u})
            for (int f = 0; f < frameCount; ++f) {
                ASSERT_EQ(runs[0][std::size_t(f)].size(), runs[way][std::size_t(f)].size());
                ASSERT_FALSE(runs[0][std::size_t(f)].empty());
                EXPECT_EQ(differing(runs[0][std::size_t(f)], runs[way][std::size_t(f)], 0x00ffffff), 0)
                    << "frame " << f << (way == 2 ? " on bands" : "");
            }
    }
}

// SDL's filler keeps a texel coordinate times a triangle's area in an int, so a large turned
// picture cut from a large texture and blended (a 3x figure on a 4K screen) would pick wrong
// texels; the device draws it in pieces, on either path, and every part shows its own texels.
TEST(SpanRaster, ALargeTurnedPictureShowsItsOwnTexelsOnEitherPath) {
    TempDir dir;
    const int tw = 1200, th = 1600;
    {
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(picture);
        for (int y = 0; y < th; ++y) {
            auto* row =
                reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(picture->pixels) + y * picture->pitch);
            for (int x = 0; x < tw; ++x)
                row[x] = 0xfe000000u | (std::uint32_t(x * 255 / (tw - 1)) << 16) |
                         (std::uint32_t(y * 255 / (th - 1)) << 8);
        }
        ASSERT_EQ(IMG_SavePNG(picture, dir.File("large.png").c_str()), 0);
        SDL_FreeSurface(picture);
    }
    const int sw = 1400, sh = 1800;
    const float cx = 700, cy = 900, angle = 0.05f, cs = std::cos(angle), sn = std::sin(angle);
    auto onScreen = [&](float a_, float b_) {
        const float lx = (a_ - 0.5f) * float(tw), ly = (b_ - 0.5f) * float(th);
        return SDL_Point{int(cx + lx * cs - ly * sn), int(cy + lx * sn + ly * cs)};
    };
    for (const bool spans : {false, true}) {
        SCOPED_TRACE(spans ? "spans" : "SDL");
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, SDL_PIXELFORMAT_RGB888);
        SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        ASSERT_TRUE(renderer) << SDL_GetError();
        {
            SdlRenderDevice device(renderer);
            device.SetSpans(spans);
            device.SetOutput({0, 0, sw, sh}, false);
            const TextureId large = device.LoadTexture(dir.File("large.png"));
            ASSERT_NE(large, 0u);
            device.BeginFrame({sw, sh}, {0, 0, 1, 1});
            Quad q;
            const float lx[4] = {-tw / 2.f, tw / 2.f, tw / 2.f, -tw / 2.f};
            const float ly[4] = {-th / 2.f, -th / 2.f, th / 2.f, th / 2.f};
            for (int k = 0; k < 4; ++k)
                q.corners[k] = {cx + lx[k] * cs - ly[k] * sn, cy + lx[k] * sn + ly[k] * cs};
            q.texture = large;
            q.color = Color{1, 1, 1, 1};
            device.Draw(q);
            device.EndFrame();
            if (spans) {
                EXPECT_GT(device.SpanDrawCount(), 0);
            }
            const std::string file = dir.File(std::string("large-") + (spans ? "spans" : "sdl") + ".png");
            ASSERT_TRUE(device.SavePng(file));
            SDL_Surface* loaded = IMG_Load(file.c_str());
            ASSERT_TRUE(loaded);
            SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(loaded);
            ASSERT_TRUE(argb);
            for (const float a : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f})
                for (const float b : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
                    const SDL_Point at = onScreen(a, b);
                    const std::uint32_t px = reinterpret_cast<const std::uint32_t*>(
                        static_cast<const Uint8*>(argb->pixels) + at.y * argb->pitch)[at.x];
                    EXPECT_NEAR(double((px >> 16) & 0xff), a * 255.0, 4.0) << "at " << a << ", " << b;
                    EXPECT_NEAR(double((px >> 8) & 0xff), b * 255.0, 4.0) << "at " << a << ", " << b;
                }
            SDL_FreeSurface(argb);
        }
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
}

}  // namespace
}  // namespace mirabelto::test
