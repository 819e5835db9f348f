/*
 * Checks that the engine's random numbers repeat for a given seed, depend on its upper 32 bits
 * too, and stay within the range asked for.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/Random.h"

using namespace mirabelto;

namespace {
// Seeds the shared generator anew, so earlier draws have no influence. Sixteen draws from 2^30
// values make a chance match between two seeds practically impossible.
std::vector<int> draws(std::uint64_t seed_) {
    Random::Seed(seed_);
    std::vector<int> out;
    for (int i = 0; i < 16; ++i) out.push_back(Random::Range(0, 1 << 30));
    return out;
}
}  // namespace

TEST(Random, TheSameSeedRepeatsAndTheHighHalfOfTheSeedCounts) {
    EXPECT_EQ(draws(5), draws(5));
    // Seeds that agree in their low 32 bits used to collapse into one sequence.
    EXPECT_NE(draws(5), draws(5 + (std::uint64_t(1) << 32)));
    // The same low half again, this time with all its bits set.
    EXPECT_NE(draws(0xFFFFFFFFull), draws(0xFFFFFFFFFFFFFFFFull));
}

TEST(Random, RangesStayInside) {
    Random::Seed(42);
    for (int i = 0; i < 1000; ++i) {
        // The upper bound is left out for integers, so -3 to 3 can come up, while the float check
        // below lets the bound itself pass.
        const int n = Random::Range(-3, 4);
        EXPECT_GE(n, -3);
        EXPECT_LT(n, 4);
        const float f = Random::Range(-1.5f, 2.5f);
        EXPECT_GE(f, -1.5f);
        EXPECT_LE(f, 2.5f);
    }
    // An empty integer range gives back its bound.
    EXPECT_EQ(Random::Range(7, 7), 7);
}
