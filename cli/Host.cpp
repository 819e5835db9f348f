#include "cli/Host.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include <nlohmann/json.hpp>

#include "cli/MemoryReserve.h"
#include "engine/audio/AudioClipAsset.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/ReferenceSize.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Trace.h"
#include "engine/host/FramePacer.h"
#include "engine/host/Replay.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/HierarchyDump.h"
#include "engine/text/Localization.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiDump.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/AppSceneManager.h"
#include "game/run/GameSetup.h"
#include "mirabelto/BuildConfig.h"
#include "mirabelto/GameBuildConfig.h"
#include "platform/audio/OpenAlAudioDevice.h"
#include "platform/prefs/DataFolder.h"
#include "platform/prefs/FilePreferenceStore.h"
#include "platform/sdl/HeadlessClipboard.h"
#include "platform/sdl/HeadlessLinkOpener.h"
#include "platform/sdl/SdlClipboard.h"
#include "platform/sdl/SdlLinkOpener.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/WindowPlacement.h"
#include "sdk/analytics/Analytics.h"

namespace mirabelto {
namespace fs = std::filesystem;

namespace {

// A boot that has not reached its first scene by then is paced like any other frame.
constexpr int BootStepLimit = 600;

// Where the program's own content is, from where the program itself lies, never from a folder
// compiled in: a build folder holds the generated content in content/ beside the program and links
// the authored content as source-content/; an installed program (bin/ or games/ under a prefix)
// has everything in <prefix>/share/mirabelto/content. Empty when neither is there, with the
// places looked at in `looked_`.
std::vector<std::string> contentRoots(std::string* looked_) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        *looked_ = "/proc/self/exe: " + ec.message();
        return {};
    }
    const fs::path dir = exe.parent_path();
    const fs::path generated = dir / "content", authored = dir / "source-content";
    if (fs::is_directory(generated, ec) && fs::is_directory(authored, ec))
        return {generated.string(), authored.string()};
    const fs::path installed = dir.parent_path() / "share" / "mirabelto" / "content";
    if (fs::is_directory(installed, ec)) return {installed.string()};
    *looked_ = installed.string() + ", or " + generated.string() + " with " + authored.string();
    return {};
}

// The first content root that holds `relative_`, or "" when none does.
std::string findInContent(const std::vector<std::string>& roots_, const std::string& relative_) {
    std::error_code ec;
    for (const std::string& root : roots_)
        if (fs::is_regular_file(fs::path(root) / relative_, ec)) return (fs::path(root) / relative_).string();
    return {};
}

// Feeds replay events into the engine as the clock passes them. Points are canvas units.
class ReplayDriver {
  public:
    ReplayDriver(const Replay& replay_) : m_cursor(replay_) {}

    void Step(Engine& engine_, UiSystem* ui_) {
        const double now = engine_.Time();
        for (const ReplayEvent& e : m_cursor.Due(now)) dispatch(engine_, ui_, e);
        // Drags in progress move a little every frame.
        for (auto it = m_drags.begin(); it != m_drags.end();) {
            const double k = it->duration > 0 ? std::min(1.0, (now - it->t) / it->duration) : 1.0;
            const Vec2 p = it->pos + (it->pos2 - it->pos) * float(k);
            pointer(engine_, ui_, InputEvent::Kind::PointerMove, p);
            if (k >= 1.0) {
                pointer(engine_, ui_, InputEvent::Kind::PointerUp, it->pos2);
                it = m_drags.erase(it);
            } else {
                ++it;
            }
        }
    }

  private:
    static void pointer(Engine& engine_, UiSystem* ui_, InputEvent::Kind kind_, Vec2 canvas_) {
        InputEvent ev;
        ev.kind = kind_;
        ev.pos = ui_ ? ui_->CanvasToScreen(canvas_) : Vec2{canvas_.x, REFERENCE_CANVAS.y - canvas_.y};
        engine_.PushInput(ev);
    }

