#include "platform/sdl/CopyRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The vectors are the compiler's own (SSE2 here, WebAssembly's or plain code elsewhere), passed
// between inlined helpers of this file only, so their calling convention does not matter.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace mirabelto {
namespace {

using U8x16 = std::uint8_t __attribute__((vector_size(16)));
using U16x16 = std::uint16_t __attribute__((vector_size(32)));
using U8x8 = std::uint8_t __attribute__((vector_size(8)));
using U16x8 = std::uint16_t __attribute__((vector_size(16)));
using U16x4 = std::uint16_t __attribute__((vector_size(8)));
using U32x4 = std::uint32_t __attribute__((vector_size(16)));
using U8x4 = std::uint8_t __attribute__((vector_size(4)));

bool finite(float v_) {
    return std::fabs(v_) < 1e6f;
}

// SDL_IntersectRect: false (and nothing) when either is empty or they do not meet.
bool meet(const CopyBox& a_, const CopyBox& b_, CopyBox* out_) {
    if (a_.w <= 0 || a_.h <= 0 || b_.w <= 0 || b_.h <= 0) return false;
    const int x0 = std::max(a_.x, b_.x), x1 = std::min(a_.x + a_.w, b_.x + b_.w);
    const int y0 = std::max(a_.y, b_.y), y1 = std::min(a_.y + a_.h, b_.y + b_.h);
    if (x1 <= x0 || y1 <= y0) return false;
    *out_ = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

// Sixteen bytes of four pixels, in memory order B, G, R, A (or the unused byte).
U8x16 load4(const std::uint32_t* p_) {
    U8x16 v;
    std::memcpy(&v, p_, 16);
    return v;
}
void store4(std::uint32_t* p_, U8x16 v_) {
    std::memcpy(p_, &v_, 16);
}

U16x16 wide(U8x16 v_) {
    return __builtin_convertvector(v_, U16x16);
}
U8x16 narrow(U16x16 v_) {
    return __builtin_convertvector(v_, U8x16);
}
// Each pixel's alpha in all four of its bytes (shifts: a shuffle of bytes is not SSE2's).
U8x16 alphaBytes(U8x16 v_) {
    U32x4 a = (U32x4)v_ >> 24;
    a |= a << 8;
    a |= a << 16;
    return (U8x16)a;
}
// All four bytes of each pixel set where its alpha is 0, or 255.
U8x16 clearPixels(U8x16 v_) {
    return (U8x16)(((U32x4)v_ >> 24) == 0);
}
U8x16 fullPixels(U8x16 v_) {
    return (U8x16)(((U32x4)v_ >> 24) == 0xff);
}
// x / 255 for x up to 255 * 255, exactly.
U16x16 div255(U16x16 x_) {
    return (x_ + 1 + (x_ >> 8)) >> 8;
}

enum class Op { Copy, Modulate, Blend, ModulateBlend };

// How far ahead a copy one to one asks for its texels: rows, and texels of the row (past that the
// row's own run is one the hardware follows).
constexpr int AheadRows = 6;
constexpr int AheadTexels = 64;

struct Lanes {
    U16x16 mod;        // the tint in each pixel's lanes (B, G, R, A)
    U16x16 alphaMod;   // the tint's alpha in every lane
    U16x16 alphaLane;  // 255 in each pixel's alpha lane, 0 elsewhere
    U8x16 keepColour;  // 0xff in the colour lanes: the unused byte of XRGB8888 cleared
};

// Four pixels of SDL's blits, integer for integer.
template <Op K, bool Alpha>
U8x16 four(U8x16 s_, U8x16 d_, const Lanes& l_) {
    if constexpr (K == Op::Copy) {
        return Alpha ? s_ : (s_ & l_.keepColour);
    } else if constexpr (K == Op::Modulate) {
        // SDL_Blit_ARGB8888_*_Modulate: each channel times its tint / 255; XRGB8888 gets no alpha.
        const U8x16 o = narrow(div255(wide(s_) * l_.mod));
        return Alpha ? o : (o & l_.keepColour);
    } else if constexpr (K == Op::Blend) {
        // BlitRGBtoRGBPixelAlphaMMX: src * a >> 8 (the alpha lane times 255) plus dst * (255 - a) >> 8,
        // in every lane; a clear texel leaves the pixel, a full one replaces it.
        const U16x16 s = wide(s_), d = wide(d_), a = wide(alphaBytes(s_));
        const U16x16 o = ((s * (a | l_.alphaLane)) >> 8) + ((d * (a ^ 0xff)) >> 8);
        const U8x16 f = narrow(o);
        const U8x16 clear = clearPixels(s_), full = fullPixels(s_);
        return (f & ~(clear | full)) | (d_ & clear) | (s_ & full);
    } else {
        // SDL_Blit_ARGB8888_*_Modulate_Blend: tinted, premultiplied, then src + (255 - a) * dst / 255;
        // XRGB8888's unused byte is written 0.
        const U16x16 s = div255(wide(s_) * l_.mod);
        const U16x16 a = div255(wide(alphaBytes(s_)) * l_.alphaMod);
        const U16x16 p = div255(s * (a | l_.alphaLane));
        const U8x16 o = narrow(p + div255(wide(d_) * (a ^ 0xff)));
        return Alpha ? o : (o & l_.keepColour);
    }
}

// Whether four texels are all clear (0) or all of full alpha (1); -1 otherwise.
int alike(U8x16 s_) {
    const U32x4 a = (U32x4)s_ >> 24;
    std::uint64_t two[2];
    std::memcpy(two, &a, 16);
    if ((two[0] | two[1]) == 0) return 0;
    constexpr std::uint64_t Full = 0x000000ff000000ffull;
    return two[0] == Full && two[1] == Full ? 1 : -1;
}

template <Op K, bool Alpha>
void row(std::uint32_t* d_, const std::uint32_t* s_, int n_, const Lanes& l_) {
    int k = 0;
    for (; k + 4 <= n_; k += 4) {
        const U8x16 s = load4(s_ + k);
        if constexpr (K == Op::Blend) {
            // Most of a picture is clear round it and opaque inside: the formulas' own answer there.
            const int same = alike(s);
            if (same == 0) continue;
            if (same == 1) {
                store4(d_ + k, s);
                continue;
            }
        } else if constexpr (K == Op::ModulateBlend && Alpha) {
            if (alike(s) == 0) continue;
        }
        store4(d_ + k, four<K, Alpha>(s, load4(d_ + k), l_));
    }
    if (k < n_) {
        // The last few through the same formulas, padded to four.
        std::uint32_t s[4] = {0, 0, 0, 0}, d[4] = {0, 0, 0, 0};
        const int m = n_ - k;
        std::memcpy(s, s_ + k, std::size_t(m) * 4);
        std::memcpy(d, d_ + k, std::size_t(m) * 4);
        store4(d, four<K, Alpha>(load4(s), load4(d), l_));
        std::memcpy(d_ + k, d, std::size_t(m) * 4);
    }
}

using RowFn = void (*)(std::uint32_t*, const std::uint32_t*, int, const Lanes&);

// Which of SDL's blits the mode picks (SDL_CalculateBlit: its MMX blend for a plain blend, the
// generated ones with a tint), and the lanes it needs.
RowFn pick(const CopyMode& m_, bool alpha_, Lanes* l_) {
    const bool tinted = m_.r != 255 || m_.g != 255 || m_.b != 255 || m_.a != 255;
    for (int i = 0; i < 4; ++i) {
        l_->mod[i * 4 + 0] = m_.b, l_->mod[i * 4 + 1] = m_.g, l_->mod[i * 4 + 2] = m_.r,
                        l_->mod[i * 4 + 3] = m_.a;
        for (int c = 0; c < 4; ++c) l_->alphaMod[i * 4 + c] = m_.a;
        for (int c = 0; c < 4; ++c) {
            l_->alphaLane[i * 4 + c] = c == 3 ? 0xff : 0;
            l_->keepColour[i * 4 + c] = c == 3 ? 0 : 0xff;
        }
    }
    const Op op = m_.blend ? (tinted ? Op::ModulateBlend : Op::Blend) : (tinted ? Op::Modulate : Op::Copy);
    switch (op) {
        case Op::Copy:
            return alpha_ ? row<Op::Copy, true> : row<Op::Copy, false>;
        case Op::Modulate:
            return alpha_ ? row<Op::Modulate, true> : row<Op::Modulate, false>;
        case Op::Blend:
            return alpha_ ? row<Op::Blend, true> : row<Op::Blend, false>;
        default:
            return alpha_ ? row<Op::ModulateBlend, true> : row<Op::ModulateBlend, false>;
    }
}

// SDL_stretch.c's linear scaler along one axis: for each target pixel the two texels it mixes and
// the weight of the second, in sevenths of a bit (0..128), as its get_scaler_datas steps them.
struct Axis {
    std::vector<std::int32_t> i0, i1;
    std::vector<std::uint16_t> f;
    std::vector<std::uint32_t> w;  // (f << 16) | (128 - f): both weights, as SSE2's madd pairs them
    bool adjacent = true;          // i1 is i0 + 1 everywhere (the source is wider than a texel)
    void Make(int src_, int dst_) {
        i0.resize(std::size_t(dst_)), i1.resize(std::size_t(dst_)), f.resize(std::size_t(dst_));
        w.resize(std::size_t(dst_));
        adjacent = src_ > 1;
        const int step = int(std::uint32_t(std::uint32_t(src_) << 16) / std::uint32_t(dst_));
        const int x0 = int((std::int64_t(step) * 0x8000 + 0x8000) >> 16) - 0x8000;
        for (int i = 0; i < dst_; ++i) {
            const int fp = x0 + i * step;
            if (fp < 0) {
                i0[std::size_t(i)] = 0, i1[std::size_t(i)] = std::min(1, src_ - 1), f[std::size_t(i)] = 0;
                continue;
            }
            const int index = int(std::uint32_t(fp) >> 16);
            if (index > src_ - 2) {
                i0[std::size_t(i)] = std::max(0, src_ - 2), i1[std::size_t(i)] = src_ - 1,
                f[std::size_t(i)] = 128;
            } else {
                i0[std::size_t(i)] = index, i1[std::size_t(i)] = index + 1;
                f[std::size_t(i)] = std::uint16_t((std::uint32_t(fp) >> 9) & 127);
            }
        }
        for (std::size_t i = 0; i < w.size(); ++i) w[i] = (std::uint32_t(f[i]) << 16) | (128u - f[i]);
    }
};

bool g_generic = false;

// One row of SDL's SSE bilinear: ((t00 (128 - fh) + t10 fh) (128 - fw) + (t01 (128 - fh) + t11 fh) fw) >> 14.
void sampleRowGeneric(const std::uint32_t* r0_, const std::uint32_t* r1_, unsigned fh_, const Axis& x_,
                      int from_, int n_, std::uint32_t* out_) {
    const U16x8 h1 = U16x8{} + std::uint16_t(128 - fh_), h0 = U16x8{} + std::uint16_t(fh_);
    for (int k = 0; k < n_; ++k) {
        const std::size_t i = std::size_t(from_ + k);
        const std::uint32_t a[2] = {r0_[x_.i0[i]], r0_[x_.i1[i]]}, b[2] = {r1_[x_.i0[i]], r1_[x_.i1[i]]};
        U8x8 ta, tb;
        std::memcpy(&ta, a, 8);
        std::memcpy(&tb, b, 8);
        const U16x8 v = __builtin_convertvector(ta, U16x8) * h1 + __builtin_convertvector(tb, U16x8) * h0;
        const U16x4 lo = __builtin_shufflevector(v, v, 0, 1, 2, 3),
                    hi = __builtin_shufflevector(v, v, 4, 5, 6, 7);
        const std::uint32_t fw = x_.f[i];
        const U32x4 o =
            (__builtin_convertvector(lo, U32x4) * (128 - fw) + __builtin_convertvector(hi, U32x4) * fw) >> 14;
        const U8x4 p = __builtin_convertvector(o, U8x4);
        std::memcpy(out_ + k, &p, 4);
    }
}

#if defined(__SSE2__)
// The same as SDL's own SSE2 code does it (the two texels of a row loaded at once, the vertical mix
// in 16 bits, the horizontal one by madd), four pixels to a store.
inline __m128i mix(const std::uint32_t* r0_, const std::uint32_t* r1_, std::int32_t i_, std::uint32_t w_,
                   __m128i h0_, __m128i h1_, __m128i zero_) {
    const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0_ + i_));
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1_ + i_));
    const __m128i k = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero_), h1_),
                                    _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero_), h0_));
    const __m128i lr = _mm_unpackhi_epi16(_mm_unpacklo_epi64(k, k), k);
    return _mm_srli_epi32(_mm_madd_epi16(lr, _mm_set1_epi32(int(w_))), 14);
}

