// What a frame of each real screen costs on the SDL software renderer at 640 × 1136, through the
// real scenes and content: the game boots headless, is taken to the screen (a press, the autoplayer
// or a scene move with a pile of sorted characters), warms up, and then every frame is stepped,
// drawn and presented and timed on its own. Prints one line a screen: the median, the 90th
// percentile and the worst frame in milliseconds, how many frames made the still layer anew (each
// such frame rasterises every still draw) and the share of the screen redrawn, on average.
//
//   bench_screens [--frames N] [--only NAME] [--detail] [--no-spans] [--no-memory] [--sdl-fills]
//                 [--sdl-copies] [--bands N] [--band-min PIXELS] [--band-budget NS] [--pace MS]
//                 [--against COMMAND [--pairs N]]
//
// --no-spans leaves turned pictures to SDL's triangle filler, as before the span rasteriser.
// --no-memory draws the frame through SDL alone, as before the device wrote into its pixels: the
// spans read the pixels under them back and copy them back, SDL copies the still layer in and
// fills the plain rectangles. --sdl-fills leaves only the plain fills to SDL, --sdl-copies only the
// copies of upright pictures. --bands N draws the
// device's own draws into memory on N threads over bands of rows (1: on the frame's thread only;
// 0: each draw at once, not band by band; unless told, as many as the device takes from the cores);
// --band-min PIXELS: the smallest run drawn on bands (smaller ones stay on the frame's thread);
// --band-budget NS: a frame whose draws the frame's thread alone did within NS nanoseconds a pixel
// of the screen keeps the next one alone (0: bands whatever the frames took). --pace MS starts a frame every
// MS milliseconds (16.7 for a window at 60 frames a second) and sleeps between: back to back a frame finds
// its pixels, pictures and still layer in the cache where the last one left them, while in a window the pause
// between frames lets them go cold (on a shared machine most of all). With --against, every screen is also
// timed by another build of this benchmark (today's main, say; COMMAND is run by the shell, so `--against
// "build/release/bench/bench_screens --no-spans"` compares this build with itself without spans), run in turn
// with this one N times (3 unless told), and a table of both is printed: each cell the median and the 90th
// percentile, as the lowest and highest of the N runs, then the ratio of the medians (this build over the
// other, the middle one of the N). On a shared machine only such pairs mean anything; a screen the other
// build does not know shows "-".
//
// The frame is the whole game step (update, physics, animation) plus the drawing, as a window
// without a GPU pays it; a headless surface has no present to wait for, so the figure is the time
// the frame took. The "cpu ms" column is the process's CPU time a frame, on average, over all its
// threads: with threads drawing bands a frame takes less time than it costs in cores. Paced, it
// counts the pause too, so what threads do while the frame's thread sleeps is paid for.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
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
    // Called before each timed frame (the phone held askew and wobbled a little), or empty.
    std::function<void(bench::BenchGame&)> everyFrame = {};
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
    // The 3-2-1 before a round: each number grows from a fifth of its size, a text size a frame.
    s.push_back({"Round, countdown", "right",
                 [](bench::BenchGame& g_) { return g_.RunUntil(ST::InGame, 1200); }, 180});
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
    // The pile of 100 come to rest, then the phone held a little askew, one way and the other
    // frame by frame: every new gravity wakes the whole pile.
    s.push_back({"Pile 100 wobbling", "", [](bench::BenchGame& g_) { return pile(g_, 100, true); }, 0,
                 [](bench::BenchGame& g_) {
                     static float wobble = 0.01f;
                     wobble = -wobble;
                     InputEvent tilt;
                     tilt.kind = InputEvent::Kind::Tilt;
                     tilt.tilt = {wobble, -1, 0};
                     g_.engine->PushInput(tilt);
                 }});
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

struct Timing {
    bool ok = false;
    double median = 0, p90 = 0, max = 0;
    long layers = 0;
    double redrawn = 0;  // share of the screen, on average
    double cpu = -1;     // process CPU ms a frame, on average (-1: not known)
};

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

bool spans = true, memory = true, ownFills = true, ownCopies = true;
int bands = -1;          // -1: the device's own choice
long bandMin = -1;       // -1: the device's own
double bandBudget = -1;  // ns a pixel; -1: the device's own
double pace = 0;         // ms from one frame's start to the next (0: back to back)
bool detail = false;     // one line a timed frame, to find what a slow one did