    void dispatch(Engine& engine_, UiSystem* ui_, const ReplayEvent& e_) {
        using K = ReplayEvent::Kind;
        InputEvent ev;
        switch (e_.kind) {
            case K::Press:
                if (!ui_ || !ui_->PressObject(e_.name))
                    Log::Write("replay: no active object \"" + e_.name + "\" to press", "ffff00");
                break;
            case K::Down:
                pointer(engine_, ui_, InputEvent::Kind::PointerDown, e_.pos);
                break;
            case K::Up:
                pointer(engine_, ui_, InputEvent::Kind::PointerUp, e_.pos);
                break;
            case K::Tap:
                pointer(engine_, ui_, InputEvent::Kind::PointerDown, e_.pos);
                pointer(engine_, ui_, InputEvent::Kind::PointerUp, e_.pos);
                break;
            case K::Drag:
                pointer(engine_, ui_, InputEvent::Kind::PointerDown, e_.pos);
                m_drags.push_back(e_);
                break;
            case K::Pause:
                ev.kind = e_.flag ? InputEvent::Kind::Pause : InputEvent::Kind::Resume;
                engine_.PushInput(ev);
                break;
            case K::Tilt:
                ev.kind = InputEvent::Kind::Tilt;
                ev.tilt = e_.tilt;
                engine_.PushInput(ev);
                break;
            case K::Key:
                ev.kind = InputEvent::Kind::Key;
                ev.key = e_.name;
                engine_.PushInput(ev);
                break;
            case K::Quit:
                engine_.RequestQuit();
                break;
        }
    }

    ReplayCursor m_cursor;
    std::vector<ReplayEvent> m_drags;
};

// Writes what the player does in a window as a replay file, in canvas units.
class Recorder {
  public:
    ~Recorder() { Close(); }
    // Close-on-exec ("e"): the file stays open while the game starts other programs.
    bool Open(const std::string& file_, std::uint64_t seed_, float dt_) {
        m_out = std::fopen(file_.c_str(), "we");
        if (!m_out) return false;
        nlohmann::ordered_json head;
        head["seed"] = seed_;
        head["dt"] = dt_;  // every digit: the replay must step the very same frame time
        write(head.dump());
        return true;
    }
    // False when some line could not be written.
    bool Close() {
        if (!m_out) return !m_failed;
        if (std::fclose(m_out) != 0) m_failed = true;
        m_out = nullptr;
        return !m_failed;
    }
    void Note(const InputEvent& ev_, double time_, UiSystem* ui_) {
        if (!m_out) return;
        ReplayEvent e;
        e.t = time_;
        const Vec2 p = ui_ ? ui_->ScreenToCanvas(ev_.pos) : Vec2{ev_.pos.x, REFERENCE_CANVAS.y - ev_.pos.y};
        switch (ev_.kind) {
            case InputEvent::Kind::PointerDown:
                e.kind = ReplayEvent::Kind::Down;
                e.pos = p;
                break;
            case InputEvent::Kind::PointerUp:
                e.kind = ReplayEvent::Kind::Up;
                e.pos = p;
                break;
            case InputEvent::Kind::Key:
                e.kind = ReplayEvent::Kind::Key;
                e.name = ev_.key;
                break;
            case InputEvent::Kind::Pause:
                e.kind = ReplayEvent::Kind::Pause;
                e.flag = true;
                break;
            case InputEvent::Kind::Resume:
                e.kind = ReplayEvent::Kind::Pause;
                e.flag = false;
                break;
            case InputEvent::Kind::Tilt:
                e.kind = ReplayEvent::Kind::Tilt;
                e.tilt = ev_.tilt;
                break;
            case InputEvent::Kind::Quit:
                e.kind = ReplayEvent::Kind::Quit;
                break;
            default:
                return;  // moves are not recorded: drags replay as straight lines
        }
        write(Replay::Line(e));
    }

  private:
    void write(const std::string& line_) {
        // Flushed each line, so a crash still leaves every event so far.
        if (std::fputs(line_.c_str(), m_out) < 0 || std::fputc('\n', m_out) == EOF || std::fflush(m_out) != 0)
            m_failed = true;
    }

    std::FILE* m_out = nullptr;
    bool m_failed = false;
};

