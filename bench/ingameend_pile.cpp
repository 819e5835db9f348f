// Frames per second of the end-of-round scene with a pile of characters, through the real
// scene and content: the game boots headless, the round's move brings the sorted characters, and
// once they have dropped and the button shows, each iteration is one game frame of the tilt step
// with the phone held a little askew (every new gravity wakes the whole pile). Beside
// physics_pile.cpp, which times the bare physics step.
// Arguments: the size of the pile, then 0 for the frame without drawing (a headless run draws only
// what it captures) or 1 for the frame drawn through the SDL software renderer, as a window
// without a GPU shows every frame, then 1 for the phone held askew or 0 for it lying level, where
// the pile comes to rest (timed once it has; rest_s is how long that took in the tilt step).
// A pile of 30 (a good round) is the yardstick for the drawing; 300 overfills the box.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SilentAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/InputEvent.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/Screen.h"
#include "game/flow/AppSceneManager.h"
#include "game/run/GameSetup.h"
#include "game/scenes/ingameend/AppSceneInGameEnd.h"
#include "game/scenes/ingameend/InGameEndMain.h"
#include "mirabelto/BuildTree.h"
#include "platform/sdl/FontLocator.h"
#include "platform/sdl/HeadlessLinkOpener.h"
#include "platform/sdl/SdlWindow.h"
#include "sdk/analytics/Analytics.h"

using namespace mirabelto;

namespace {

constexpr float DT = 1.0f / 60.0f;

void BM_EndScenePileFrame(benchmark::State& state_) {
    const int pile = int(state_.range(0));
    const bool draw = state_.range(1) != 0;
    const bool held = state_.range(2) != 0;
    std::string error;
    std::unique_ptr<SdlWindow> window;
    if (draw) {
        if (FontLocator::Find(FontSearch::Default(), &error).empty() ||
            !(window = SdlWindow::CreateHeadless({}, &error))) {
            state_.SkipWithError(error.c_str());
            return;
        }
    }
    std::string folder = (std::filesystem::temp_directory_path() / "mirabelto-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) folder.clear();
    {
        SilentAudioDevice audio;
        MemoryPreferenceStore prefs;
        NullRenderDevice nullRenderer;
        HeadlessLinkOpener links;
        sdk::analytics::Analytics analytics;
        if (!folder.empty()) analytics.Initialize(folder);
        Screen screen;
        if (window) screen.size = window->ViewportSize();
        Engine engine;
        game::GameDevices devices;
        devices.screen = &screen;
        devices.renderer = window ? &window->Renderer() : static_cast<RenderDevice*>(&nullRenderer);
        devices.audio = &audio;
        devices.prefs = &prefs;
        devices.links = &links;
        devices.analytics = &analytics;
        game::WireGame(engine, {build::GeneratedContentDir, build::SourceContentDir}, devices, {});
        engine.SetDrawEveryFrame(draw);
        engine.scenes().LoadScene("Boot");

        using ST = game::AppScene::SceneType;
        auto manager = [] { return game::AppSceneManager::Instance(); };
        auto settledIn = [&](ST type_) {
            return manager() && !manager()->Moving() && manager()->CurrentScene() &&
                   manager()->CurrentScene()->sceneType == type_;
        };
        for (int i = 0; i < 600 && !settledIn(ST::Home); ++i) engine.Frame(DT);
        std::vector<game::InGameCharacterParam> params;
        for (int i = 0; i < pile; ++i) params.emplace_back(1 + i % 10, i % 2, "Voice_Ojisan");
        auto args = std::make_shared<game::SceneArgs>();
        args->Set(game::SceneArgs::LEVEL, game::AppGame::Level::Easy)
            .Set(game::SceneArgs::SCORE_PARAMS, params);
        if (manager()) manager()->Next(ST::InGameEnd, args);
        auto tilting = [] {
            game::AppSceneInGameEnd* scene = game::AppSceneInGameEnd::Instance();
            return scene && scene->Main() && scene->Main()->update() == game::InGameEndMain::Step::Tilt;
        };
        for (int i = 0; i < 60 * 30 && !tilting(); ++i) engine.Frame(DT);
        if (!tilting()) {
            state_.SkipWithError("the end-of-round scene never reached its tilt step");
            return;
        }
        InputEvent tilt;
        tilt.kind = InputEvent::Kind::Tilt;
        float wobble = 0;
        double restSeconds = -1;
        if (!held) {
            // Level: timed once the pile has come to rest, or after a minute of trying (the
            // awake counter then says how many bodies still move).
            tilt.tilt = {0, -1, 0};
            engine.PushInput(tilt);
            for (int i = 0; i < 60 * 60 && restSeconds < 0; ++i) {
                engine.Frame(DT);
                if (InstallPhysics(engine).AwakeBodyCount() == 0) restSeconds = double(i + 1) * DT;
            }
        }
        for (auto _ : state_) {
            if (held) {
                wobble = wobble > 0 ? -0.01f : 0.01f;
                tilt.tilt = {wobble, -1, 0};
                engine.PushInput(tilt);
            }
            engine.Frame(DT);
            audio.Update(DT);
        }
        state_.counters["fps"] = benchmark::Counter(double(state_.iterations()), benchmark::Counter::kIsRate);
        state_.counters["bodies"] = double(InstallPhysics(engine).SimulatedBodyCount());
        state_.counters["awake"] = double(InstallPhysics(engine).AwakeBodyCount());
        if (restSeconds >= 0) state_.counters["rest_s"] = restSeconds;
    }
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
}

}  // namespace

BENCHMARK(BM_EndScenePileFrame)
    ->Args({300, 0, 1})
    ->Args({30, 1, 1})
    ->Args({300, 1, 1})
    ->Args({30, 1, 0})
    ->Args({300, 1, 0})
    ->ArgNames({"pile", "draw", "held"})
    ->Unit(benchmark::kMillisecond);
