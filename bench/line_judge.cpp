// One judgement of the line and the frames of stepping that follow it, on the real content: the
// queue removal, the reuse or creation of an object, seven retargetings, and six frames (0.1 s) of
// steps and falls. Right calls keep falls going (the pool grows to what a quick player needs);
// wrong calls keep the pool at eight.
#include <benchmark/benchmark.h>

#include "engine/anim/AnimationSystem.h"
#include "engine/audio/SilentAudioDevice.h"
#include "engine/core/AssetStore.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiSystem.h"
#include "game/run/GameSetup.h"
#include "game/scenes/ingame/InGameCharacters.h"
#include "mirabelto/BuildTree.h"

using namespace mirabelto;

static void BM_LineJudgeAndStep(benchmark::State& state_) {
    const bool right = state_.range(0) != 0;
    SilentAudioDevice audio;
    MemoryPreferenceStore prefs;
    Screen screen;
    Engine engine;
    engine.assets().SetRoots({build::GeneratedContentDir, build::SourceContentDir});
    engine.SetService<Screen>(&screen);
    engine.SetService<AudioDevice>(&audio);
    engine.SetService<PreferenceStore>(&prefs);
    RegisterEngineComponents(engine.registry());
    InstallUi(engine);
    InstallAnimation(engine);
    game::SetUpGame(engine, {});
    Random::Seed(1);
    auto* line = engine.CreateObject("Line", nullptr, true)->AddComponent<game::InGameCharacters>();
    if (!line->SetUp(game::AppGame::Level::Easy)) {
        state_.SkipWithError("the line could not be set up");
        return;
    }
    for (auto _ : state_) {
        const bool man = line->IsOjisanNext();
        benchmark::DoNotOptimize(man == right ? line->JudgeOji() : line->JudgeOba());
        for (int i = 0; i < 6; ++i) {
            line->DoUpdate(1 / 60.f);
            engine.Frame(1 / 60.f);
        }
    }
    state_.counters["pool"] = double(line->CharasPool().size());
}
BENCHMARK(BM_LineJudgeAndStep)->Arg(1)->Arg(0)->ArgName("right")->Unit(benchmark::kMicrosecond);
