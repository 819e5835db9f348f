#include "platform/sdl/SpanRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
#include <immintrin.h>
#define MIRABELTO_SPAN_WIDE 1
#endif

namespace mirabelto {
namespace {

// Sixteen bytes, and sixteen of them widened: the compiler's own vectors (SSE2 here, WebAssembly's or
// plain code elsewhere).
using U8x16 = std::uint8_t __attribute__((vector_size(16)));
using U16x16 = std::uint16_t __attribute__((vector_size(32)));

struct Pt {
    int x, y;
};

// SDL's triangle filler works on corners in half pixels, so a pixel's centre is a whole number.
constexpr int FpBits = 1;
// One texel fetched ahead every so many pixels: a cache line holds sixteen.
constexpr int PrefetchStep = 12;

int cross(const Pt& a_, const Pt& b_, int cx_, int cy_) {
    return (b_.x - a_.x) * (cy_ - a_.y) - (b_.y - a_.y) * (cx_ - a_.x);
}

bool topLeft(const Pt& a_, const Pt& b_, bool clockwise_) {
    if (clockwise_) return (a_.y == b_.y && a_.x < b_.x) || b_.y < a_.y;
    return (a_.y == b_.y && b_.x < a_.x) || a_.y < b_.y;
}

std::int64_t floorDiv(std::int64_t n_, std::int64_t d_) {
    std::int64_t q = n_ / d_;
    if ((n_ % d_ != 0) && ((n_ < 0) != (d_ < 0))) --q;
    return q;
}

// The range of steps k along a row (from 0) where v_ + k * s_ >= 0, clamped to [lo_, hi_).
void narrow(std::int64_t v_, std::int64_t s_, std::int64_t& lo_, std::int64_t& hi_) {
    if (s_ == 0) {
        if (v_ < 0) hi_ = lo_;
    } else if (s_ > 0) {
        if (v_ < 0) lo_ = std::max(lo_, (-v_ + s_ - 1) / s_);
    } else {
        if (v_ < 0)
            hi_ = lo_;
        else
            hi_ = std::min(hi_, v_ / -s_ + 1);
    }
}

// A coordinate n / area stepped along a span: the quotient and remainder carried, so no division
// is left per pixel (exact while n stays >= 0, which the caller checks).
struct Stepper {
    std::int64_t q = 0, r = 0, dq = 0, dr = 0, area = 1;
    void start(std::int64_t n_, std::int64_t dn_, std::int64_t area_) {
        area = area_;
        q = n_ / area_;
        r = n_ % area_;
        dq = floorDiv(dn_, area_);
        dr = dn_ - dq * area_;
    }
    void step() {
        r += dr;
        const std::int64_t carry = r >= area;
        r -= carry * area;
        q += dq + carry;
    }
};

struct Shade {
    unsigned r, g, b, a;
};

// SDL's per-pixel copy of one texel onto one pixel (its generic triangle blit), integer for integer.
template <bool Blend, bool ModColor, bool ModAlpha>
inline std::uint32_t shade(std::uint32_t src_, std::uint32_t dst_, const Shade& s_) {
    unsigned sa = src_ >> 24;
    if constexpr (!ModColor && !ModAlpha && Blend) {
        // Untinted: a clear texel leaves the pixel, a full one replaces it.
        if (sa == 0) return dst_;
        if (sa == 255) return src_;
    }
    unsigned sr = (src_ >> 16) & 0xff, sg = (src_ >> 8) & 0xff, sb = src_ & 0xff;
    if constexpr (ModColor) {
        sr = sr * s_.r / 255;
        sg = sg * s_.g / 255;
        sb = sb * s_.b / 255;
    }
    if constexpr (ModAlpha) sa = sa * s_.a / 255;
    if constexpr (!Blend) {
        return (sa << 24) | (sr << 16) | (sg << 8) | sb;
    } else {
        if (sa == 0) return dst_;
        if (sa < 255) {
            sr = sr * sa / 255;
            sg = sg * sa / 255;
            sb = sb * sa / 255;
        }
        const unsigned inv = 255 - sa;
        const unsigned dr = (dst_ >> 16) & 0xff, dg = (dst_ >> 8) & 0xff, db = dst_ & 0xff, da = dst_ >> 24;
        const unsigned r = sr + inv * dr / 255, g = sg + inv * dg / 255, b = sb + inv * db / 255,
                       a = sa + inv * da / 255;
        return (a << 24) | (r << 16) | (g << 8) | b;
    }
}

bool g_plain = false;  // tests: the plain loop even where the wide one runs

#ifdef MIRABELTO_SPAN_WIDE
// Eight pixels at a time where the processor has AVX2 (checked at run time: the game runs on any
// x86-64): the texel indices stepped in lanes, the texels gathered, SDL's untinted blend done in
// 16-bit lanes. Its per-pixel shortcuts (a clear texel keeps the pixel, a full one replaces it)
// are what its formulas give anyway, so the lanes take no branch.
bool wideSpans() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has && !g_plain;
}

// x / 255 for every x up to 255 * 255, exactly, in each 16-bit lane.
__attribute__((target("avx2"))) inline __m256i div255(__m256i x_) {
    x_ = _mm256_add_epi16(x_, _mm256_add_epi16(_mm256_set1_epi16(1), _mm256_srli_epi16(x_, 8)));
    return _mm256_srli_epi16(x_, 8);
}

// Four pixels widened to 16-bit lanes (B, G, R, A each): premultiplied by the texel's alpha (its
// own lane kept), plus the pixel times 255 - alpha, each divided by 255.
__attribute__((target("avx2"))) inline __m256i blendFour(__m256i s_, __m256i d_) {
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s_, 0xff), 0xff);
    const __m256i alphaLane = _mm256_set1_epi64x(std::int64_t(0x00ff000000000000));
    const __m256i p = div255(_mm256_mullo_epi16(s_, _mm256_or_si256(a, alphaLane)));
    const __m256i q = div255(_mm256_mullo_epi16(d_, _mm256_sub_epi16(_mm256_set1_epi16(255), a)));
    return _mm256_add_epi16(p, q);
}

