#include "platform/sdl/Bands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace mirabelto::test {
namespace {

// One frame's worth of the device's own draws: turned pictures (tinted, faded, blended or not),
// fills, rows of a layer, each within a clip of its own, many across the edges of the bands.
struct Frame {
    static constexpr int W = 150, H = 203;
    std::vector<std::uint32_t> texels, layer;
    std::vector<std::int32_t> rowFirst, rowLast;
    int tw = 37, th = 45;

    explicit Frame(std::mt19937& rng_) {
        texels.resize(std::size_t(tw) * std::size_t(th));
        for (std::uint32_t& t : texels) {
            const unsigned kind = rng_() % 3;
            t = ((kind == 0 ? 0u : kind == 1 ? 255u : rng_() % 256) << 24) | (rng_() & 0xffffff);
        }
        rowFirst.assign(std::size_t(th), tw);
        rowLast.assign(std::size_t(th), -1);
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x)
                if (texels[std::size_t(y * tw + x)] >> 24) {
                    rowFirst[std::size_t(y)] = std::min(rowFirst[std::size_t(y)], x);
                    rowLast[std::size_t(y)] = x;
                }
        layer.resize(std::size_t(W) * H);
        for (std::uint32_t& p : layer) p = rng_();
    }

    // Draws `count_` random draws (the same ones for the same seed) through `run_`, then Draw.
    std::vector<std::uint32_t> draw(BandRun& run_, unsigned seed_, int count_) const {
        std::vector<std::uint32_t> pixels(std::size_t(W) * H, 0x80402010u);
        std::mt19937 rng(seed_);
        std::uniform_real_distribution<float> unit(0, 1);
        auto clip = [&](SpanPixels& into_) {
            // The whole frame, or a clip of it (as a damage rectangle or a draw's own clip is).
            int x = 0, y = 0, w = W, h = H;
            if (rng() % 2) {
                x = int(rng() % (W - 10)), y = int(rng() % (H - 10));
                w = 1 + int(rng() % unsigned(W - x)), h = 1 + int(rng() % unsigned(H - y));
            }
            into_.pixels = pixels.data() + std::ptrdiff_t(y) * W + x;
            into_.pitch = W;
            into_.x = x, into_.y = y, into_.w = w, into_.h = h;
        };
        for (int i = 0; i < count_; ++i) {
            SpanPixels into;
            clip(into);
            switch (rng() % 4) {
                case 0: {
                    SpanFill f;
                    f.x = int(rng() % W) - 20, f.y = int(rng() % H) - 20;
                    f.w = 1 + int(rng() % 120), f.h = 1 + int(rng() % 150);
                    f.r = std::uint8_t(rng()), f.g = std::uint8_t(rng()), f.b = std::uint8_t(rng());
                    f.a = std::uint8_t(rng() % 3 ? rng() : 255);
                    f.blend = rng() % 4 != 0;
                    f.alpha = rng() % 2;
                    run_.Fill(into, f);
                    break;
                }
                case 1: {
                    const int x = int(rng() % W), y = int(rng() % H);
                    const int w = 1 + int(rng() % unsigned(W - x)), h = 1 + int(rng() % unsigned(H - y));
                    run_.Rows(pixels.data() + std::ptrdiff_t(y) * W + x, W,
                              layer.data() + std::ptrdiff_t(y) * W + x, W, y, w, h);
                    break;
                }
                default: {
                    SpanQuad q;
                    const float cx = unit(rng) * W, cy = unit(rng) * H, angle = unit(rng) * 6.3f;
                    const float hw = 5 + unit(rng) * 50, hh = 5 + unit(rng) * 70;
                    const float c = std::cos(angle), s = std::sin(angle);
                    const float lx[4] = {-hw, hw, hw, -hw}, ly[4] = {-hh, -hh, hh, hh};
                    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                    for (int k = 0; k < 4; ++k) {
                        q.xy[k][0] = cx + lx[k] * c - ly[k] * s;
                        q.xy[k][1] = cy + lx[k] * s + ly[k] * c;
                        q.uv[k][0] = uv[k][0], q.uv[k][1] = uv[k][1];
                    }
                    if (rng() % 3 == 0) q.r = std::uint8_t(rng()), q.a = std::uint8_t(rng());
                    q.blend = rng() % 5 != 0;
                    SpanTexels from{texels.data(), tw, tw, th};
                    if (rng() % 2) from.rowFirst = rowFirst.data(), from.rowLast = rowLast.data();
                    run_.Quad(into, from, q);
                }
            }
        }
        run_.Draw();
        return pixels;
    }
};

TEST(Bands, DrawnOnBandsTheFrameHasTheBytesOfOneDrawAfterAnother) {
    std::mt19937 rng(25);
    const Frame frame(rng);
    BandRun alone;
    alone.SetThreads(0);
    struct Case {
        int threads;
        int draws;
        long minPixels;
    };
    // Thread counts that split the rows unevenly, one draw and many, a run too small to band, and
    // the caller alone going band by band.
    const Case cases[] = {{2, 40, 0},  {3, 40, 0},        {4, 40, 0}, {7, 40, 0}, {3, 1, 0},
                          {4, 200, 0}, {4, 40, 1L << 40}, {1, 40, 0}, {1, 200, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("threads " + std::to_string(c.threads) + ", draws " + std::to_string(c.draws));
        BandRun bands;
        bands.SetThreads(c.threads, c.minPixels, 0);
        for (unsigned seed = 1; seed <= 12; ++seed) {
            const std::vector<std::uint32_t> want = frame.draw(alone, seed, c.draws);
            const std::vector<std::uint32_t> got = frame.draw(bands, seed, c.draws);
            int off = 0;
            for (std::size_t i = 0; i < want.size(); ++i) off += want[i] != got[i];
            EXPECT_EQ(off, 0) << "seed " << seed;
        }
        EXPECT_EQ(bands.BandedRuns() > 0, c.minPixels == 0 && c.threads > 1)
            << "the runs were not drawn on bands as asked";
    }
    EXPECT_EQ(alone.BandedRuns(), 0);
}

// A run goes on bands only when, at the rate the runs drawn alone took, it would take the frame's
// draws past their budget for the frame's pixels (the last frame's). The frame's pixels stand in
// for the clock: a budget for one pixel no run meets, one for 10^15 pixels every run does.
TEST(Bands, TheThreadsTakeOverOnlyWhenTheFrameWouldBeTooSlowAlone) {
    std::mt19937 rng(7);
    const Frame frame(rng);
    BandRun run;
    run.SetThreads(4, 0);
    constexpr long Cheap = 1'000'000'000'000'000L, Dear = 1;
    auto one = [&](long pixels_) {
        frame.draw(run, 3, 40);
        run.EndFrame(pixels_);
        return run.LastFrameBanded();
    };
    EXPECT_TRUE(one(Cheap)) << "no frame yet to set a budget: bands";
    EXPECT_FALSE(one(Cheap)) << "within the budget: alone";
    EXPECT_FALSE(one(Dear)) << "the budget is the last frame's";
    EXPECT_TRUE(one(Cheap)) << "over the budget: bands";
    EXPECT_FALSE(one(Cheap));
    run.SetThreads(4, 0, 0);
    EXPECT_TRUE(one(Cheap)) << "no budget: always on bands";
    run.SetThreads(4, 1L << 40);
    one(Dear);
    EXPECT_FALSE(one(Dear)) << "a run too small for bands stays alone over any budget";
}

}  // namespace
}  // namespace mirabelto::test
