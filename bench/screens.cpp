// What a frame of each real screen costs on the SDL software renderer at 640 × 1136, through the
// real scenes and content: the game boots headless, is taken to the screen (a press, the autoplayer
// or a scene move with a pile of sorted characters), warms up, and then every frame is stepped,
// drawn and presented and timed on its own. Prints one line a screen: the median, the 90th
// percentile and the worst frame in milliseconds, how many frames made the still layer anew (each
// such frame rasterises every still draw) and the share of the screen redrawn, on average.
//
//   bench_screens [--frames N] [--only NAME]
//
// The frame is the whole game step (update, physics, animation) plus the drawing, as a window
// without a GPU pays it; a headless surface has no present to wait for, so the figure is CPU time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchGame.h"
#include "engine/core/InputEvent.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/UiSystem.h"
#include "game/scenes/ingameend/AppSceneInGameEnd.h"
#include "game/scenes/ingameend/InGameEndMain.h"
#include "platform/sdl/SdlWindow.h"

using namespace mirabelto;

namespace {

using Clock = std::chrono::steady_clock;
using ST = game::AppScene::SceneType;
constexpr float DT = 1.0f / 60.0f;

struct Target {
    std::string name;
    std::string autoplay;  // the game's own autoplayer, "" for none
    // Takes the booted game (at Home) to the screen; false when it did not get there.
    std::function<bool(bench::BenchGame&)> reach;
    int frames = 0;  // 0: the run's default
};

void steps(bench::BenchGame& game_, int n_) {
    for (int i = 0; i < n_; ++i) game_.Frame();
}

bool press(bench::BenchGame& game_, const char* button_, int settle_) {
    auto* ui = game_.engine->GetSystem<UiSystem>();
    if (!ui || !ui->PressObject(button_)) return false;
    steps(game_, settle_);
    return true;
}

bool tilting() {
    game::AppSceneInGameEnd* scene = game::AppSceneInGameEnd::Instance();
    return scene && scene->Main() && scene->Main()->update() == game::InGameEndMain::Step::Tilt;
}

// The end-of-round scene with `count_` sorted characters raining in; `atRest_` waits for the tilt
// step with the phone level and every body asleep.
bool pile(bench::BenchGame& game_, int count_, bool atRest_) {
    std::vector<game::InGameCharacterParam> params;
    for (int i = 0; i < count_; ++i) params.emplace_back(1 + i % 10, i % 2, "Voice_Ojisan");
    auto args = std::make_shared<game::SceneArgs>();
    args->Set(game::SceneArgs::LEVEL, game::AppGame::Level::Easy).Set(game::SceneArgs::SCORE_PARAMS, params);
    game::AppSceneManager::Instance()->Next(ST::InGameEnd, args);
    if (!game_.RunUntil(ST::InGameEnd)) return false;
    if (!atRest_) {
        steps(game_, 90);  // the shutter open and the characters raining in (one every second frame)
        return true;
    }
    for (int i = 0; i < 60 * 30 && !tilting(); ++i) game_.Frame();
    if (!tilting()) return false;
    InputEvent level;
    level.kind = InputEvent::Kind::Tilt;
    level.tilt = {0, -1, 0};
    game_.engine->PushInput(level);
    for (int i = 0; i < 60 * 60; ++i) {
        game_.Frame();
        if (InstallPhysics(*game_.engine).AwakeBodyCount() == 0) return true;
    }
    return false;
}

std::vector<Target> targets() {
    std::vector<Target> s;
    s.push_back({"Home", "", [](bench::BenchGame& g_) { return (steps(g_, 60), true); }});
    s.push_back({"Home, settings", "", [](bench::BenchGame& g_) { return press(g_, "BtnConfig", 60); }});
    s.push_back({"Home, how to play", "", [](bench::BenchGame& g_) { return press(g_, "BtnHowTo", 60); }});
    s.push_back({"Home, gallery", "", [](bench::BenchGame& g_) { return press(g_, "BtnGallery", 60); }});
    s.push_back({"Pre-game", "", [](bench::BenchGame& g_) {
                     return press(g_, "BtnStart", 0) && g_.RunUntil(ST::InGamePrev) && (steps(g_, 30), true);
                 }});
    // The autoplayer presses on after a second on each screen, then calls every 0.25 s.
    s.push_back({"Round (right calls)", "right", [](bench::BenchGame& g_) {
                     return g_.RunUntil(ST::InGame, 1200) && (steps(g_, 60 * 4), true);
                 }});
    // A wrong call locks the hands for two seconds, and the autoplayer calls wrong again at once.
    s.push_back(
        {"Round, angry face", "wrong",
         [](bench::BenchGame& g_) { return g_.RunUntil(ST::InGame, 1200) && (steps(g_, 60 * 4), true); },
         100});
    for (int n : {30, 100, 300}) {
        s.push_back({"Pile " + std::to_string(n) + " falling", "",
                     [n](bench::BenchGame& g_) { return pile(g_, n, false); }});
        s.push_back({"Pile " + std::to_string(n) + " at rest", "",
                     [n](bench::BenchGame& g_) { return pile(g_, n, true); }});
    }
    s.push_back({"Result", "", [](bench::BenchGame& g_) {
                     game::AppSceneManager::Instance()->Next(
                         ST::Result, std::make_shared<game::SceneArgs>(
                                         game::SceneArgs().Set(game::SceneArgs::SCORE, 12)));
                     return g_.RunUntil(ST::Result) && (steps(g_, 60), true);
                 }});
    return s;
}

double percentile(std::vector<double> v_, double p_) {
    if (v_.empty()) return 0;
    std::sort(v_.begin(), v_.end());
    return v_[std::min(v_.size() - 1, std::size_t(p_ * double(v_.size())))];
}

}  // namespace

