/*
 * Checks the rectangle in which a game picture of fixed shape is shown inside a drawable area of
 * another shape. A table pins exact pixels for chosen sizes, and a sweep over many sizes checks
 * the rules that hold whatever the rounding does. Both call LetterboxViewport directly, so no
 * window or display is needed.
 */
#include "platform/sdl/Letterbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include "engine/core/ReferenceSize.h"

namespace mirabelto {
namespace {

constexpr IntSize Reference = REFERENCE_SIZE;

TEST(Letterbox, ViewportForDrawableSizes) {
    struct Case {
        IntSize drawable, game;
        SDL_Rect want;
    };
    // For 1920 x 1080 the height limits: 1080 * 640 / 1136 = 608.45 gives width 608, and (1920 -
    // 608) / 2 = 656 is the left bar. A zero side in either size gives an empty rectangle.
    const Case cases[] = {
        {{640, 1136}, Reference, {0, 0, 640, 1136}},     // exact
        {{1280, 2272}, Reference, {0, 0, 1280, 2272}},   // high-DPI, same shape
        {{1920, 1080}, Reference, {656, 0, 608, 1080}},  // landscape monitor: bars left and right
        {{640, 1200}, Reference, {0, 32, 640, 1136}},    // taller: bars top and bottom
        {{700, 1136}, Reference, {30, 0, 640, 1136}},
        {{1125, 2436}, Reference, {0, 219, 1125, 1997}},  // a tall phone, rounded height
        {{300, 200}, {100, 100}, {50, 0, 200, 200}},      // a given game size
        {{0, 800}, Reference, {0, 0, 0, 0}},              // minimised
        {{640, 1136}, {0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const SDL_Rect r = LetterboxViewport(c.drawable, c.game);
        EXPECT_TRUE(r.x == c.want.x && r.y == c.want.y && r.w == c.want.w && r.h == c.want.h)
            << c.drawable.w << "x" << c.drawable.h << ": got " << r.x << "," << r.y << " " << r.w << "x"
            << r.h;
    }
}

TEST(Letterbox, ViewportIsCentredInsideAndKeepsTheShape) {
    for (int w = 50; w <= 2000; w += 37) {
        for (int h = 50; h <= 2000; h += 41) {
            const SDL_Rect r = LetterboxViewport({w, h}, Reference);
            SCOPED_TRACE(testing::Message() << w << "x" << h);
            ASSERT_GE(r.x, 0);
            ASSERT_GE(r.y, 0);
            ASSERT_LE(r.x + r.w, w);
            ASSERT_LE(r.y + r.h, h);
            ASSERT_TRUE(r.w == w || r.h == h) << "neither side fills the drawable area";
            // The bars may differ by one pixel when the leftover is odd: 2436 - 1997 = 439 puts
            // 219 above and 220 below.
            ASSERT_LE(std::abs((w - r.w) - 2 * r.x), 1);
            ASSERT_LE(std::abs((h - r.h) - 2 * r.y), 1);
            // Within one pixel of the exact shape.
            ASSERT_LE(std::abs(double(r.w) * Reference.h / Reference.w - r.h),
                      Reference.h / double(Reference.w) + 0.5);
        }
    }
}

}  // namespace
}  // namespace mirabelto
