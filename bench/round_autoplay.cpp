// A whole round played headless by the autoplayer in mixed mode, from the move into the round to
// the move to the end-of-round scene: one iteration is one round (its CPU time is the cost of a
// simulated round), and "fps" is the frames of simulated play per second of real time. Wired and
// paced as the program runs headless (fixed 1/60 s frames, drawing skipped); the boot to Home is
// left out of the timing.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchGame.h"
#include "engine/core/Random.h"

using namespace mirabelto;
using ST = game::AppScene::SceneType;

static void BM_RoundUnderMixedAutoplay(benchmark::State& state_) {
    long frames = 0;
    for (auto _ : state_) {
        state_.PauseTiming();
        game::GameOptions options;
        options.autoplay = "mixed";
        options.headless = true;
        auto game = std::make_unique<bench::BenchGame>(options);
        Random::Seed(1);
        game->BootToHome();
        auto args = std::make_shared<game::SceneArgs>();
        args->Set(game::SceneArgs::LEVEL, game::AppGame::Level::Easy);
        game::AppSceneManager::Instance()->Next(ST::InGame, args);
        const long first = game->engine->FrameCount();
        state_.ResumeTiming();

        if (!game->RunUntil(ST::InGameEnd, 60 * 60))
            state_.SkipWithError("the round did not reach the end-of-round scene");
        frames += game->engine->FrameCount() - first;

        state_.PauseTiming();
        game.reset();
        state_.ResumeTiming();
    }
    state_.counters["frames/round"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    state_.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RoundUnderMixedAutoplay)->Unit(benchmark::kMillisecond);
