// Per-frame cost of a headless frame with 1,000 objects (each with a behaviour) and 100 running
// routines.
#include <benchmark/benchmark.h>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

using namespace mirabelto;

namespace {
struct Spinner : Behaviour {
    MIRABELTO_COMPONENT(Spinner)
    float angle = 0;
    void Update() override { angle += Engine::Get().DeltaTime(); }
};

// Never returns: each pass adds one to the counter and suspends until the next frame, so the int
// behind counter_ must outlive the running routine.
Routine forever(int* counter_) {
    for (;;) {
        ++*counter_;
        co_await NextFrame();
    }
}
}  // namespace

static void BM_HeadlessFrame(benchmark::State& state_) {
    Engine engine;
    int ticks = 0;
    std::vector<Spinner*> spinners;
    for (int i = 0; i < 1000; ++i) {
        GameObject* o = engine.CreateObject("Obj" + std::to_string(i));
        spinners.push_back(o->AddComponent<Spinner>());
    }
    // Spreads the routines over every tenth object: i * 10 goes from 0 to 990, within the 1,000
    // spinners.
    for (int i = 0; i < 100; ++i) spinners[i * 10]->StartRoutine(forever(&ticks));
    // One frame before the timed loop keeps first-frame work out of the measurement.
    engine.Frame(1 / 60.f);
    for (auto _ : state_) engine.Frame(1 / 60.f);
    benchmark::DoNotOptimize(ticks);
}
BENCHMARK(BM_HeadlessFrame);