void sampleRowSse2(const std::uint32_t* r0_, const std::uint32_t* r1_, unsigned fh_, const Axis& x_,
                   int from_, int n_, std::uint32_t* out_) {
    const __m128i h0 = _mm_set1_epi16(short(fh_)), h1 = _mm_set1_epi16(short(128 - fh_)),
                  zero = _mm_setzero_si128();
    const std::int32_t* i0 = x_.i0.data() + from_;
    const std::uint32_t* w = x_.w.data() + from_;
    int k = 0;
    for (; k + 4 <= n_; k += 4) {
        const __m128i p0 = mix(r0_, r1_, i0[k], w[k], h0, h1, zero),
                      p1 = mix(r0_, r1_, i0[k + 1], w[k + 1], h0, h1, zero);
        const __m128i p2 = mix(r0_, r1_, i0[k + 2], w[k + 2], h0, h1, zero),
                      p3 = mix(r0_, r1_, i0[k + 3], w[k + 3], h0, h1, zero);
        const __m128i o = _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out_ + k), o);
    }
    for (; k < n_; ++k) {
        const __m128i p = mix(r0_, r1_, i0[k], w[k], h0, h1, zero);
        out_[k] = std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(p, p), zero)));
    }
}
#endif

void sampleRow(const std::uint32_t* r0_, const std::uint32_t* r1_, unsigned fh_, const Axis& x_, int from_,
               int n_, std::uint32_t* out_) {
#if defined(__SSE2__)
    // Two texels side by side read as one: a source one texel wide has no second.
    if (x_.adjacent && !g_generic) {
        sampleRowSse2(r0_, r1_, fh_, x_, from_, n_, out_);
        return;
    }
#endif
    sampleRowGeneric(r0_, r1_, fh_, x_, from_, n_, out_);
}

