// Time from start to Home's start in a headless run: the boot scene, the services, the Common
// scene and the first move, on the real content.
#include <benchmark/benchmark.h>

#include "engine/anim/AnimationSystem.h"
#include "engine/assets/AssetStore.h"
#include "engine/audio/SilentAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiSystem.h"
#include "game/app/AppSceneManager.h"
#include "game/app/GameSetup.h"
#include "mirabelto/BuildConfig.h"

using namespace mirabelto;

static void BM_BootToHomeStart(benchmark::State& state_) {
    long frames = 0;
    for (auto _ : state_) {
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
        engine.scenes().LoadScene("Boot");
        for (int i = 0; i < 600; ++i) {
            engine.Frame(1 / 60.f);
            auto* m = game::AppSceneManager::Instance();
            if (m && !m->Moving() && m->CurrentScene()->sceneType == game::AppScene::SceneType::Home) break;
        }
        frames = engine.FrameCount();
    }
    state_.counters["frames"] = double(frames);
}
BENCHMARK(BM_BootToHomeStart)->Unit(benchmark::kMillisecond);
