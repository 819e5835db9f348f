// Time from start to Home's start in a headless run: the boot scene, the services, the Common
// scene and the first move, on the real content.
#include <benchmark/benchmark.h>

#include "bench/BenchGame.h"

using namespace mirabelto;

static void BM_BootToHomeStart(benchmark::State& state_) {
    long frames = 0;
    for (auto _ : state_) {
        bench::BenchGame game;
        if (!game.BootToHome()) state_.SkipWithError("the boot did not reach Home");
        frames = game.engine->FrameCount();
    }
    state_.counters["frames"] = double(frames);
}
BENCHMARK(BM_BootToHomeStart)->Unit(benchmark::kMillisecond);
