// The game as a web page: the browser's frame callback drives the same frame loop as the desktop's
// window, with the browser's backends (IndexedDB saves, share sheet, new-tab links, device motion).
//
// The page's URL query stands in for the command line:
//   ?seed=N&autoplay=right|wrong|mixed&ads=fill|nofill&trace=1&until=NAME[+S]&speed=N&lang=CODE
// trace=1 writes each trace line to the console as the desktop's --trace writes it to a file;
// speed=N (1 to 5) runs N game frames of 1/60 s a displayed frame, so tests play a round in a
// fraction of its time, frame for frame the same game.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Trace.h"
#include "engine/host/CommandLine.h"
#include "engine/host/FramePacer.h"
#include "engine/render/PictureScale.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiSystem.h"
#include "game/run/GameCommandLine.h"
#include "game/run/GameSetup.h"
#include "mirabelto/GameBuildConfig.h"
#include "platform/audio/OpenAlAudioDevice.h"
#include "platform/prefs/FilePreferenceStore.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/web/WebLinkOpener.h"
#include "platform/web/WebSaves.h"
#include "platform/web/WebShare.h"
#include "platform/web/WebTilt.h"
#include "sdk/analytics/Analytics.h"

namespace mirabelto {
namespace fs = std::filesystem;
namespace {

// Where the packed web data puts the content, and the folder IndexedDB keeps.
constexpr const char* ContentRoot = "/content";
constexpr const char* DataFolder = "/mirabelto";

// The URL query as command-line arguments ("--seed", "5", ...), through the page's script.
// clang-format off
EM_JS(char*, web_query_arguments, (), {
    const params = new URLSearchParams(window.location.search);
    const names = {seed: "--seed", autoplay: "--autoplay", ads: "--ads", until: "--until-scene", lang: "--lang"};
    const args = [];
    params.forEach(function(value, key) {
        if (key in names) args.push(names[key], value);
        else if (key === "trace" && value !== "0" && value !== "") args.push("--trace", "-");
    });
    return allocateUTF8(args.join("\n"));
});
// clang-format on

// clang-format off
EM_JS(int, web_query_speed, (), {
    const v = parseInt(new URLSearchParams(window.location.search).get("speed") || "1", 10);
    return v >= 1 && v <= 5 ? v : 1;
});
// clang-format on

// The page's status line: a message in place of the canvas when the game cannot run.
// clang-format off
EM_JS(void, web_fail, (const char* message), {
    if (Module.showError) Module.showError(UTF8ToString(message));
    else console.error(UTF8ToString(message));
});
// clang-format on

// The page's own loading screen goes once the first frame is on the canvas.
// clang-format off
EM_JS(void, web_started, (), {
    if (Module.onGameStarted) Module.onGameStarted();
});
// clang-format on

std::vector<std::string> queryArguments() {
    char* joined = web_query_arguments();
    std::vector<std::string> args;
    std::string s(joined ? joined : "");
    std::free(joined);
    std::size_t start = 0;
    while (!s.empty() && start <= s.size()) {
        const std::size_t end = s.find('\n', start);
        args.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return args;
}

// The browser calls the frame once a displayed frame; the pacer only counts the steps due.
class BrowserFrameClock final : public FrameClock {
  public:
    double Now() override { return emscripten_get_now() / 1000.0 * m_speed; }
    void SleepUntil(double) override {}
    void SetSpeed(int speed_) { m_speed = speed_; }

  private:
    double m_speed = 1;
};

struct WebGame {
    CommandLine options;
    game::GameOptions gameOptions;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<AudioDevice> audio;
    std::unique_ptr<FilePreferenceStore> prefs;
    std::unique_ptr<WebLinkOpener> links;
    std::unique_ptr<WebShare> share;
    sdk::analytics::Analytics analytics;
    Screen screen;
    std::unique_ptr<Engine> engine;
    BrowserFrameClock clock;
    std::unique_ptr<FramePacer> pacer;
    std::unique_ptr<FrameLoop> loop;
    std::vector<InputEvent> events;
    bool started = false;
    bool shown = false;
};

WebGame* g_game = nullptr;

void fail(const std::string& message_) {
    std::fprintf(stderr, "mirabelto: %s\n", message_.c_str());
    web_fail(message_.c_str());
}

// A data file that unpacked without the scene the game starts with would run on with an empty
// screen; the page says what is wrong instead.
std::string missingContent() {
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(ContentRoot) / "Scenes" / "Boot.json", ec))
        return "the game data has no Scenes/Boot.json, the scene the game starts with";
    return "";
}

bool start(WebGame& g_) {
    const std::string missing = missingContent();
    if (!missing.empty()) {
        fail(missing);
        return false;
    }
    const std::string savesError = WebSaves::MountError();
    if (!savesError.empty()) Log::Error(savesError);

    SdlWindowOptions windowOptions;
    windowOptions.keepPortrait = true;
    std::string error;
    g_.window = SdlWindow::CreateWindowed(windowOptions, &error);
    if (!g_.window) {
        fail("cannot draw on the page: " + error);
        return false;
    }
    // The phone's tilt sensor and the pads, at once: a page's start is not timed to its first frame.
    g_.window->FinishOpening();

    std::uint64_t seed = g_.options.seed ? *g_.options.seed : std::random_device{}();
    Random::Seed(seed);

    // OpenAL on WebAudio; without WebAudio the game plays silently, as on a desktop without sound.
    std::string audioWhy;
    if (auto openAl = OpenAlAudioDevice::Open(&audioWhy)) {
        g_.audio = std::move(openAl);
    } else {
        Log::Error("audio: " + audioWhy + "; playing silently");
        g_.audio = std::make_unique<SilentAudioDevice>();
    }
    g_.prefs = std::make_unique<FilePreferenceStore>(DataFolder);
    g_.links = std::make_unique<WebLinkOpener>();
    g_.share = std::make_unique<WebShare>(std::string(DataFolder) + "/SocialShare/screenshot.png");
    g_.analytics.Initialize(DataFolder);
    g_.screen.size = g_.window->ViewportSize();

    g_.engine = std::make_unique<Engine>();
    Engine& engine = *g_.engine;
    game::GameDevices devices;
    devices.screen = &g_.screen;
    devices.renderer = &g_.window->Renderer();
    devices.audio = g_.audio.get();
    devices.prefs = g_.prefs.get();
    devices.links = g_.links.get();
    devices.clipboard = g_.share.get();
    devices.analytics = &g_.analytics;
    g_.gameOptions.headless = false;
    game::WireGame(engine, {ContentRoot}, devices, g_.gameOptions);
    // The data file holds the sets up to this one (web/CMakeLists.txt): a larger screen draws the
    // largest it has instead of asking for pictures that are not there.
    if (PictureScale* pictures = engine.GetService<PictureScale>()) {
        pictures->largest = MIRABELTO_WEB_LARGEST_PICTURE_SET;
        pictures->Follow(g_.screen.size);
    }
    engine.SetPersistentDataPath(DataFolder);
    engine.SetDrawEveryFrame(false);
    WebTilt::Listen();
    engine.scenes().LoadScene("Boot");

    const float dt = g_.options.dt;
    g_.pacer = std::make_unique<FramePacer>(g_.clock, dt);
    FrameLoop::Hooks hooks;
    // A page cannot close itself: a quit (Escape on Home) leaves the game where it is.
    hooks.finished = [&g_] { return g_.engine->quitRequested() && !g_.gameOptions.untilScene.empty(); };
    hooks.poll = [&g_] {
        g_.events.clear();
        g_.window->PollEvents(g_.events);
        WebTilt::Poll(g_.events);
        for (const InputEvent& ev : g_.events)
            if (ev.kind != InputEvent::Kind::Quit) g_.engine->PushInput(ev);
        g_.screen.size = g_.window->ViewportSize();
    };
    hooks.step = [&g_, dt] {
        g_.engine->Frame(dt);
        if (g_.audio) g_.audio->Update(g_.engine->DeltaTime());
    };
    hooks.present = [&g_] {
        g_.engine->RenderNow();
        g_.window->Present();
        g_.prefs->FlushDue(g_.engine->Time());
        WebSaves::SyncIfChanged();
    };
    g_.loop = std::make_unique<FrameLoop>(g_.pacer.get(), std::move(hooks));
    // The frame's flush waits a moment between writes; a page that goes out of sight (another
    // tab, the phone locked, the tab closing) may not come back, so what is pending is written now.
    emscripten_set_visibilitychange_callback(nullptr, false,
                                             [](int, const EmscriptenVisibilityChangeEvent* e_, void*) {
                                                 if (e_->hidden && g_game && g_game->prefs) {
                                                     g_game->prefs->Flush();
                                                     WebSaves::SyncIfChanged();
                                                 }
                                                 return EM_FALSE;
                                             });
    return true;
}

void frame() {
    WebGame& g = *g_game;
    if (!g.started) {
        // The saves must be read before the game reads its settings.
        if (!WebSaves::Ready()) return;
        g.started = true;
        if (!start(g)) {
            emscripten_cancel_main_loop();
            return;
        }
    }
    if (!g.loop->RunFrame()) {
        if (Trace::Enabled()) Trace::Emit("run.end", {{"reason", "limit"}});
        g.prefs->Flush();
        WebSaves::SyncIfChanged();
        emscripten_cancel_main_loop();
        return;
    }
    if (!g.shown) {
        g.shown = true;
        web_started();
    }
}

}  // namespace
}  // namespace mirabelto

