// The shared seedable pseudo-random generator. Same seed, same sequence on every machine: the
// ranges are computed here rather than by the standard library's distributions, which differ.
#pragma once

#include <cstdint>
#include <random>

namespace mirabelto {

class Random {
  public:
    // The whole 64-bit seed counts: seeds that differ only in their high half give other sequences.
    static void Seed(std::uint64_t seed_) {
        engine().seed(seed_);
        decor().seed(seed_ ^ DecorSalt);
    }
    // An integer in [min_, max_) (max_ excluded); min_ when the range is empty.
    static int Range(int min_, int max_) {
        if (max_ <= min_) return min_;
        const std::uint64_t span = std::uint64_t(std::int64_t(max_) - min_);
        return int(std::int64_t(min_) + std::int64_t(engine()() % span));
    }
    // A float in [min_, max_].
    static float Range(float min_, float max_) {
        const double u = double(engine()()) / double(std::mt19937_64::max());
        return float(min_ + (max_ - min_) * u);
    }
    static float Value() { return Range(0.0f, 1.0f); }

    // A float in [min_, max_] from a second stream, for what only decorates (the small spread of
    // pitch and level of a sound heard many times). It is seeded with the shared one, so a seeded
    // run repeats, but its draws never move the game's: a sound played or not changes no line.
    static float DecorRange(float min_, float max_) {
        const double u = double(decor()()) / double(std::mt19937_64::max());
        return float(min_ + (max_ - min_) * u);
    }

  private:
    static constexpr std::uint64_t DecorSalt = 0x9e3779b97f4a7c15u;

    static std::mt19937_64& engine() {
        static std::mt19937_64 e(20261223u);
        return e;
    }
    static std::mt19937_64& decor() {
        static std::mt19937_64 e(20261223u ^ DecorSalt);
        return e;
    }
};

}  // namespace mirabelto