// Resident memory in kilobytes, or -1 where /proc has no answer.
long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// --stats: one `stats` trace event each time a scene move ends, so that long runs can compare what
// is alive at the same point of every loop through the screens. Off, it costs one branch a frame.
class StatsTracer {
  public:
    void Step(Engine& engine_) {
        const game::AppSceneManager* manager = game::AppSceneManager::Instance();
        const bool moving = manager && manager->Moving();
        if (m_wasMoving && !moving) emit(engine_, *manager);
        m_wasMoving = moving;
    }

  private:
    void emit(Engine& engine_, const game::AppSceneManager& manager_) {
        const game::AppSceneManager::SceneMove* scene = manager_.CurrentScene();
        Trace::Emit("stats", {{"scene", scene ? int(scene->sceneType) : 0},
                              {"objects", Object::LiveCount()},
                              {"routines", engine_.routines().Count()},
                              {"assets", engine_.assets().CachedCount()},
                              {"rssKb", residentKb()}});
    }

    bool m_wasMoving = false;
};

// A folder given with --content must hold the scene the game starts with; anything else would run
// on with an empty screen. Returns what is missing, or "" when the folder will do.
std::string missingContent(const std::string& dir_) {
    std::error_code ec;
    if (!fs::is_directory(dir_, ec)) return dir_ + " is not a folder";
    const fs::path scenes = fs::path(dir_) / "Scenes";
    if (!fs::is_directory(scenes, ec)) return dir_ + " has no scene files (no Scenes folder)";
    if (!fs::is_regular_file(scenes / "Boot.json", ec))
        return dir_ + " has no Scenes/Boot.json, the scene the game starts with";
    return "";
}

// What the steps of one run share, in the order they fill it in, and torn down in reverse: every
// device before the window. The devices and services outlive the engine: components release their
// voices and saves into them while it tears down.
struct Run {
    Run(const CommandLine& options_, game::GameOptions gameOptions_)
        : options(options_), gameOptions(std::move(gameOptions_)) {}

    const CommandLine& options;
    game::GameOptions gameOptions;
    std::optional<Replay> replay;
    fs::path dataFolder;  // empty: saves stay in memory
    std::vector<std::string> roots;
    SdlWindowOptions windowOptions;
    fs::path placementFile;                  // empty: the window's place is not remembered
    std::optional<FirstScreen> firstScreen;  // what the first frame drew last time, when it fits
    std::unique_ptr<SdlWindow> window;
    std::optional<AudioDeviceOpening> audioOpening;  // begun before the window, had after it
    float dt = 0;
    std::uint64_t seed = 0;
    std::unique_ptr<AudioDevice> audio;
    std::unique_ptr<FilePreferenceStore> prefs;
    std::unique_ptr<LinkOpener> links;
    std::unique_ptr<Clipboard> clipboard;
    sdk::analytics::Analytics analytics;
    Screen screen;
};

// What lives as long as the engine: the engine, the input it replays or records, the stats it
// traces, and the exit code so far.
struct Play {
    Engine engine;
    UiSystem* ui = nullptr;
    Recorder recorder;
    std::optional<ReplayDriver> driver;
    StatsTracer stats;
    bool traceStats = false;
    bool presented = false;  // a window showed its first frame
    std::vector<InputEvent> events;
    int code = 0;
};

// Options that cannot act in this mode or build say so, once, rather than being dropped silently.
// Returns the exit code to stop with, or 0 to go on.
int checkOptions(const CommandLine& options_) {
    if (options_.headless && options_.fullscreen)
        std::fprintf(stderr, "mirabelto: --fullscreen does nothing with --headless (there is no window)\n");
    // Said and done: the file is not even opened, so whatever it held stays as it was.
    if (options_.headless && !options_.record.empty())
        std::fprintf(
            stderr,
            "mirabelto: --record records windowed plays only; with --headless nothing is written to %s\n",
            options_.record.c_str());
    if (options_.stats && options_.trace.empty())
        std::fprintf(stderr, "mirabelto: --stats writes to the trace; without --trace it does nothing\n");
    if (options_.log && !build::DebugLog)
        std::fprintf(stderr,
                     "mirabelto: --log does nothing in this build (configure with MIRABELTO_DEBUG_LOG=ON)\n");
    if (!options_.content.empty()) {
        const std::string missing = missingContent(options_.content);
        if (!missing.empty()) {
            std::fprintf(stderr, "mirabelto: --content: %s\n", missing.c_str());
            return 2;
        }
    }
    return 0;
}