const std::uint32_t* texRow(const CopyTexels& t_, int y_) {
    return t_.pixels + std::ptrdiff_t(y_) * t_.pitch;
}

// The rows a stretched plan samples: for each target row the two texel rows and the weight.
void rowsOf(const CopyPlan& p_, Axis* y_) {
    y_->Make(p_.src.h, p_.sample.h);
}

}  // namespace

bool PlanCopy(const CopyQuad& q_, int targetW_, int targetH_, CopyPlan* plan_) {
    *plan_ = {};
    for (int i = 0; i < 4; ++i)
        if (!finite(q_.xy[i][0]) || !finite(q_.xy[i][1])) return false;
    if (q_.texW <= 0 || q_.texH <= 0 || q_.texW >= 32768 || q_.texH >= 32768) return false;
    // SDL_RenderGeometryRaw refuses texture coordinates outside 0..1 and draws nothing.
    for (int i = 0; i < 4; ++i)
        for (const float t : q_.uv[i]) {
            if (std::isnan(t)) return false;
            if (t < 0.0f || t > 1.0f) return true;
        }
    // SDL_SW_RenderGeometryRaw on triangles 0-1-2 and 0-2-3: the second's top-left and bottom-right
    // corners, and both triangles right-angled on them, make a rectangle it copies.
    auto X = [&](int i_) { return q_.xy[i_][0]; };
    auto Y = [&](int i_) { return q_.xy[i_][1]; };
    const int k0 = 0, k1 = 2, k2 = 3;
    int a = 0, b = 0;
    if (X(k0) <= X(k1) && Y(k0) <= Y(k1))
        a = X(k0) <= X(k2) && Y(k0) <= Y(k2) ? k0 : k2;
    else
        a = X(k1) <= X(k2) && Y(k1) <= Y(k2) ? k1 : k2;
    if (X(k0) >= X(k1) && Y(k0) >= Y(k1))
        b = X(k0) >= X(k2) && Y(k0) >= Y(k2) ? k0 : k2;
    else
        b = X(k1) >= X(k2) && Y(k1) >= Y(k2) ? k1 : k2;
    const int c = k0 != a && k0 != b ? k0 : k1 != a && k1 != b ? k1 : k2;
    const int c2 = 0 != a && 0 != b ? 0 : 1 != a && 1 != b ? 1 : 2;
    auto right = [&](int c_) { return (X(a) == X(c_) && Y(b) == Y(c_)) || (Y(a) == Y(c_) && X(b) == X(c_)); };
    if (!right(c) || !right(c2)) return false;  // triangles, not a copy
    const float tw = float(q_.texW), th = float(q_.texH);
    CopyBox s;
    s.x = int(q_.uv[a][0] * tw);
    s.y = int(q_.uv[a][1] * th);
    s.w = int(q_.uv[b][0] * tw - float(s.x));
    s.h = int(q_.uv[b][1] * th - float(s.y));
    // No texels: SDL fills the rectangle with the colour instead; mirrored: its rotating copy.
    if (s.w <= 0 || s.h <= 0) return false;
    const float dxf = X(a), dyf = Y(a), dwf = X(b) - dxf, dhf = Y(b) - dyf;
    // SDL_RenderCopyF: the source cut to the texture, nothing unless the rectangle meets the viewport.
    if (!meet(s, {0, 0, q_.texW, q_.texH}, &s)) return true;
    if (!(dwf > 0 && dhf > 0)) return true;
    {
        const float vx1 = float(q_.viewport.w), vy1 = float(q_.viewport.h);
        if (!(std::min(dxf + dwf, vx1) > std::max(dxf, 0.0f) &&
              std::min(dyf + dhf, vy1) > std::max(dyf, 0.0f)))
            return true;
    }
    // SW_QueueCopy truncates each of the four on its own; the viewport is added when it runs.
    const CopyBox d{int(dxf) + q_.viewport.x, int(dyf) + q_.viewport.y, int(dwf), int(dhf)};
    // Its surface's clip: the renderer's clip inside the viewport, inside the surface.
    CopyBox clip = q_.viewport;
    if (q_.clipped) {
        const CopyBox cr{q_.clip.x + q_.viewport.x, q_.clip.y + q_.viewport.y, q_.clip.w, q_.clip.h};
        if (!meet(q_.viewport, cr, &clip)) return true;
    }
    if (!meet(clip, {0, 0, targetW_, targetH_}, &clip)) return true;
    if (s.w == d.w && s.h == d.h) {
        // SDL_BlitSurface, cut to the clip.
        plan_->kind = CopyPlan::Kind::Straight;
        plan_->src = s;
        plan_->sample = d;
        if (!meet(d, clip, &plan_->window)) plan_->kind = CopyPlan::Kind::Nothing;
        return true;
    }
    if (d.w <= 0 || d.h <= 0) return true;
    if (d.w > 65535 || d.h > 65535) return false;
    plan_->kind = CopyPlan::Kind::Stretched;
    if (d.x < 0 || d.y < 0 || d.x + d.w > targetW_ || d.y + d.h > targetH_) {
        // Past the surface's edge SDL stretches the whole into a surface of its own, then blits that, cut.
        plan_->src = s;
        plan_->sample = d;
        if (!meet(d, clip, &plan_->window)) plan_->kind = CopyPlan::Kind::Nothing;
        return true;
    }
    // SDL_PrivateUpperBlitScaled: cut to the clip in doubles, the source moved by as much, rounded.
    const double sw = double(d.w) / s.w, sh = double(d.h) / s.h;
    double sx0 = s.x, sy0 = s.y, sx1 = sx0 + s.w, sy1 = sy0 + s.h;
    double dx0 = d.x, dy0 = d.y, dx1 = dx0 + d.w, dy1 = dy0 + d.h;
    dx0 -= clip.x, dx1 -= clip.x, dy0 -= clip.y, dy1 -= clip.y;
    if (dx0 < 0) {
        sx0 -= dx0 / sw;
        dx0 = 0;
    }
    if (dx1 > clip.w) {
        sx1 -= (dx1 - clip.w) / sw;
        dx1 = clip.w;
    }
    if (dy0 < 0) {
        sy0 -= dy0 / sh;
        dy0 = 0;
    }
    if (dy1 > clip.h) {
        sy1 -= (dy1 - clip.h) / sh;
        dy1 = clip.h;
    }
    dx0 += clip.x, dx1 += clip.x, dy0 += clip.y, dy1 += clip.y;
    CopyBox fs{int(std::round(sx0)), int(std::round(sy0)), int(std::round(sx1 - sx0)),
               int(std::round(sy1 - sy0))};
    CopyBox fd{int(std::round(dx0)), int(std::round(dy0)), int(std::round(dx1 - dx0)),
               int(std::round(dy1 - dy0))};
    if (!meet({0, 0, q_.texW, q_.texH}, fs, &fs) || !meet(clip, fd, &fd)) {
        plan_->kind = CopyPlan::Kind::Nothing;
        return true;
    }
    plan_->src = fs;
    plan_->sample = fd;
    plan_->window = fd;
    return true;
}