Timing measure(const Target& screen_, int frames_) {
    Timing out;
    std::string error;
    auto window = SdlWindow::CreateHeadless({}, &error);
    if (!window) {
        std::fprintf(stderr, "bench_screens: %s\n", error.c_str());
        return out;
    }
    game::GameOptions options;
    options.autoplay = screen_.autoplay;
    options.headless = true;
    bench::BenchGame game(options, &window->Renderer(), window->ViewportSize());
    game.engine->SetDrawEveryFrame(true);
    if (!game.BootToHome() || !screen_.reach(game)) return out;
    const int n = screen_.frames > 0 ? screen_.frames : frames_;
    std::vector<double> ms;
    SdlRenderDevice& device = window->Device();
    device.SetSpans(spans);
    if (!memory) device.SetFrameMemory({});
    device.SetOwnFills(ownFills);
    device.SetOwnCopies(ownCopies);
    if (bands >= 0 || bandMin >= 0 || bandBudget >= 0)
        device.SetBands(bands >= 0 ? bands : device.BandThreads(),
                        bandMin >= 0 ? bandMin : BandRun::MinPixels,
                        bandBudget >= 0 ? bandBudget : BandRun::AloneNsPerPixel);
    const long builds = device.LayerBuildCount();
    double redrawn = 0, cpu = 0;
    const IntSize size = window->ViewportSize();
    auto next = Clock::now();
    for (int i = 0; i < n; ++i) {
        if (screen_.everyFrame) screen_.everyFrame(game);
        const long layersBefore = device.LayerBuildCount(), textsBefore = device.TextRenderCount(),
                   fontsBefore = device.FontOpenCount(), bandedBefore = device.BandedRuns();
        const double c0 = cpuMs();
        if (pace > 0) {
            next += std::chrono::microseconds(long(pace * 1000));
            std::this_thread::sleep_until(next);
        }
        const auto t0 = Clock::now();
        game.Frame();
        window->Present();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        cpu += cpuMs() - c0;
        redrawn += double(device.DamagedPixels()) / double(std::max(1, size.w * size.h));
        if (detail) {
            const long built = device.LayerBuildCount() - layersBefore;
            std::printf(
                "  frame %3d %7.3f ms  layer %ld (%5.1f%%)  redrawn %5.1f%% in %zu  still %zu  spans %ld  "
                "texts %ld  "
                "fonts %ld  copies %zu (%.1f MB)  own copies %ld, kept %zu (%.1f MB)  banded %ld  draws %.3f "
                "ms\n",
                i, ms.back(), built,
                built ? 100.0 * double(device.LayerPixels()) / double(std::max(1, size.w * size.h)) : 0.0,
                100.0 * double(device.DamagedPixels()) / double(std::max(1, size.w * size.h)),
                device.FrameDamage().size(), device.StillDrawCount(), device.SpanDrawCount(),
                device.TextRenderCount() - textsBefore, device.FontOpenCount() - fontsBefore,
                device.ScaledCopyCount(), double(device.ScaledCopyTexels()) * 4 / 1e6, device.OwnCopyCount(),
                device.KeptStretchCount(), double(device.KeptStretchTexels()) * 4 / 1e6,
                device.BandedRuns() - bandedBefore, double(device.BandFrameNs()) / 1e6);
        }
    }
    out.ok = true;
    out.median = percentile(ms, 0.5);
    out.p90 = percentile(ms, 0.9);
    out.max = percentile(ms, 1.0);
    out.layers = device.LayerBuildCount() - builds;
    out.redrawn = redrawn / n;
    out.cpu = cpu / n;
    return out;
}

// The other build's line for this screen: its name, then median, p90 and max (and, from a build
// that prints it, the CPU time a frame after frames, layers and redrawn).
Timing measureWith(const std::string& binary_, const std::string& name_, int frames_) {
    Timing out;
    std::string command = binary_ + " --frames " + std::to_string(frames_) + " --only '" + name_ + "'";
    if (pace > 0) command += " --pace " + std::to_string(pace);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        if (std::strncmp(line, name_.c_str(), name_.size()) != 0 || line[name_.size()] != ' ') continue;
        long frames = 0, layers = 0;
        double redrawn = 0, cpu = 0;
        const int got = std::sscanf(line + name_.size(), "%lf %lf %lf %ld %ld %lf%% %lf", &out.median,
                                    &out.p90, &out.max, &frames, &layers, &redrawn, &cpu);
        out.ok = got >= 3;
        out.cpu = got == 7 ? cpu : -1;
    }
    pclose(pipe);
    return out;
}

std::string range(const std::vector<Timing>& runs_, double Timing::*field_) {
    double lo = 0, hi = 0;
    bool any = false;
    for (const Timing& t : runs_) {
        if (!t.ok || t.*field_ < 0) continue;
        lo = any ? std::min(lo, t.*field_) : t.*field_;
        hi = any ? std::max(hi, t.*field_) : t.*field_;
        any = true;
    }
    if (!any) return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f-%.2f", lo, hi);
    return text;
}

}  // namespace