__attribute__((target("avx2"))) inline __m256i blendEight(__m256i s_, __m256i d_) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = blendFour(_mm256_unpacklo_epi8(s_, zero), _mm256_unpacklo_epi8(d_, zero));
    const __m256i hi = blendFour(_mm256_unpackhi_epi8(s_, zero), _mm256_unpackhi_epi8(d_, zero));
    return _mm256_packus_epi16(lo, hi);
}

// The stepped texel walk of `triangle` below, eight steps at once: lane j holds step k + j, and
// each goes eight steps on (the same quotient-and-remainder carry over eight times the step).
// Draws whole groups of eight while `count_` holds one and leaves the state at the step after
// them. The caller checks that everything fits 32-bit lanes.
template <bool Blend>
__attribute__((target("avx2"))) void spanWide(std::uint32_t*& out_, const std::uint32_t* texels_,
                                              std::ptrdiff_t& at_, std::int64_t& ur_, std::int64_t& vr_,
                                              std::int64_t udr_, std::int64_t vdr_, std::int64_t area_,
                                              std::ptrdiff_t move_, std::ptrdiff_t tp_,
                                              std::int64_t& count_) {
    alignas(32) std::int32_t at[8], ur[8], vr[8];
    {
        std::ptrdiff_t a = at_;
        std::int64_t u = ur_, v = vr_;
        for (int j = 0; j < 8; ++j) {
            at[j] = std::int32_t(a), ur[j] = std::int32_t(u), vr[j] = std::int32_t(v);
            u += udr_;
            v += vdr_;
            const std::int64_t cu = u >= area_, cv = v >= area_;
            u -= cu * area_;
            v -= cv * area_;
            a += move_ + std::ptrdiff_t(cu) + std::ptrdiff_t(cv) * tp_;
        }
    }
    const std::int64_t cu8 = 8 * udr_ / area_, cv8 = 8 * vdr_ / area_;
    const __m256i r8u = _mm256_set1_epi32(std::int32_t(8 * udr_ - cu8 * area_)),
                  r8v = _mm256_set1_epi32(std::int32_t(8 * vdr_ - cv8 * area_));
    const __m256i move8 = _mm256_set1_epi32(std::int32_t(8 * move_ + cu8 + cv8 * tp_));
    const __m256i area = _mm256_set1_epi32(std::int32_t(area_)),
                  last = _mm256_set1_epi32(std::int32_t(area_ - 1));
    const __m256i tp = _mm256_set1_epi32(std::int32_t(tp_));
    __m256i a = _mm256_load_si256(reinterpret_cast<const __m256i*>(at));
    __m256i u = _mm256_load_si256(reinterpret_cast<const __m256i*>(ur));
    __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(vr));
    for (; count_ >= 8; count_ -= 8, out_ += 8) {
        const __m256i s = _mm256_i32gather_epi32(reinterpret_cast<const int*>(texels_), a, 4);
        __m256i* o = reinterpret_cast<__m256i*>(out_);
        if constexpr (Blend)
            _mm256_storeu_si256(o, blendEight(s, _mm256_loadu_si256(o)));
        else
            _mm256_storeu_si256(o, s);
        u = _mm256_add_epi32(u, r8u);
        v = _mm256_add_epi32(v, r8v);
        const __m256i cu = _mm256_cmpgt_epi32(u, last), cv = _mm256_cmpgt_epi32(v, last);
        u = _mm256_sub_epi32(u, _mm256_and_si256(cu, area));
        v = _mm256_sub_epi32(v, _mm256_and_si256(cv, area));
        a = _mm256_add_epi32(_mm256_sub_epi32(_mm256_add_epi32(a, move8), cu), _mm256_and_si256(cv, tp));
    }
    at_ = _mm256_extract_epi32(a, 0);
    ur_ = _mm256_extract_epi32(u, 0);
    vr_ = _mm256_extract_epi32(v, 0);
}
#endif