long DrawCopy(const CopyTarget& into_, const CopyTexels& from_, const CopyPlan& plan_, const CopyMode& mode_,
              const CopyBox& limit_) {
    if (plan_.kind == CopyPlan::Kind::Nothing || !into_.pixels || !from_.pixels) return 0;
    CopyBox w;
    if (!meet(plan_.window, limit_, &w) || !meet(w, {0, 0, into_.w, into_.h}, &w)) return 0;
    Lanes lanes;
    const RowFn op = pick(mode_, into_.alpha, &lanes);
    const bool skip = mode_.blend && from_.rowFirst && from_.rowLast;
    // SDL's tinted blend writes XRGB8888's unused byte 0 even where a clear texel leaves the colour:
    // what is skipped gets that much.
    const bool tinted = mode_.r != 255 || mode_.g != 255 || mode_.b != 255 || mode_.a != 255;
    const bool zeroSkipped = skip && tinted && !into_.alpha;
    auto skipped = [&](int y_, int x0_, int x1_) {
        if (!zeroSkipped) return;
        std::uint32_t* d = into_.pixels + std::ptrdiff_t(y_) * into_.pitch;
        for (int x = w.x; x < std::min(x0_, w.x + w.w); ++x) d[x] &= 0x00ffffffu;
        for (int x = std::max(x1_, w.x); x < w.x + w.w; ++x) d[x] &= 0x00ffffffu;
    };
    long drawn = 0;
    if (plan_.kind == CopyPlan::Kind::Straight) {
        for (int y = w.y; y < w.y + w.h; ++y) {
            const int ty = plan_.src.y + (y - plan_.sample.y);
            int x0 = w.x, x1 = w.x + w.w;
            if (skip) {
                // Only the texels of this row that are not clear can change a pixel.
                x0 = std::max(x0, plan_.sample.x + from_.rowFirst[ty] - plan_.src.x);
                x1 = std::min(x1, plan_.sample.x + from_.rowLast[ty] + 1 - plan_.src.x);
                if (x0 >= x1) x1 = x0;
                skipped(y, x0, x1);
                if (x0 >= x1) continue;
            }
            if (y + AheadRows < w.y + w.h) {
                // The same columns some rows on, asked of memory now: a narrow copy (a frame's
                // side) reads a line or two a row, a stride the hardware does not run ahead on,
                // and waits on each.
                const std::uint32_t* ahead =
                    texRow(from_, ty + AheadRows) + plan_.src.x + (x0 - plan_.sample.x);
                for (int k = 0; k < std::min(x1 - x0, AheadTexels); k += 16) __builtin_prefetch(ahead + k);
            }
            op(into_.pixels + std::ptrdiff_t(y) * into_.pitch + x0,
               texRow(from_, ty) + plan_.src.x + (x0 - plan_.sample.x), x1 - x0, lanes);
            drawn += x1 - x0;
        }
        return drawn;
    }
    Axis ax, ay;
    ax.Make(plan_.src.w, plan_.sample.w);
    rowsOf(plan_, &ay);
    std::vector<std::uint32_t> line(std::size_t(w.w));
    for (int y = w.y; y < w.y + w.h; ++y) {
        const std::size_t j = std::size_t(y - plan_.sample.y);
        const int t0 = plan_.src.y + ay.i0[j], t1 = plan_.src.y + ay.i1[j];
        // Pixels i of the row in [k0, k1), relative to the sample's left edge.
        int k0 = w.x - plan_.sample.x, k1 = k0 + w.w;
        if (skip) {
            const int u0 = std::min(from_.rowFirst[t0], from_.rowFirst[t1]) - plan_.src.x;
            const int u1 = std::max(from_.rowLast[t0], from_.rowLast[t1]) - plan_.src.x;
            if (u0 > u1) {
                skipped(y, w.x + w.w, w.x + w.w);
                continue;
            }
            // A pixel mixes texels i0..i1 (both rising along the row): only those touching u0..u1 show.
            const auto first = std::partition_point(ax.i1.begin() + k0, ax.i1.begin() + k1,
                                                    [u0](std::int32_t v_) { return v_ < u0; });
            const auto last = std::partition_point(ax.i0.begin() + k0, ax.i0.begin() + k1,
                                                   [u1](std::int32_t v_) { return v_ <= u1; });
            const int nk0 = int(first - ax.i1.begin()), nk1 = int(last - ax.i0.begin());
            k0 = nk0, k1 = std::max(nk0, nk1);
            skipped(y, plan_.sample.x + k0, plan_.sample.x + k1);
            if (k0 >= k1) continue;
        }
        const std::uint32_t* r0 = texRow(from_, t0) + plan_.src.x;
        const std::uint32_t* r1 = texRow(from_, t1) + plan_.src.x;
        sampleRow(r0, r1, ay.f[j], ax, k0, k1 - k0, line.data());
        op(into_.pixels + std::ptrdiff_t(y) * into_.pitch + plan_.sample.x + k0, line.data(), k1 - k0, lanes);
        drawn += k1 - k0;
    }
    return drawn;
}