int main(int argc_, char** argv_) {
    int frames = 120;
    std::string only;
    for (int i = 1; i < argc_; ++i) {
        const std::string a = argv_[i];
        if (a == "--frames" && i + 1 < argc_) {
            frames = std::max(1, std::atoi(argv_[++i]));
        } else if (a == "--only" && i + 1 < argc_) {
            only = argv_[++i];
        } else {
            std::fprintf(stderr, "usage: bench_screens [--frames N] [--only NAME]\n");
            return 2;
        }
    }
    std::printf("%-22s %9s %9s %9s %7s %7s %8s\n", "screen (640x1136, sw)", "median ms", "p90 ms", "max ms",
                "frames", "layers", "redrawn");
    int failed = 0;
    for (const Target& screen : targets()) {
        if (!only.empty() && screen.name.find(only) == std::string::npos) continue;
        std::string error;
        auto window = SdlWindow::CreateHeadless({}, &error);
        if (!window) {
            std::fprintf(stderr, "bench_screens: %s\n", error.c_str());
            return 1;
        }
        game::GameOptions options;
        options.autoplay = screen.autoplay;
        options.headless = true;
        bench::BenchGame game(options, &window->Renderer(), window->ViewportSize());
        game.engine->SetDrawEveryFrame(true);
        if (!game.BootToHome() || !screen.reach(game)) {
            std::printf("%-22s   did not get there\n", screen.name.c_str());
            ++failed;
            continue;
        }
        const int n = screen.frames > 0 ? screen.frames : frames;
        std::vector<double> ms;
        SdlRenderDevice& device = window->Device();
        const long builds = device.LayerBuildCount();
        double redrawn = 0;
        const IntSize size = window->ViewportSize();
        for (int i = 0; i < n; ++i) {
            const auto t0 = Clock::now();
            game.Frame();
            window->Present();
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            redrawn += double(device.DamagedPixels()) / double(std::max(1, size.w * size.h));
        }
        std::printf("%-22s %9.3f %9.3f %9.3f %7d %7ld %7.1f%%\n", screen.name.c_str(), percentile(ms, 0.5),
                    percentile(ms, 0.9), percentile(ms, 1.0), n, device.LayerBuildCount() - builds,
                    100.0 * redrawn / n);
        std::fflush(stdout);
    }
    return failed == 0 ? 0 : 1;
}