template <bool Blend, bool ModColor, bool ModAlpha>
long triangle(const SpanPixels& into_, const SpanTexels& from_, const Shade& shade_, Pt d0, Pt d1, Pt d2,
              Pt s0, Pt s1, Pt s2) {
    int area = cross(d0, d1, d2.x, d2.y);
    if (area == 0) return 0;
    // The texel interpolation reaches its largest values, so SDL pulls them in by one.
    {
        const int minx = std::min({s0.x, s1.x, s2.x}), maxx = std::max({s0.x, s1.x, s2.x});
        const int miny = std::min({s0.y, s1.y, s2.y}), maxy = std::max({s0.y, s1.y, s2.y});
        if (maxx > minx)
            for (Pt* s : {&s0, &s1, &s2})
                if (s->x == maxx) --s->x;
        if (maxy > miny)
            for (Pt* s : {&s0, &s1, &s2})
                if (s->y == maxy) --s->y;
    }
    // The triangle's box in pixels, as SDL takes it, within what may be drawn.
    const int bx0 = std::min({d0.x, d1.x, d2.x}) >> FpBits, by0 = std::min({d0.y, d1.y, d2.y}) >> FpBits;
    const int bx1 = bx0 + ((std::max({d0.x, d1.x, d2.x}) - std::min({d0.x, d1.x, d2.x})) >> FpBits);
    const int by1 = by0 + ((std::max({d0.y, d1.y, d2.y}) - std::min({d0.y, d1.y, d2.y})) >> FpBits);
    const int x0 = std::max(bx0, into_.x), x1 = std::min(bx1, into_.x + into_.w);
    const int y0 = std::max(by0, into_.y), y1 = std::min(by1, into_.y + into_.h);
    if (x0 >= x1 || y0 >= y1) return 0;

    const bool clockwise = area > 0;
    area = std::abs(area);
    int sx0 = (d1.y - d2.y) * 2, sx1 = (d2.y - d0.y) * 2, sx2 = (d0.y - d1.y) * 2;  // per pixel across
    int sy0 = (d2.x - d1.x) * 2, sy1 = (d0.x - d2.x) * 2, sy2 = (d1.x - d0.x) * 2;  // per row down
    const int px = (x0 << FpBits) + 1, py = (y0 << FpBits) + 1;
    int w0r = cross(d1, d2, px, py), w1r = cross(d2, d0, px, py), w2r = cross(d0, d1, px, py);
    if (!clockwise) {
        sx0 = -sx0, sx1 = -sx1, sx2 = -sx2, sy0 = -sy0, sy1 = -sy1, sy2 = -sy2;
        w0r = -w0r, w1r = -w1r, w2r = -w2r;
    }
    const int b0 = topLeft(d1, d2, clockwise) ? 0 : -1, b1 = topLeft(d2, d0, clockwise) ? 0 : -1,
              b2 = topLeft(d0, d1, clockwise) ? 0 : -1;
    const std::int64_t ux0 = s0.x - s2.x, ux1 = s1.x - s2.x, uy0 = s0.y - s2.y, uy1 = s1.y - s2.y;
    // SDL keeps these products in an int; the wrap is kept so that the texels picked are its own.
    const std::int64_t baseX = std::int32_t(std::uint32_t(s2.x) * std::uint32_t(area));
    const std::int64_t baseY = std::int32_t(std::uint32_t(s2.y) * std::uint32_t(area));
    const std::int64_t dnx = std::int64_t(sx0) * ux0 + std::int64_t(sx1) * ux1;
    const std::int64_t dny = std::int64_t(sx0) * uy0 + std::int64_t(sx1) * uy1;
    const int tw = from_.w, th = from_.h;
    // How the texel under a pixel moves from one row to the next.
    const std::int64_t rowX = std::int64_t(sy0) * ux0 + std::int64_t(sy1) * ux1;
    const std::int64_t rowY = std::int64_t(sy0) * uy0 + std::int64_t(sy1) * uy1;
    long drawn = 0;
    for (int y = y0; y < y1; ++y, w0r += sy0, w1r += sy1, w2r += sy2) {
        std::int64_t lo = 0, hi = x1 - x0;
        narrow(std::int64_t(w0r) + b0, sx0, lo, hi);
        narrow(std::int64_t(w1r) + b1, sx1, lo, hi);
        narrow(std::int64_t(w2r) + b2, sx2, lo, hi);
        if (lo >= hi) continue;
        const std::int64_t w0 = w0r + lo * sx0, w1 = w1r + lo * sx1;
        const std::int64_t nx = w0 * ux0 + w1 * ux1 + baseX, ny = w0 * uy0 + w1 * uy1 + baseY;
        const std::int64_t n = hi - lo - 1;
        std::uint32_t* out = into_.pixels + std::ptrdiff_t(y - into_.y) * into_.pitch + (x0 - into_.x) + lo;
        drawn += long(hi - lo);
        const std::int64_t ex = nx + n * dnx, ey = ny + n * dny;
        const std::int64_t limX = std::int64_t(tw) * area, limY = std::int64_t(th) * area;
        {
            // The texels the next row will read, asked of memory now: the loop below waits on its
            // reads, and a row's first ones start a stream the hardware does not foresee.
            const std::int64_t rx = nx + rowX, ry = ny + rowY;
            if (rx >= 0 && ry >= 0 && rx < limX && ry < limY) {
                Stepper pu, pv;
                pu.start(rx, dnx * PrefetchStep, area);
                pv.start(ry, dny * PrefetchStep, area);
                for (std::int64_t k = 0; k <= n; k += PrefetchStep, pu.step(), pv.step()) {
                    if (pu.q < 0 || pv.q < 0 || pu.q >= tw || pv.q >= th) break;
                    __builtin_prefetch(from_.pixels + std::ptrdiff_t(pv.q) * from_.pitch +
                                       std::ptrdiff_t(pu.q));
                }
            }
        }
        const std::uint32_t* texels = from_.pixels;
        const std::ptrdiff_t tp = from_.pitch;
        if (nx >= 0 && ny >= 0 && ex >= 0 && ey >= 0 && nx < limX && ny < limY && ex < limX && ey < limY) {
            // The whole span reads inside the texture: stepped, no division and no clamp.
            std::int64_t from = nx, fromY = ny, count = hi - lo;
            if constexpr (Blend) {
                if (from_.rowFirst && from_.rowLast) {
                    // The span's texels lie in rows va..vb (the coordinates are linear along it), so
                    // only those between the rows' first and last shown columns can change a pixel.
                    const std::int64_t va = std::min(ny, ey) / area, vb = std::max(ny, ey) / area;
                    std::int64_t u0 = tw, u1 = -1;
                    auto rows = [&](std::int64_t a_, std::int64_t b_) {
                        for (std::int64_t r = a_; r < b_; ++r) {
                            u0 = std::min<std::int64_t>(u0, from_.rowFirst[r]);
                            u1 = std::max<std::int64_t>(u1, from_.rowLast[r]);
                        }
                    };
                    if (from_.blockFirst && from_.blockLast && vb - va >= 2 * SpanBlockRows) {
                        // Whole blocks by their summaries, the rows at either end one by one.
                        const std::int64_t first = (va + SpanBlockRows - 1) / SpanBlockRows,
                                           end = (vb + 1) / SpanBlockRows;
                        rows(va, first * SpanBlockRows);
                        for (std::int64_t k = first; k < end; ++k) {
                            u0 = std::min<std::int64_t>(u0, from_.blockFirst[k]);
                            u1 = std::max<std::int64_t>(u1, from_.blockLast[k]);
                        }
                        rows(end * SpanBlockRows, vb + 1);
                    } else {
                        rows(va, vb + 1);
                    }
                    std::int64_t k0 = 0, k1 = count;
                    if (u0 > u1) {
                        k1 = 0;
                    } else {
                        narrow(nx - u0 * area, dnx, k0, k1);             // u >= u0
                        narrow((u1 + 1) * area - 1 - nx, -dnx, k0, k1);  // u <= u1
                    }
                    if (k0 >= k1) continue;
                    from += k0 * dnx;
                    fromY += k0 * dny;
                    out += k0;
                    count = k1 - k0;
                }
            }
            Stepper u, v;
            u.start(from, dnx, area);
            v.start(fromY, dny, area);
            // The texel's index carried along with the coordinates: a step moves it by their whole
            // steps, plus a column or a row for each carry. The carries are taken without a branch:
            // their pattern along a turned span is one the processor mispredicts often.
            std::ptrdiff_t at = std::ptrdiff_t(v.q) * tp + std::ptrdiff_t(u.q);
            const std::ptrdiff_t move = std::ptrdiff_t(v.dq) * tp + std::ptrdiff_t(u.dq);
            std::int64_t ur = u.r, vr = v.r;
            const std::int64_t udr = u.dr, vdr = v.dr;
#ifdef MIRABELTO_SPAN_WIDE
            if constexpr (!ModColor && !ModAlpha) {
                // 32-bit lanes: remainders below twice the area, indices (eight steps past the
                // span's end included) inside the int range.
                constexpr std::int64_t Lane = std::int64_t(1) << 30;
                const std::int64_t reach =
                    std::int64_t(th + 16) * tp + 16 * (std::abs(std::int64_t(move)) + tp);
                if (count >= 8 && area < Lane && reach < Lane && wideSpans())
                    spanWide<Blend>(out, texels, at, ur, vr, udr, vdr, area, move, tp, count);
            }
#endif
            for (std::int64_t k = 0; k < count; ++k, ++out) {
                *out = shade<Blend, ModColor, ModAlpha>(texels[at], *out, shade_);
                ur += udr;
                vr += vdr;
                const std::int64_t cu = ur >= area, cv = vr >= area;
                ur -= cu * area;
                vr -= cv * area;
                at += move + std::ptrdiff_t(cu) + std::ptrdiff_t(cv) * tp;
            }
        } else {
            // Off the texture's side of zero, where SDL's division rounds towards zero: per pixel.
            for (std::int64_t k = 0; k <= n; ++k, ++out) {
                const int tx = int(std::clamp<std::int64_t>((nx + k * dnx) / area, 0, tw - 1));
                const int ty = int(std::clamp<std::int64_t>((ny + k * dny) / area, 0, th - 1));
                *out = shade<Blend, ModColor, ModAlpha>(texels[std::ptrdiff_t(ty) * tp + tx], *out, shade_);
            }
        }
    }
    return drawn;
}

}  // namespace