void SampleCopy(const CopyTexels& from_, const CopyPlan& plan_, std::uint32_t* out_) {
    if (plan_.kind != CopyPlan::Kind::Stretched) return;
    Axis ax, ay;
    ax.Make(plan_.src.w, plan_.sample.w);
    rowsOf(plan_, &ay);
    for (int j = 0; j < plan_.sample.h; ++j) {
        const std::uint32_t* r0 = texRow(from_, plan_.src.y + ay.i0[std::size_t(j)]) + plan_.src.x;
        const std::uint32_t* r1 = texRow(from_, plan_.src.y + ay.i1[std::size_t(j)]) + plan_.src.x;
        sampleRow(r0, r1, ay.f[std::size_t(j)], ax, 0, plan_.sample.w,
                  out_ + std::ptrdiff_t(j) * plan_.sample.w);
    }
}

void UseGenericCopyCode(bool on_) {
    g_generic = on_;
}

long DrawSampled(const CopyTarget& into_, const CopyTexels& sampled_, const CopyPlan& plan_,
                 const CopyMode& mode_, const CopyBox& limit_) {
    CopyPlan straight = plan_;
    straight.kind = plan_.kind == CopyPlan::Kind::Nothing ? plan_.kind : CopyPlan::Kind::Straight;
    straight.src = {0, 0, plan_.sample.w, plan_.sample.h};
    return DrawCopy(into_, sampled_, straight, mode_, limit_);
}

}  // namespace mirabelto
