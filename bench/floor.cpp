// The game against its floor, in one run: a program that only starts SDL with a software renderer
// (headless: on a surface under the dummy driver; windowed: in a window with the renderer the game
// asks for) and presents once. Prints start-up, a drawn frame of Home, and peak memory, each beside
// the floor's and as a ratio.
//
//   bench_floor [--runs N] [--game BINARY]                     headless
//   xvfb-run -a bench_floor --windowed [--cold] [--game BINARY]  in a window on a virtual display
//   bench_floor --rest [--size WxH] [--damage SHARE]           a window at rest, until stopped
//
// Start-up is the wall time from starting the process to the floor's first present; for the game,
// to its first present (the trace's "present.first", windowed runs only, as a headless run shows
// nothing) and to the trace line of Home's start. The median of N runs of each, taken in turns so
// that a busy machine weighs on both alike. --game times another build of the program (one from
// before the first-present line reports only Home's start). A frame is the median of 200: clear and present
// for the floor; for the game, one step of Home with its drawing and present, in this process. Peak memory is
// the child's maximum resident set (the game runs on for 3 s after boot). The game's runs share one
// data folder, so a window's later starts find what its first frame drew last time and decode it
// early, as a player's second start does; --cold gives every run a folder of its own, as a first
// start.
//
// --rest is the floor of a window at rest, for bench/window_cores.py --floor: the game's window
// (its size, or --size), SDL's software renderer drawing into the window's surface, and at each
// step of the game's pacer the events polled, a band as wide as the window and SHARE of its height
// (0.415 by default: Home's damage at rest) filled with a new colour and shown with
// SDL_UpdateWindowSurfaceRects, as the game shows its damage. What the game spends above it is its
// own drawing and update. Prints "ready" after its first present.
#include <SDL.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/SilentAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/ReferenceSize.h"
#include "engine/core/SceneManager.h"
#include "engine/host/FramePacer.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Screen.h"
#include "game/flow/AppSceneManager.h"
#include "game/run/GameSetup.h"
#include "mirabelto/BuildTree.h"
#include "platform/sdl/HeadlessLinkOpener.h"
#include "platform/sdl/SdlWindow.h"
#include "sdk/analytics/Analytics.h"

extern char** environ;