// For the browser tests: the centre of the first active object of that name in the page's CSS
// pixels (x, y into out_), as a finger would touch it; 0 when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE int mirabelto_point_of(const char* name_, double* out_) {
    using namespace mirabelto;
    if (!g_game || !g_game->engine) return 0;
    UiSystem* ui = g_game->engine->GetSystem<UiSystem>();
    GameObject* object = ui ? g_game->engine->Find(name_) : nullptr;
    const std::optional<Vec2> p = object ? ui->ScreenPointOf(*object) : std::nullopt;
    if (!p) return 0;
    const SDL_Rect viewport = g_game->window->Viewport();
    const IntSize drawable = g_game->window->DrawableSize();
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    const double kx = drawable.w > 0 ? cssW / drawable.w : 1, ky = drawable.h > 0 ? cssH / drawable.h : 1;
    out_[0] = (viewport.x + p->x) * kx;
    out_[1] = (viewport.y + p->y) * ky;
    return 1;
}

int main() {
    using namespace mirabelto;
    g_game = new WebGame();  // lives as long as the page
    const auto gameArgs = game::GameCommandLineOptions(g_game->gameOptions);
    std::string error;
    auto options = CommandLine::Parse(queryArguments(), &error, gameArgs);
    if (!options) {
        fail("bad address: " + error);
        return 0;
    }
    g_game->options = *options;
    if (!g_game->options.trace.empty() && !Trace::Open(g_game->options.trace)) {
        fail("cannot write the trace");
        return 0;
    }
    g_game->clock.SetSpeed(web_query_speed());
    WebSaves::Mount(DataFolder, {FilePreferenceStore::FileName, sdk::analytics::Analytics::FileName});
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
