#include "cli/Host.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include <nlohmann/json.hpp>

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

}  // namespace

int RunGame(const CommandLine& options_, game::GameOptions gameOptions_) {
    Log::SetEnabled(options_.log);
    // Options that cannot act in this mode or build say so, once, rather than being dropped silently.
    if (options_.headless && options_.fullscreen)
        std::fprintf(stderr, "mirabelto: --fullscreen does nothing with --headless (there is no window)\n");
    // Said and done: the file is not even opened, so whatever it held stays as it was.
    if (options_.headless && !options_.record.empty())
        std::fprintf(
            stderr,
            "mirabelto: --record records windowed plays only; with --headless nothing is written to %s\n",
            options_.record.c_str());
    const std::string record = options_.headless ? std::string() : options_.record;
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

    if (!options_.trace.empty() && !Trace::Open(options_.trace)) {
        std::fprintf(stderr, "mirabelto: cannot write the trace to %s\n", options_.trace.c_str());
        return 1;
    }

    std::optional<Replay> replay;
    if (!options_.replay.empty()) {
        std::string error;
        replay = Replay::Load(options_.replay, &error);
        if (!replay) {
            std::fprintf(stderr, "mirabelto: bad replay file: %s\n", error.c_str());
            return 2;
        }
    }

    // No data folder at all (no HOME, no XDG_DATA_HOME): saves stay in memory, and the working
    // folder is never used in its place. A --data-dir that is not a usable folder is a usage error.
    const fs::path dataFolder = DataFolder::Resolve(options_.dataDir);
    std::string folderError;
    if (!dataFolder.empty() && !DataFolder::Ensure(dataFolder, &folderError)) {
        if (!options_.dataDir.empty()) {
            std::fprintf(stderr, "mirabelto: --data-dir: %s\n", folderError.c_str());
            return 2;
        }
        Log::Error("data folder: " + folderError);
    }

    std::vector<std::string> roots{options_.content};
    if (options_.content.empty()) {
        std::string looked;
        roots = contentRoots(&looked);
        if (roots.empty()) {
            std::fprintf(stderr,
                         "mirabelto: the game's content is not installed beside the program (looked for %s); "
                         "give its folder with --content\n",
                         looked.c_str());
            return 1;
        }
    }
    {
        std::string joined;
        for (const std::string& r : roots) joined += (joined.empty() ? "" : ", ") + r;
        Log::Write("content from " + joined, "808080");
    }
    // The texts, before the window: its title is one of them, and a --lang without a catalogue is
    // a usage error like any other bad value.
    Localization texts;
    texts.Load(roots);
    if (!gameOptions_.language.empty() && !texts.Has(gameOptions_.language)) {
        std::string have;
        for (const std::string& c : texts.Languages()) have += (have.empty() ? "" : ", ") + c;
        std::fprintf(stderr, "mirabelto: --lang: no texts for '%s' (there are: %s)\n%s\n",
                     gameOptions_.language.c_str(), have.c_str(), CommandLine::TryHelp().c_str());
        return 2;
    }
    texts.SetLanguage(
        gameOptions_.language.empty()
            ? Localization::FromEnvironment([](const char* n_) { return std::getenv(n_); }, texts.Languages())
            : gameOptions_.language);
    SdlWindowOptions windowOptions;
    windowOptions.title = texts.Get("app.title");
    windowOptions.gameSize = options_.size;
    windowOptions.fullscreen = options_.fullscreen;
    windowOptions.keepPortrait = true;  // the game is authored for portrait screens and taller ones
    // The desktop entry is named after the app id, so a dock matches the window to its launcher.
    windowOptions.windowClass = game::build::AppId;
    windowOptions.iconFile = findInContent(roots, "Icon/App.png");
    // The window comes back where the player left it, remembered beside the saves.
    const fs::path placementFile = dataFolder.empty() ? fs::path() : dataFolder / WindowPlacement::FileName;
    if (!options_.headless && !placementFile.empty()) {
        std::string why;
        windowOptions.placement = WindowPlacement::Load(placementFile, &why);
        if (!why.empty()) Log::Error("window place not restored: " + why);
    }
    std::string error;
    std::unique_ptr<SdlWindow> window = options_.headless ? SdlWindow::CreateHeadless(windowOptions, &error)
                                                          : SdlWindow::CreateWindowed(windowOptions, &error);
    if (!window) {
        std::fprintf(stderr, "mirabelto: cannot open a window: %s\n", error.c_str());
        return 1;
    }

    // Every mode steps the same fixed frame time, so motion counted in frames looks the same on any
    // display and a replay repeats its recording frame for frame.
    const float dt = replay && replay->dt && !options_.dtGiven ? *replay->dt : options_.dt;
    std::uint64_t seed = options_.seed ? *options_.seed : (replay && replay->seed ? *replay->seed : 0);
    if (!options_.seed && !(replay && replay->seed) && !options_.headless) seed = std::random_device{}();
    Random::Seed(seed);

    // Devices and services outlive the engine: components release their voices and saves into them
    // while the engine tears down.
    std::unique_ptr<AudioDevice> audio = OpenAudioDevice(options_.headless);
    FilePreferenceStore prefs(dataFolder);
    std::unique_ptr<LinkOpener> links;
    std::unique_ptr<Clipboard> clipboard;
    if (options_.headless) {
        links = std::make_unique<HeadlessLinkOpener>();
        clipboard = std::make_unique<HeadlessClipboard>();
    } else {
        links = std::make_unique<SdlLinkOpener>();
        clipboard = std::make_unique<SdlClipboard>();
    }
    sdk::analytics::Analytics analytics;
    if (!dataFolder.empty()) analytics.Initialize(dataFolder);
    Screen screen;
    screen.size = window->ViewportSize();
    int code = 0;
    {
        Engine engine;
        gameOptions_.headless = options_.headless;
        game::GameDevices devices;
        devices.screen = &screen;
        devices.renderer = &window->Renderer();
        devices.audio = audio.get();
        devices.prefs = &prefs;
        devices.links = links.get();
        devices.clipboard = clipboard.get();
        devices.analytics = &analytics;
        game::WireGame(engine, roots, devices, gameOptions_);
        engine.SetPersistentDataPath(dataFolder.string());
        // The loop draws itself: in a window once a displayed frame, however many steps it ran;
        // headless only what is captured and the last frame for --screenshot, since nobody looks
        // and software drawing is most of a headless frame's cost.
        engine.SetDrawEveryFrame(false);
        UiSystem* ui = engine.GetSystem<UiSystem>();

        Recorder recorder;
        if (!record.empty() && !recorder.Open(record, seed, dt)) {
            std::fprintf(stderr, "mirabelto: cannot write the replay to %s\n", options_.record.c_str());
            code = 1;
            engine.RequestQuit();
        }
        std::optional<ReplayDriver> driver;
        if (replay) driver.emplace(*replay);
        StatsTracer stats;
        const bool traceStats = options_.stats && Trace::Enabled();

        engine.scenes().LoadScene("Boot");

        // Headless: one step a loop, as fast as it goes. Windowed: as many steps as real time calls
        // for, then one draw; the pacer sleeps until the next step is due.
        SteadyFrameClock clock;
        FramePacer pacer(clock, dt);
        std::vector<InputEvent> events;
        FrameLoop::Hooks hooks;
        hooks.finished = [&] {
            if (engine.quitRequested()) return true;
            if (options_.frames && engine.FrameCount() >= *options_.frames) return true;
            return options_.seconds && engine.Time() + 1e-9 >= *options_.seconds;
        };
        hooks.poll = [&] {
            events.clear();
            window->PollEvents(events);
            for (const InputEvent& ev : events) {
                recorder.Note(ev, engine.Time(), ui);
                engine.PushInput(ev);
            }
            screen.size = window->ViewportSize();
        };
        hooks.step = [&] {
            if (driver) driver->Step(engine, ui);
            engine.Frame(dt);
            if (audio) audio->Update(engine.DeltaTime());
            if (traceStats) stats.Step(engine);
        };
        hooks.present = [&] {
            if (!options_.headless) engine.RenderNow();
            window->Present();
            prefs.FlushDue(engine.Time());
        };
        if (!options_.headless) {
            // Booting to the first scene takes a dozen game frames that nobody sees (input is off,
            // nothing is drawn yet); paced at the display's rate they would hold the window blank
            // for a fifth of a second. They run at once, as headless frames do, then pacing starts.
            auto booted = [] {
                const game::AppSceneManager* m = game::AppSceneManager::Instance();
                return m && !m->Moving() && m->CurrentScene() &&
                       m->CurrentScene()->sceneType != game::AppScene::SceneType::Boot;
            };
            for (int i = 0; i < BootStepLimit && !booted() && !hooks.finished(); ++i) {
                hooks.poll();
                hooks.step();
            }
        }
        FrameLoop(options_.headless ? nullptr : &pacer, std::move(hooks)).Run();

        if (Trace::Enabled()) Trace::Emit("run.end", {{"reason", engine.quitRequested() ? "quit" : "limit"}});
        if (!options_.screenshot.empty() && options_.headless) engine.RenderNow();
        std::string why;
        if (!options_.screenshot.empty() && !window->Renderer().SavePng(options_.screenshot, &why)) {
            std::fprintf(stderr, "mirabelto: --screenshot: %s\n", why.c_str());
            code = 1;
        }
        if (!options_.dump.empty()) {
            std::ofstream out(options_.dump, std::ios::trunc);
            nlohmann::ordered_json doc = DumpHierarchy(engine, DumpLabel);
            // The files behind the dump's "font" names, as this run drew them.
            doc["fonts"] = {{"Regular", window->Device().FontFile(FontStyle::Regular)},
                            {"Bold", window->Device().FontFile(FontStyle::Bold)}};
            if (const Localization* l = Localization::Of(engine)) doc["language"] = l->Language();
            out << doc.dump(2) << '\n';
            if (!out) {
                std::fprintf(stderr, "mirabelto: cannot write the dump to %s\n", options_.dump.c_str());
                code = 1;
            }
        }
        if (!recorder.Close()) {
            std::fprintf(stderr, "mirabelto: cannot write the replay to %s\n", options_.record.c_str());
            code = 1;
        }
    }
    if (const std::optional<WindowPlacement> place = window->Placement(); place && !placementFile.empty()) {
        std::string why;
        if (place->ToJson() != windowOptions.placement.value_or(WindowPlacement{}).ToJson() &&
            !place->Save(placementFile, &why))
            Log::Error("window place not remembered: " + why);
    }
    // Last: whatever the teardown stored is on disk too. Only a change writes: a file this build
    // does not fully understand (a newer game's) is not rewritten by merely starting.
    prefs.Flush();
    analytics.Shutdown();
    if (!Trace::Close()) {
        std::fprintf(stderr, "mirabelto: cannot write the trace to %s\n", options_.trace.c_str());
        code = 1;
    }
    return code;
}

}  // namespace mirabelto