namespace {

using namespace mirabelto;
using Clock = std::chrono::steady_clock;

constexpr int Frames = 200;

double median(std::vector<double> v_) {
    if (v_.empty()) return 0;
    std::sort(v_.begin(), v_.end());
    return v_[v_.size() / 2];
}

double ms(Clock::duration d_) {
    return std::chrono::duration<double, std::milli>(d_).count();
}

// The floor itself, run as a child: prints "ready" after the first present, then the median
// frame in milliseconds.
int floorChild(bool windowed_) {
    if (!windowed_) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    const IntSize size = REFERENCE_SIZE;
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (windowed_) {
        // The size the game's window opens at: a present costs by the pixel.
        const IntSize fitted = SdlWindow::FitToDisplay(size, SdlWindowOptions{}.heightOfDisplay);
        const int w = std::max(fitted.w, SdlWindow::MinimumSize.w),
                  h = std::max(fitted.h, SdlWindow::MinimumSize.h);
        window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        // As the game's window: the software renderer asked for by name presents without GL.
        const char* wanted = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        if (wanted && SDL_strcasecmp(wanted, "software") == 0)
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (window)
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (window && !renderer) {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        }
    } else {
        surface = SDL_CreateRGBSurfaceWithFormat(0, size.w, size.h, 32, SDL_PIXELFORMAT_RGB888);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
    }
    if (!renderer) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 20, 20, 20, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    std::printf("ready\n");
    std::fflush(stdout);
    std::vector<double> frames;
    for (int i = 0; i < Frames; ++i) {
        const auto t0 = Clock::now();
        SDL_SetRenderDrawColor(renderer, Uint8(i), 20, 20, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        frames.push_back(ms(Clock::now() - t0));
    }
    std::printf("frame %.4f\n", median(frames));
    SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// --rest: see the top of the file. Runs until the process is stopped.
int restFloor(IntSize size_, double damage_) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    if (size_.w <= 0 || size_.h <= 0) {
        const IntSize fitted = SdlWindow::FitToDisplay(REFERENCE_SIZE, SdlWindowOptions{}.heightOfDisplay);
        size_ = {std::max(fitted.w, SdlWindow::MinimumSize.w), std::max(fitted.h, SdlWindow::MinimumSize.h)};
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size_.w,
                                          size_.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 20, 20, 20, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    std::printf("ready\n");
    std::fflush(stdout);
    SteadyFrameClock clock;
    FramePacer pacer(clock, 1.0 / 60.0);
    for (Uint32 frame = 0;; ++frame) {
        pacer.BeginFrame();  // no game to step: one band a frame whatever is due
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) return 0;
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface) return 1;
        const int h = std::clamp(int(surface->h * damage_), 1, surface->h);
        SDL_Rect band{0, (surface->h - h) / 2, surface->w, h};
        SDL_FillRect(surface, &band, SDL_MapRGB(surface->format, Uint8(frame), 20, 20));
        SDL_UpdateWindowSurfaceRects(window, &band, 1);
        pacer.EndFrame();
    }
}

struct ChildRun {
    bool ok = false;
    double readyMs = 0;   // to the line that holds `marker`
    double secondMs = 0;  // to the line that holds `second`; 0 when there was none
    double peakMb = 0;    // maximum resident set
    std::string output;   // everything it printed
};

// Starts `args_`, times it to the first output holding `marker_` (and `second_`, when given), reads
// it to its end.
ChildRun runChild(const std::vector<std::string>& args_, const std::string& marker_,
                  const std::string& second_ = {}) {
    ChildRun r;
    int out[2];
    if (::pipe(out) != 0) return r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const std::string& a : args_) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const auto t0 = Clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return r;
    }
    char buffer[4096];
    bool seen = false, seenSecond = second_.empty();
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        const std::size_t before = r.output.size();
        r.output.append(buffer, std::size_t(n));
        auto arrived = [&](const std::string& m_) {
            return r.output.find(m_, before > m_.size() ? before - m_.size() : 0) != std::string::npos;
        };
        if (!seen && arrived(marker_)) {
            r.readyMs = ms(Clock::now() - t0);
            seen = true;
        }
        if (!seenSecond && arrived(second_)) {
            r.secondMs = ms(Clock::now() - t0);
            seenSecond = true;
        }
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    r.peakMb = double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    r.ok = seen && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// Home drawn and presented every frame, on the headless software renderer, after a boot.
double gameFrameMs() {
    std::string error;
    auto window = SdlWindow::CreateHeadless({}, &error);
    if (!window) {
        std::fprintf(stderr, "bench_floor: %s\n", error.c_str());
        return 0;
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mirabelto-floor-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    SilentAudioDevice audio;
    MemoryPreferenceStore prefs;
    HeadlessLinkOpener links;
    sdk::analytics::Analytics analytics;
    analytics.Initialize(folder);
    Screen screen;
    screen.size = window->ViewportSize();
    std::vector<double> frames;
    {
        Engine engine;
        game::GameDevices devices;
        devices.screen = &screen;
        devices.renderer = &window->Renderer();
        devices.audio = &audio;
        devices.prefs = &prefs;
        devices.links = &links;
        devices.analytics = &analytics;
        game::WireGame(engine, {build::GeneratedContentDir, build::SourceContentDir}, devices, {});
        engine.SetDrawEveryFrame(false);
        engine.scenes().LoadScene("Boot");
        for (int i = 0; i < 600; ++i) {
            engine.Frame(1 / 60.f);
            auto* m = game::AppSceneManager::Instance();
            if (m && !m->Moving() && m->CurrentScene()->sceneType == game::AppScene::SceneType::Home) break;
        }
        for (int i = 0; i < Frames; ++i) {
            const auto t0 = Clock::now();
            engine.Frame(1 / 60.f);
            engine.RenderNow();
            window->Present();
            frames.push_back(ms(Clock::now() - t0));
        }
    }
    analytics.Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return median(frames);
}

double parseFrame(const std::string& output_) {
    const std::size_t at = output_.find("frame ");
    return at == std::string::npos ? 0 : std::atof(output_.c_str() + at + 6);
}

}  // namespace