// The trace, the replay and the data folder. Returns the exit code to stop with, or 0 to go on.
int openFiles(Run& run_) {
    const CommandLine& options = run_.options;
    if (!options.trace.empty() && !Trace::Open(options.trace)) {
        std::fprintf(stderr, "mirabelto: cannot write the trace to %s\n", options.trace.c_str());
        return 1;
    }
    if (!options.replay.empty()) {
        std::string error;
        run_.replay = Replay::Load(options.replay, &error);
        if (!run_.replay) {
            std::fprintf(stderr, "mirabelto: bad replay file: %s\n", error.c_str());
            return 2;
        }
    }
    // No data folder at all (no HOME, no XDG_DATA_HOME): saves stay in memory, and the working
    // folder is never used in its place. A --data-dir that is not a usable folder is a usage error.
    run_.dataFolder = DataFolder::Resolve(options.dataDir);
    std::string folderError;
    if (!run_.dataFolder.empty() && !DataFolder::Ensure(run_.dataFolder, &folderError)) {
        if (!options.dataDir.empty()) {
            std::fprintf(stderr, "mirabelto: --data-dir: %s\n", folderError.c_str());
            return 2;
        }
        Log::Error("data folder: " + folderError);
    }
    return 0;
}

// The content roots and the run's language, which names the window. Returns the exit code to stop
// with, or 0 to go on.
int openContent(Run& run_) {
    const CommandLine& options = run_.options;
    run_.roots = {options.content};
    if (options.content.empty()) {
        std::string looked;
        run_.roots = contentRoots(&looked);
        if (run_.roots.empty()) {
            std::fprintf(stderr,
                         "mirabelto: the game's content is not installed beside the program (looked for %s); "
                         "give its folder with --content\n",
                         looked.c_str());
            return 1;
        }
    }
    std::string joined;
    for (const std::string& r : run_.roots) joined += (joined.empty() ? "" : ", ") + r;
    Log::Write("content from " + joined, "808080");
    // The texts, before the window: its title is one of them, and a --lang without a catalogue is
    // a usage error like any other bad value.
    const std::string& language = run_.gameOptions.language;
    Localization texts;
    texts.Load(run_.roots);
    if (!language.empty() && !texts.Has(language)) {
        std::string have;
        for (const std::string& c : texts.Languages()) have += (have.empty() ? "" : ", ") + c;
        std::fprintf(stderr, "mirabelto: --lang: no texts for '%s' (there are: %s)\n%s\n", language.c_str(),
                     have.c_str(), CommandLine::TryHelp().c_str());
        return 2;
    }
    texts.SetLanguage(
        language.empty()
            ? Localization::FromEnvironment([](const char* n_) { return std::getenv(n_); }, texts.Languages())
            : language);
    run_.windowOptions.title = texts.Get("app.title");
    return 0;
}

// Where the window stood last time, and the pictures its first frame drew then: when it opens as
// it did, they begin decoding now, while the sound system and SDL's video start, rather than once
// the first scenes have loaded.
void recallWindow(Run& run_) {
    const CommandLine& options = run_.options;
    if (options.headless || run_.dataFolder.empty()) return;
    // The window comes back where the player left it, remembered beside the saves.
    run_.placementFile = run_.dataFolder / WindowPlacement::FileName;
    std::string why;
    run_.windowOptions.placement = WindowPlacement::Load(run_.placementFile, &why);
    if (!why.empty()) Log::Error("window place not restored: " + why);
    // A shape from the command line opens another window than the one remembered.
    if (!run_.windowOptions.placement || options.size.w > 0) return;
    WindowPlacement opening = *run_.windowOptions.placement;
    opening.fullscreen = opening.fullscreen || options.fullscreen;
    why.clear();
    run_.firstScreen = FirstScreen::Load(run_.dataFolder / FirstScreen::FileName, run_.roots, &why);
    if (!why.empty()) Log::Error("first screen not decoded early: " + why);
    if (run_.firstScreen && run_.firstScreen->Fits(opening))
        SdlRenderDevice::DecodeEarly(run_.firstScreen->pictures);
}

