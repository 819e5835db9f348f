// A whole round played headless by the autoplayer in mixed mode, from the move into the round to
// the move to the end-of-round scene: one iteration is one round (its CPU time is the cost of a
// simulated round), and "fps" is the frames of simulated play per second of real time. Wired and
// paced as the program runs headless (fixed 1/60 s frames, drawing skipped); the boot to Home is
// left out of the timing.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "engine/audio/SilentAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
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
using ST = game::AppScene::SceneType;

namespace {
bool at(ST type_) {
    auto* m = game::AppSceneManager::Instance();
    return m && !m->Moving() && m->CurrentScene()->sceneType == type_;
}
}  // namespace

static void BM_RoundUnderMixedAutoplay(benchmark::State& state_) {
    std::string folder = (std::filesystem::temp_directory_path() / "mirabelto-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) folder.clear();
    long frames = 0;
    for (auto _ : state_) {
        state_.PauseTiming();
        SilentAudioDevice audio;
        MemoryPreferenceStore prefs;
        NullRenderDevice renderer;
        HeadlessLinkOpener links;
        sdk::analytics::Analytics analytics;
        if (!folder.empty()) analytics.Initialize(folder);
        Screen screen;
        auto engine = std::make_unique<Engine>();
        game::GameDevices devices;
        devices.screen = &screen;
        devices.renderer = &renderer;
        devices.audio = &audio;
        devices.prefs = &prefs;
        devices.links = &links;
        devices.analytics = &analytics;
        game::GameOptions options;
        options.autoplay = "mixed";
        options.headless = true;
        game::WireGame(*engine, {build::GeneratedContentDir, build::SourceContentDir}, devices, options);
        engine->SetDrawEveryFrame(false);
        Random::Seed(1);
        engine->scenes().LoadScene("Boot");
        for (int i = 0; i < 600 && !at(ST::Home); ++i) {
            engine->Frame(1 / 60.f);
            audio.Update(1 / 60.0);
        }
        auto args = std::make_shared<game::SceneArgs>();
        args->Set(game::SceneArgs::LEVEL, game::AppGame::Level::Easy);
        game::AppSceneManager::Instance()->Next(ST::InGame, args);
        const long first = engine->FrameCount();
        state_.ResumeTiming();

        for (int i = 0; i < 60 * 60 && !at(ST::InGameEnd); ++i) {
            engine->Frame(1 / 60.f);
            audio.Update(1 / 60.0);
        }
        frames += engine->FrameCount() - first;
        if (!at(ST::InGameEnd)) state_.SkipWithError("the round did not reach the end-of-round scene");

        state_.PauseTiming();
        engine.reset();
        state_.ResumeTiming();
    }
    state_.counters["frames/round"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    state_.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_RoundUnderMixedAutoplay)->Unit(benchmark::kMillisecond);
