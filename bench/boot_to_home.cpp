// Time from start to Home's start in a headless run: the boot scene, the services, the Common
// scene and the first move, on the real content.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>

#include "engine/audio/SilentAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Screen.h"
#include "game/app/AppSceneManager.h"
#include "game/app/GameSetup.h"
#include "mirabelto/BuildConfig.h"
#include "platform/sdl/HeadlessLinkOpener.h"
#include "sdk/analytics/Analytics.h"

using namespace mirabelto;

static void BM_BootToHomeStart(benchmark::State& state_) {
    long frames = 0;
    std::string folder = (std::filesystem::temp_directory_path() / "mirabelto-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) folder.clear();
    for (auto _ : state_) {
        // The devices of a headless run, wired as the program wires them.
        SilentAudioDevice audio;
        MemoryPreferenceStore prefs;
        NullRenderDevice renderer;
        HeadlessLinkOpener links;
        sdk::analytics::Analytics analytics;
        if (!folder.empty()) analytics.Initialize(folder);
        Screen screen;
        Engine engine;
        game::GameDevices devices;
        devices.screen = &screen;
        devices.renderer = &renderer;
        devices.audio = &audio;
        devices.prefs = &prefs;
        devices.links = &links;
        devices.analytics = &analytics;
        game::WireGame(engine, {build::GeneratedContentDir, build::SourceContentDir}, devices, {});
        engine.scenes().LoadScene("Boot");
        for (int i = 0; i < 600; ++i) {
            engine.Frame(1 / 60.f);
            auto* m = game::AppSceneManager::Instance();
            if (m && !m->Moving() && m->CurrentScene()->sceneType == game::AppScene::SceneType::Home) break;
        }
        frames = engine.FrameCount();
    }
    state_.counters["frames"] = double(frames);
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_BootToHomeStart)->Unit(benchmark::kMillisecond);