// Once the first frame is shown: what it drew is remembered for the next start of a window that
// opens as this one did, and what was decoded early for nothing is dropped.
void rememberFirstScreen(Run& run_) {
    SdlRenderDevice& device = run_.window->Device();
    device.ForgetUnasked();
    const std::optional<WindowPlacement> place = run_.window->Placement();
    if (run_.dataFolder.empty() || !place || run_.options.size.w > 0) return;
    FirstScreen seen;
    seen.window = place->size;
    seen.fullscreen = place->fullscreen;
    const std::vector<std::string>& drawn = device.DecodedFiles();
    seen.pictures.assign(drawn.begin(),
                         drawn.begin() + long(std::min(drawn.size(), FirstScreen::MaxPictures)));
    if (run_.firstScreen && run_.firstScreen->ToJson() == seen.ToJson()) return;
    std::string why;
    if (!seen.Save(run_.dataFolder / FirstScreen::FileName, &why))
        Log::Error("first screen not remembered: " + why);
}

// The window, or the surface of a headless run. Returns the exit code to stop with, or 0 to go on.
int openWindow(Run& run_) {
    const CommandLine& options = run_.options;
    SdlWindowOptions& windowOptions = run_.windowOptions;
    windowOptions.gameSize = options.size;
    windowOptions.fullscreen = options.fullscreen;
    windowOptions.keepPortrait = true;  // the game is authored for portrait screens and taller ones
    windowOptions.iconFile = findInContent(run_.roots, "Icon/App.png");
    std::string error;
    run_.window = options.headless ? SdlWindow::CreateHeadless(windowOptions, &error)
                                   : SdlWindow::CreateWindowed(windowOptions, &error);
    if (!run_.window) {
        std::fprintf(stderr, "mirabelto: cannot open a window: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// The frame time, the seed, and every device and service but the window.
void openDevices(Run& run_) {
    const CommandLine& options = run_.options;
    const std::optional<Replay>& replay = run_.replay;
    // Every mode steps the same fixed frame time, so motion counted in frames looks the same on any
    // display and a replay repeats its recording frame for frame.
    run_.dt = replay && replay->dt && !options.dtGiven ? *replay->dt : options.dt;
    run_.seed = options.seed ? *options.seed : (replay && replay->seed ? *replay->seed : 0);
    if (!options.seed && !(replay && replay->seed) && !options.headless) run_.seed = std::random_device{}();
    Random::Seed(run_.seed);

    run_.audio = run_.audioOpening->Get();
    // Nothing is heard headless: the sounds are measured, not decoded.
    AudioClipAsset::SetStreamEverything(options.headless);
    run_.prefs = std::make_unique<FilePreferenceStore>(run_.dataFolder);
    if (options.headless) {
        run_.links = std::make_unique<HeadlessLinkOpener>();
        run_.clipboard = std::make_unique<HeadlessClipboard>();
    } else {
        run_.links = std::make_unique<SdlLinkOpener>();
        run_.clipboard = std::make_unique<SdlClipboard>();
    }
    if (!run_.dataFolder.empty()) run_.analytics.Initialize(run_.dataFolder);
    run_.screen.size = run_.window->ViewportSize();
}

// The game wired to the run's devices, the replay or the recording ready, and the boot scene
// loaded. A recording that cannot be written ends the play before its first frame, with code 1.
void startPlay(Run& run_, Play& play_) {
    const CommandLine& options = run_.options;
    Engine& engine = play_.engine;
    run_.gameOptions.headless = options.headless;
    game::GameDevices devices;
    devices.screen = &run_.screen;
    devices.renderer = &run_.window->Renderer();
    devices.audio = run_.audio.get();
    devices.prefs = run_.prefs.get();
    devices.links = run_.links.get();
    devices.clipboard = run_.clipboard.get();
    devices.analytics = &run_.analytics;
    game::WireGame(engine, run_.roots, devices, run_.gameOptions);
    engine.SetPersistentDataPath(run_.dataFolder.string());
    // The loop draws itself: in a window once a displayed frame, however many steps it ran;
    // headless only what is captured and the last frame for --screenshot, since nobody looks
    // and software drawing is most of a headless frame's cost.
    engine.SetDrawEveryFrame(false);
    play_.ui = engine.GetSystem<UiSystem>();

    // A headless run records nothing (checkOptions said so).
    if (!options.headless && !options.record.empty() &&
        !play_.recorder.Open(options.record, run_.seed, run_.dt)) {
        std::fprintf(stderr, "mirabelto: cannot write the replay to %s\n", options.record.c_str());
        play_.code = 1;
        engine.RequestQuit();
    }
    if (run_.replay) play_.driver.emplace(*run_.replay);
    play_.traceStats = options.stats && Trace::Enabled();

    engine.scenes().LoadScene("Boot");
}

// What the frame loop does: when it ends, what a poll and a step are, and how a frame is shown.
FrameLoop::Hooks loopHooks(Run& run_, Play& play_) {
    FrameLoop::Hooks hooks;
    hooks.finished = [&run_, &play_] {
        const CommandLine& options = run_.options;
        const Engine& engine = play_.engine;
        if (engine.quitRequested()) return true;
        if (options.frames && engine.FrameCount() >= *options.frames) return true;
        return options.seconds && engine.Time() + 1e-9 >= *options.seconds;
    };
    hooks.poll = [&run_, &play_] {
        play_.events.clear();
        run_.window->PollEvents(play_.events);
        for (const InputEvent& ev : play_.events) {
            play_.recorder.Note(ev, play_.engine.Time(), play_.ui);
            play_.engine.PushInput(ev);
        }
        run_.screen.size = run_.window->ViewportSize();
    };
    hooks.step = [&run_, &play_] {
        KeepMemoryReserve();
        if (play_.driver) play_.driver->Step(play_.engine, play_.ui);
        play_.engine.Frame(run_.dt);
        if (run_.audio) run_.audio->Update(play_.engine.DeltaTime());
        if (play_.traceStats) play_.stats.Step(play_.engine);
    };
    hooks.present = [&run_, &play_] {
        if (!run_.options.headless) play_.engine.RenderNow();
        run_.window->Present();
        // Where start-up ends for a player: the first frame on screen (a headless run shows none).
        if (!play_.presented && !run_.options.headless) {
            play_.presented = true;
            if (Trace::Enabled()) Trace::Emit("present.first");
            run_.window->FinishOpening();
            rememberFirstScreen(run_);
            // The first screen's pictures were decoded on the pool's threads and freed here once
            // they became textures: their threads' heaps keep the pages (some 10 MB) until told.
            // Once, 3-4 ms, after the first frame is on screen.
            malloc_trim(0);
        }
        run_.prefs->FlushDue(play_.engine.Time());
    };
    return hooks;
}

// Booting to the first scene takes a dozen game frames that nobody sees (input is off, nothing is
// drawn yet); paced at the display's rate they would hold the window blank for a fifth of a
// second. They run at once, as headless frames do, then pacing starts.
void fastForwardBoot(const FrameLoop::Hooks& hooks_) {
    for (int i = 0; i < BootStepLimit && !game::BootFinished() && !hooks_.finished(); ++i) {
        hooks_.poll();
        hooks_.step();
    }
}

// Headless: one step a loop, as fast as it goes. Windowed: as many steps as real time calls for,
// then one draw; the pacer sleeps until the next step is due.
void runLoop(Run& run_, Play& play_) {
    SteadyFrameClock clock;
    FramePacer pacer(clock, run_.dt);
    FrameLoop::Hooks hooks = loopHooks(run_, play_);
    if (!run_.options.headless) fastForwardBoot(hooks);
    FrameLoop(run_.options.headless ? nullptr : &pacer, std::move(hooks)).Run();
}

// --dump: the scene tree as the run left it, with the fonts and the language it was drawn in.
bool writeDump(const std::string& file_, Engine& engine_, SdlWindow& window_) {
    std::ofstream out(file_, std::ios::trunc);
    nlohmann::ordered_json doc = DumpHierarchy(engine_, DumpLabel);
    // The files behind the dump's "font" names, as this run drew them.
    doc["fonts"] = {{"Regular", window_.Device().FontFile(FontStyle::Regular)},
                    {"Bold", window_.Device().FontFile(FontStyle::Bold)}};
    if (const Localization* l = Localization::Of(engine_)) doc["language"] = l->Language();
    out << doc.dump(2) << '\n';
    return bool(out);
}

// What the play leaves behind while the engine still stands: the end of the trace, the screenshot,
// the dump and the recording.
void writeOutputs(Run& run_, Play& play_) {
    const CommandLine& options = run_.options;
    Engine& engine = play_.engine;
    if (Trace::Enabled()) Trace::Emit("run.end", {{"reason", engine.quitRequested() ? "quit" : "limit"}});
    if (!options.screenshot.empty() && options.headless) engine.RenderNow();
    std::string why;
    if (!options.screenshot.empty() && !run_.window->Renderer().SavePng(options.screenshot, &why)) {
        std::fprintf(stderr, "mirabelto: --screenshot: %s\n", why.c_str());
        play_.code = 1;
    }
    if (!options.dump.empty() && !writeDump(options.dump, engine, *run_.window)) {
        std::fprintf(stderr, "mirabelto: cannot write the dump to %s\n", options.dump.c_str());
        play_.code = 1;
    }
    if (!play_.recorder.Close()) {
        std::fprintf(stderr, "mirabelto: cannot write the replay to %s\n", options.record.c_str());
        play_.code = 1;
    }
}

// From the boot scene to the outputs; the engine is gone when it returns. Returns the exit code.
int playGame(Run& run_) {
    Play play;
    startPlay(run_, play);
    runLoop(run_, play);
    writeOutputs(run_, play);
    return play.code;
}

// After the engine: the window's place, the saves, the analytics and the trace. Returns `code_`,
// or 1 when the trace could not be written.
int closeRun(Run& run_, int code_) {
    if (const std::optional<WindowPlacement> place = run_.window->Placement();
        place && !run_.placementFile.empty()) {
        std::string why;
        if (place->ToJson() != run_.windowOptions.placement.value_or(WindowPlacement{}).ToJson() &&
            !place->Save(run_.placementFile, &why))
            Log::Error("window place not remembered: " + why);
    }
    // Last: whatever the teardown stored is on disk too. Only a change writes: a file this build
    // does not fully understand (a newer game's) is not rewritten by merely starting.
    run_.prefs->Flush();
    run_.analytics.Shutdown();
    if (!Trace::Close()) {
        std::fprintf(stderr, "mirabelto: cannot write the trace to %s\n", run_.options.trace.c_str());
        return 1;
    }
    return code_;
}

}  // namespace

int RunGame(const CommandLine& options_, game::GameOptions gameOptions_) {
    Log::SetEnabled(options_.log);
    if (const int stop = checkOptions(options_)) return stop;
    Run run(options_, std::move(gameOptions_));
    if (const int stop = openFiles(run)) return stop;
    if (const int stop = openContent(run)) return stop;
    recallWindow(run);
    // The desktop entry is named after the app id, so a dock matches the window to its launcher.
    run.windowOptions.windowClass = game::build::AppId;
    // The window's class and the unread compose table go into the environment before the sound
    // system's thread starts: OpenAL's backends read the environment while they probe, and a
    // setenv beside them (the class's, once done in the window's making) crashed a start now and
    // then.
    if (!options_.headless) {
        SdlWindow::SetWindowClass(run.windowOptions.windowClass);
        SdlWindow::SkipComposeTable();
    }
    // The sound system starts while the window opens.
    run.audioOpening.emplace(options_.headless);
    if (const int stop = openWindow(run)) return stop;
    openDevices(run);
    const int code = playGame(run);
    return closeRun(run, code);
}

}  // namespace mirabelto
