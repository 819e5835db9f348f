// Boots the game headless inside a test, wired as the program wires it (game::WireGame): a fresh
// engine over the real content (or a fixture root put in front of it), silent audio, prefs in
// memory, links and clipboard texts noted instead of sent out, analytics written into a temporary folder, the
// trace captured, frames of 1/60 s, the texts in Japanese.
#pragma once

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationSystem.h"
#include "engine/audio/SilentAudioDevice.h"
#include "engine/core/AssetStore.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/ReferenceSize.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Trace.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Window.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/AppSceneManager.h"
#include "game/run/GameSetup.h"
#include "mirabelto/BuildTree.h"
#include "sdk/analytics/Analytics.h"
#include "support/TempDir.h"

namespace mirabelto::test {

class GameHarness {
  public:
    explicit GameHarness(std::vector<std::string> extraRoots_ = {}, IntSize screen_ = REFERENCE_SIZE) {
        Trace::OpenStream(&m_trace);
        std::vector<std::string> roots = std::move(extraRoots_);
        roots.push_back(build::GeneratedContentDir);
        roots.push_back(build::SourceContentDir);
        screen.size = screen_;
        analytics.Initialize(dataDir.Path());
        game::GameDevices devices;
        devices.screen = &screen;
        devices.renderer = &renderer;
        devices.audio = &audio;
        devices.prefs = &prefs;
        devices.links = &links;
        devices.clipboard = &clipboard;
        devices.analytics = &analytics;
        // The texts the tests read are the Japanese ones, whatever the machine's locale.
        game::GameOptions options;
        options.language = "ja";
        game::WireGame(engine, roots, devices, options);
    }
    ~GameHarness() { Trace::Close(); }

    // Loads "Boot" as the program does.
    void Boot() { engine.scenes().LoadScene("Boot"); }
    void Frames(int n_) {
        for (int i = 0; i < n_; ++i) Frame();
    }
    void Frame() {
        engine.Frame(1.0f / 60.0f);
        audio.Update(1.0 / 60.0);
    }
    // True once the scene manager has finished moving into a scene of that type.
    static bool SettledIn(game::AppScene::SceneType type_) {
        const game::AppSceneManager* m = game::AppSceneManager::Instance();
        return m && !m->Moving() && m->CurrentScene() && m->CurrentScene()->sceneType == type_;
    }
    // Steps frames until pred_ holds (checked after each frame); false after maxFrames_.
    bool RunUntil(const std::function<bool()>& pred_, int maxFrames_ = 600) {
        for (int i = 0; i < maxFrames_; ++i) {
            if (pred_()) return true;
            Frame();
        }
        return pred_();
    }

    // The trace lines so far, parsed.
    std::vector<nlohmann::json> TraceLines() const {
        std::vector<nlohmann::json> out;
        std::istringstream in(m_trace.str());
        std::string line;
        while (std::getline(in, line))
            if (!line.empty()) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    // "ev:name" (or "ev:enabled" for input) for the events of the given kinds, in order.
    std::vector<std::string> Events(const std::vector<std::string>& kinds_) const {
        std::vector<std::string> out;
        for (const auto& l : TraceLines()) {
            const std::string ev = l.value("ev", "");
            for (const auto& k : kinds_)
                if (ev == k) {
                    if (l.contains("name"))
                        out.push_back(ev + ":" + l["name"].get<std::string>());
                    else if (l.contains("enabled"))
                        out.push_back(ev + ":" + (l["enabled"].get<bool>() ? "on" : "off"));
                    else
                        out.push_back(ev);
                }
        }
        return out;
    }
    // The trace lines of one event kind, in order.
    std::vector<nlohmann::json> TraceOf(const std::string& ev_) const {
        std::vector<nlohmann::json> out;
        for (auto& l : TraceLines())
            if (l.value("ev", "") == ev_) out.push_back(l);
        return out;
    }
    // How many lines of that kind have `key_` equal to `value_`.
    int Count(const std::string& ev_, const std::string& key_, const std::string& value_) const {
        int n = 0;
        for (const auto& l : TraceOf(ev_)) n += l.value(key_, "") == value_;
        return n;
    }
    // The texts a label showed, in order, from its `text` events.
    std::vector<std::string> Texts(const std::string& object_) const {
        std::vector<std::string> out;
        for (auto& l : TraceOf("text"))
            if (l.value("object", "") == object_) out.push_back(l.value("text", ""));
        return out;
    }
    // Names of the sound effects started, in order.
    std::vector<std::string> Effects() const {
        std::vector<std::string> out;
        for (auto& l : TraceOf("sound"))
            if (l.value("kind", "") == "SE") out.push_back(l.value("name", ""));
        return out;
    }
    // The operations an ad unit went through, in order.
    std::vector<std::string> AdOps(const std::string& unit_) const {
        std::vector<std::string> out;
        for (const auto& l : TraceOf("ad"))
            if (l.value("unit", "") == unit_) out.push_back(l.value("op", ""));
        return out;
    }
    // "kind:name" of sounds, "ad:op" of one ad unit and "input:on|off", in trace order: the flow of
    // a screen's button handlers.
    std::vector<std::string> Flow(const std::string& adUnit_) const {
        std::vector<std::string> out;
        for (const auto& l : TraceLines()) {
            const std::string ev = l.value("ev", "");
            if (ev == "sound")
                out.push_back(l.value("kind", "") + ":" + l.value("name", ""));
            else if (ev == "ad" && l.value("unit", "") == adUnit_)
                out.push_back("ad:" + l.value("op", ""));
            else if (ev == "input")
                out.push_back(l.value("enabled", false) ? "input:on" : "input:off");
        }
        return out;
    }
    void ClearTrace() { m_trace.str(""); }

    // Opens nothing; keeps what it was asked to open.
    class NotedLinks final : public LinkOpener {
      public:
        bool Open(const std::string& url_) override {
            opened.push_back(url_);
            return true;
        }
        std::vector<std::string> opened;
    };
    // Keeps every text put on it, oldest first.
    class NotedClipboard final : public Clipboard {
      public:
        bool SetText(const std::string& text_) override {
            texts.push_back(text_);
            return true;
        }
        std::vector<std::string> texts;
    };

    std::ostringstream m_trace;
    TempDir dataDir;  // analytics.jsonl
    sdk::analytics::Analytics analytics;
    NotedLinks links;
    NotedClipboard clipboard;
    SilentAudioDevice audio;
    MemoryPreferenceStore prefs;
    NullRenderDevice renderer;
    Screen screen;
    Engine engine;
};

}  // namespace mirabelto::test