int main(int argc_, char** argv_) {
    bool windowed = false, child = false, cold = false, rest = false;
    IntSize restSize{0, 0};
    double restDamage = 0.415;
    int runs = 7;
    std::string binary = MIRABELTO_BINARY;
    for (int i = 1; i < argc_; ++i) {
        const std::string a = argv_[i];
        if (a == "--windowed") {
            windowed = true;
        } else if (a == "--cold") {
            cold = true;
        } else if (a == "--rest") {
            rest = true;
        } else if (a == "--size" && i + 1 < argc_ &&
                   std::sscanf(argv_[i + 1], "%dx%d", &restSize.w, &restSize.h) == 2) {
            ++i;
        } else if (a == "--damage" && i + 1 < argc_) {
            restDamage = std::clamp(std::atof(argv_[++i]), 0.0, 1.0);
        } else if (a == "--floor-child") {
            child = true;
        } else if (a == "--game" && i + 1 < argc_) {
            binary = argv_[++i];
        } else if (a == "--runs" && i + 1 < argc_) {
            runs = std::max(1, std::atoi(argv_[++i]));
        } else {
            std::fprintf(stderr,
                         "usage: bench_floor [--windowed] [--cold] [--runs N] [--game BINARY]\n"
                         "       bench_floor --rest [--size WxH] [--damage SHARE]\n");
            return 2;
        }
    }
    if (rest) return restFloor(restSize, restDamage);
    if (child) return floorChild(windowed);

    char self[4096];
    const ssize_t len = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0) return 1;
    self[len] = '\0';
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("mirabelto-floor-data-" + std::to_string(::getpid()));

    std::vector<std::string> floorArgs = {self, "--floor-child"};
    std::vector<std::string> gameArgs = {binary, "--seconds",  "3",          "--trace",
                                         "-",    "--data-dir", data.string()};
    if (windowed)
        floorArgs.push_back("--windowed");
    else
        gameArgs.push_back("--headless");
    const std::string homeStarted = "\"ev\":\"scene.start\",\"name\":\"Home\"";
    const std::string firstPresent = "\"ev\":\"present.first\"";

    std::vector<double> floorStart, gameStart, gamePresent, floorFrame, floorMb, gameMb;
    for (int i = 0; i < runs; ++i) {
        std::error_code gone;
        if (cold) std::filesystem::remove_all(data, gone);
        const ChildRun f = runChild(floorArgs, "ready\n");
        const ChildRun g = runChild(gameArgs, homeStarted, windowed ? firstPresent : std::string());
        if (!f.ok || !g.ok) {
            std::fprintf(stderr, "bench_floor: a run failed (floor %s, game %s)\n%s", f.ok ? "ok" : "failed",
                         g.ok ? "ok" : "failed", f.ok ? g.output.c_str() : f.output.c_str());
            return 1;
        }
        floorStart.push_back(f.readyMs);
        gameStart.push_back(g.readyMs);
        if (g.secondMs > 0) gamePresent.push_back(g.secondMs);
        floorFrame.push_back(parseFrame(f.output));
        floorMb.push_back(f.peakMb);
        gameMb.push_back(g.peakMb);
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);

    const double fs = median(floorStart), gs = median(gameStart), gp = median(gamePresent);
    const double ff = median(floorFrame), gf = gameFrameMs();
    const double fm = median(floorMb), gm = median(gameMb);
    std::printf("%s%s, median of %d runs     floor      game     ratio\n", windowed ? "windowed" : "headless",
                cold ? ", cold" : "", runs);
    if (windowed && gamePresent.size() == std::size_t(runs))
        std::printf("start-up to first present (ms)%9.2f %9.2f %8.2fx\n", fs, gp, gp / fs);
    else if (windowed)
        std::printf("start-up to first present (ms)%9.2f       n/a   (this build traces no first present)\n",
                    fs);
    std::printf("start-up to Home's start (ms) %9.2f %9.2f %8.2fx%s\n", fs, gs, gs / fs,
                windowed ? "   (floor: its first present)" : "");
    std::printf("frame (ms)                    %9.3f %9.3f %8.2fx%s\n", ff, gf, ff > 0 ? gf / ff : 0,
                windowed ? "   (floor: one vsync; game: Home drawn headless)" : "");
    std::printf("peak memory (MB)              %9.1f %9.1f %8.2fx\n", fm, gm, gm / fm);
    if (windowed && gp > 0)
        std::printf("goal: first present at most 1.2x the floor's: %s\n", gp <= 1.2 * fs ? "met" : "missed");
    else if (!windowed)
        std::printf("goal: start-up at most 2x the floor: %s\n", gs <= 2 * fs ? "met" : "missed");
    return 0;
}