int main(int argc_, char** argv_) {
    int frames = 120, pairs = 3;
    std::string only, against;
    for (int i = 1; i < argc_; ++i) {
        const std::string a = argv_[i];
        if (a == "--frames" && i + 1 < argc_) {
            frames = std::max(1, std::atoi(argv_[++i]));
        } else if (a == "--only" && i + 1 < argc_) {
            only = argv_[++i];
        } else if (a == "--against" && i + 1 < argc_) {
            against = argv_[++i];
        } else if (a == "--detail") {
            detail = true;
        } else if (a == "--no-spans") {
            spans = false;
        } else if (a == "--no-memory") {
            memory = false;
        } else if (a == "--sdl-fills") {
            ownFills = false;
        } else if (a == "--sdl-copies") {
            ownCopies = false;
        } else if (a == "--bands" && i + 1 < argc_) {
            bands = std::max(0, std::atoi(argv_[++i]));
        } else if (a == "--band-min" && i + 1 < argc_) {
            bandMin = std::max(0L, std::atol(argv_[++i]));
        } else if (a == "--band-budget" && i + 1 < argc_) {
            bandBudget = std::max(0.0, std::atof(argv_[++i]));
        } else if (a == "--pace" && i + 1 < argc_) {
            pace = std::max(0.0, std::atof(argv_[++i]));
        } else if (a == "--pairs" && i + 1 < argc_) {
            pairs = std::max(1, std::atoi(argv_[++i]));
        } else {
            std::fprintf(
                stderr,
                "usage: bench_screens [--frames N] [--only NAME] [--detail] [--no-spans] [--no-memory] "
                "[--sdl-fills] [--sdl-copies] [--bands N] [--band-min PIXELS] [--band-budget NS] "
                "[--pace MS] "
                "[--against COMMAND [--pairs N]]\n");
            return 2;
        }
    }
    int failed = 0;
    if (!against.empty()) {
        std::printf(
            "| Screen (640x1136, sw) | other: median ms | other: p90 ms | other: cpu ms | this: median ms | "
            "this: p90 ms | this: cpu ms | this / other |\n|---|---|---|---|---|---|---|---|\n");
        for (const Target& screen : targets()) {
            if (!only.empty() && screen.name.find(only) == std::string::npos) continue;
            std::vector<Timing> mine, theirs;
            std::vector<double> ratios;
            for (int k = 0; k < pairs; ++k) {
                // In turn, each going first every other time, so neither always meets the same load.
                if (k % 2 == 0) {
                    mine.push_back(measure(screen, frames));
                    theirs.push_back(measureWith(against, screen.name, frames));
                } else {
                    theirs.push_back(measureWith(against, screen.name, frames));
                    mine.push_back(measure(screen, frames));
                }
                if (mine.back().ok && theirs.back().ok && theirs.back().median > 0)
                    ratios.push_back(mine.back().median / theirs.back().median);
            }
            if (!mine.back().ok) ++failed;
            std::string ratio = "-";
            if (!ratios.empty()) {
                char text[32];
                std::snprintf(text, sizeof text, "%.2f", percentile(ratios, 0.5));
                ratio = text;
            }
            std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", screen.name.c_str(),
                        range(theirs, &Timing::median).c_str(), range(theirs, &Timing::p90).c_str(),
                        range(theirs, &Timing::cpu).c_str(), range(mine, &Timing::median).c_str(),
                        range(mine, &Timing::p90).c_str(), range(mine, &Timing::cpu).c_str(), ratio.c_str());
            std::fflush(stdout);
        }
        return failed == 0 ? 0 : 1;
    }
    std::printf("%-22s %9s %9s %9s %7s %7s %8s %7s\n", "screen (640x1136, sw)", "median ms", "p90 ms",
                "max ms", "frames", "layers", "redrawn", "cpu ms");
    for (const Target& screen : targets()) {
        if (!only.empty() && screen.name.find(only) == std::string::npos) continue;
        const Timing t = measure(screen, frames);
        if (!t.ok) {
            std::printf("%-22s   did not get there\n", screen.name.c_str());
            ++failed;
            continue;
        }
        std::printf("%-22s %9.3f %9.3f %9.3f %7d %7ld %7.1f%% %7.3f\n", screen.name.c_str(), t.median, t.p90,
                    t.max, screen.frames > 0 ? screen.frames : frames, t.layers, 100.0 * t.redrawn, t.cpu);
        std::fflush(stdout);
    }
    return failed == 0 ? 0 : 1;
}