void UsePlainSpanCode(bool on_) {
    g_plain = on_;
}

bool SpanBlendWide(const std::uint32_t* src_, std::uint32_t* dst_, long n_) {
#ifdef MIRABELTO_SPAN_WIDE
    if (!wideSpans()) return false;
    std::int64_t count = n_;
    std::ptrdiff_t at = 0;
    std::int64_t ur = 0, vr = 0;
    // A walk along a row of texels one texel a step: texel k onto pixel k.
    spanWide<true>(dst_, src_, at, ur, vr, 0, 0, 1, 1, 0, count);
    return true;
#else
    (void)src_, (void)dst_, (void)n_;
    return false;
#endif
}

long DrawSpanQuad(const SpanPixels& into_, const SpanTexels& from_, const SpanQuad& quad_) {
    if (!into_.pixels || !from_.pixels || from_.w <= 0 || from_.h <= 0 || into_.w <= 0 || into_.h <= 0)
        return 0;
    Pt d[4], s[4];
    for (int i = 0; i < 4; ++i) {
        const float x = quad_.xy[i][0], y = quad_.xy[i][1];
        if (!(std::fabs(x) < 1e6f) || !(std::fabs(y) < 1e6f)) return 0;
        // As SDL queues a vertex: truncated, in half pixels, then moved by the viewport.
        d[i] = {(int(x) << FpBits) + (quad_.offsetX << FpBits),
                (int(y) << FpBits) + (quad_.offsetY << FpBits)};
        s[i] = {int(quad_.uv[i][0] * float(from_.w)), int(quad_.uv[i][1] * float(from_.h))};
    }
    const Shade sh{quad_.r, quad_.g, quad_.b, quad_.a};
    const bool modColor = quad_.r != 255 || quad_.g != 255 || quad_.b != 255, modAlpha = quad_.a != 255;
    auto both = [&](auto tri_) {
        return tri_(into_, from_, sh, d[0], d[1], d[2], s[0], s[1], s[2]) +
               tri_(into_, from_, sh, d[0], d[2], d[3], s[0], s[2], s[3]);
    };
    long n = 0;
    const int kind = (quad_.blend ? 4 : 0) | (modColor ? 2 : 0) | (modAlpha ? 1 : 0);
    switch (kind) {
        case 0:
            n = both(triangle<false, false, false>);
            break;
        case 1:
            n = both(triangle<false, false, true>);
            break;
        case 2:
            n = both(triangle<false, true, false>);
            break;
        case 3:
            n = both(triangle<false, true, true>);
            break;
        case 4:
            n = both(triangle<true, false, false>);
            break;
        case 5:
            n = both(triangle<true, false, true>);
            break;
        case 6:
            n = both(triangle<true, true, false>);
            break;
        default:
            n = both(triangle<true, true, true>);
            break;
    }
    return n;
}

