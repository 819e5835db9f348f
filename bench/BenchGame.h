// The game as a headless run wires it, for the benchmarks: silent audio (or the device given),
// saves in memory, links only noted, analytics in a temporary folder, and a fresh engine wired
// through game::WireGame.
// Give a render device to draw (the software renderer of a headless window); the null device
// draws nothing. The engine goes before the devices it uses: it is the last member.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/SilentAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/ReferenceSize.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/Screen.h"
#include "game/flow/AppSceneManager.h"
#include "game/run/GameSetup.h"
#include "mirabelto/BuildTree.h"
#include "platform/sdl/HeadlessLinkOpener.h"
#include "sdk/analytics/Analytics.h"

namespace mirabelto::bench {

class BenchGame {
  public:
    using SceneType = game::AppScene::SceneType;

    explicit BenchGame(game::GameOptions options_ = {}, RenderDevice* renderer_ = nullptr,
                       IntSize screen_ = REFERENCE_SIZE, AudioDevice* audio_ = nullptr)
        : m_audio(audio_ ? audio_ : &audio) {
        m_folder = (std::filesystem::temp_directory_path() / "mirabelto-bench-XXXXXX").string();
        if (::mkdtemp(m_folder.data()))
            analytics.Initialize(m_folder);
        else
            m_folder.clear();
        screen.size = screen_;
        engine = std::make_unique<Engine>();
        game::GameDevices devices;
        devices.screen = &screen;
        devices.renderer = renderer_ ? renderer_ : &m_nullRenderer;
        devices.audio = m_audio;
        devices.prefs = &prefs;
        devices.links = &links;
        devices.analytics = &analytics;
        game::WireGame(*engine, {build::GeneratedContentDir, build::SourceContentDir}, devices, options_);
        // The program's loop draws by itself; a benchmark that draws says so.
        engine->SetDrawEveryFrame(false);
    }
    ~BenchGame() {
        engine.reset();
        analytics.Shutdown();
        std::error_code ec;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ec);
    }
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    void Frame() {
        engine->Frame(1 / 60.f);
        m_audio->Update(1 / 60.0);
    }
    // True once the scene manager has finished moving into a scene of that type.
    static bool At(SceneType type_) {
        auto* m = game::AppSceneManager::Instance();
        return m && !m->Moving() && m->CurrentScene()->sceneType == type_;
    }
    // Steps frames until At(type_); false after maxFrames_.
    bool RunUntil(SceneType type_, int maxFrames_ = 600) {
        for (int i = 0; i < maxFrames_ && !At(type_); ++i) Frame();
        return At(type_);
    }
    // Loads "Boot" as the program does and runs to Home's start.
    bool BootToHome() {
        engine->scenes().LoadScene("Boot");
        return RunUntil(SceneType::Home);
    }

    SilentAudioDevice audio;
    MemoryPreferenceStore prefs;
    HeadlessLinkOpener links;
    sdk::analytics::Analytics analytics;
    Screen screen;

  private:
    AudioDevice* m_audio;
    NullRenderDevice m_nullRenderer;
    std::string m_folder;

  public:
    std::unique_ptr<Engine> engine;
};

}  // namespace mirabelto::bench