void SummariseSpanRows(const std::int32_t* rowFirst_, const std::int32_t* rowLast_, int w_, int h_,
                       std::int32_t* blockFirst_, std::int32_t* blockLast_) {
    for (int b = 0; b < SpanRowBlocks(h_); ++b) {
        std::int32_t first = w_, last = -1;
        for (int r = b * SpanBlockRows; r < std::min(h_, (b + 1) * SpanBlockRows); ++r) {
            first = std::min(first, rowFirst_[r]);
            last = std::max(last, rowLast_[r]);
        }
        blockFirst_[b] = first;
        blockLast_[b] = last;
    }
}

long FillSpanRect(const SpanPixels& into_, const SpanFill& fill_) {
    if (!into_.pixels || fill_.w <= 0 || fill_.h <= 0) return 0;
    const int x0 = std::max(fill_.x, into_.x), x1 = std::min(fill_.x + fill_.w, into_.x + into_.w);
    const int y0 = std::max(fill_.y, into_.y), y1 = std::min(fill_.y + fill_.h, into_.y + into_.h);
    if (x0 >= x1 || y0 >= y1) return 0;
    const int n = x1 - x0;
    auto row = [&](int y_) {
        return into_.pixels + std::ptrdiff_t(y_ - into_.y) * into_.pitch + (x0 - into_.x);
    };
    if (!fill_.blend || fill_.a == 255) {
        // Full alpha blends to the colour itself (the premultiplied colour is the colour).
        const std::uint32_t c = (fill_.alpha ? std::uint32_t(fill_.a) << 24 : 0u) |
                                (std::uint32_t(fill_.r) << 16) | (std::uint32_t(fill_.g) << 8) | fill_.b;
        for (int y = y0; y < y1; ++y) std::fill_n(row(y), n, c);
        return long(n) * (y1 - y0);
    }
    // Byte by byte in memory order (B, G, R, then alpha or the unused byte, which SDL zeroes):
    // c * (255 - a) / 255 plus the premultiplied colour. The division by 255 is exact as
    // (t + 1 + (t >> 8)) >> 8 for every product of two bytes; sixteen bytes go at once.
    const std::uint16_t inv = std::uint16_t(255u - fill_.a);
    const std::uint16_t add[4] = {
        std::uint16_t(fill_.b * unsigned(fill_.a) / 255), std::uint16_t(fill_.g * unsigned(fill_.a) / 255),
        std::uint16_t(fill_.r * unsigned(fill_.a) / 255), std::uint16_t(fill_.alpha ? fill_.a : 0)};
    const std::uint16_t mul[4] = {inv, inv, inv, std::uint16_t(fill_.alpha ? inv : 0)};
    U16x16 mulv, addv;
    for (int i = 0; i < 16; ++i) mulv[i] = mul[i % 4], addv[i] = add[i % 4];
    auto one = [&](std::uint8_t* b_) {
        for (int c = 0; c < 4; ++c) {
            const unsigned t = unsigned(mul[c]) * b_[c];
            b_[c] = std::uint8_t(((t + 1 + (t >> 8)) >> 8) + add[c]);
        }
    };
    for (int y = y0; y < y1; ++y) {
        auto* b = reinterpret_cast<std::uint8_t*>(row(y));
        int k = 0;
        for (; k + 4 <= n; k += 4, b += 16) {
            U8x16 d;
            std::memcpy(&d, b, 16);
            U16x16 t = __builtin_convertvector(d, U16x16) * mulv;
            t = ((t + 1 + (t >> 8)) >> 8) + addv;
            const U8x16 o = __builtin_convertvector(t, U8x16);
            std::memcpy(b, &o, 16);
        }
        for (; k < n; ++k, b += 4) one(b);
    }
    return long(n) * (y1 - y0);
}

}  // namespace mirabelto
