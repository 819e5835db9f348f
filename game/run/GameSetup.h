// What makes the engine into this game: register the game's component types and hand over the
// run's options. The engine then loads "Boot", whose AppBoot starts everything.
//
// WireGame is the one boot wiring: the program, the test harness and the benchmarks all call it,
// each with its own devices, so what the engine is given cannot drift apart between them.
#pragma once

#include <string>
#include <vector>

namespace mirabelto {
class AudioDevice;
class Clipboard;
class ComponentRegistry;
class Engine;
class LinkOpener;
class PreferenceStore;
class RenderDevice;
struct Screen;
}  // namespace mirabelto

namespace mirabelto::sdk::analytics {
class Analytics;
}

namespace mirabelto::game {

struct GameOptions {
    std::string autoplay;    // "", "right", "wrong" or "mixed"
    std::string untilScene;  // "" or NAME[+SECONDS]: end the run once that scene has stood so long
    std::string language;    // "" or a catalogue code (--lang): the language of this run, over any other
    bool adsFill = true;
    bool headless = false;
};

// The devices and services of one run. They differ per caller (a window or a surface, OpenAL or
// silence, files or memory), are borrowed, and must outlive the engine: components hand their
// voices and saves back to them while it tears down. A null one is simply absent.
struct GameDevices {
    Screen* screen = nullptr;
    RenderDevice* renderer = nullptr;
    AudioDevice* audio = nullptr;
    PreferenceStore* prefs = nullptr;
    LinkOpener* links = nullptr;
    Clipboard* clipboard = nullptr;
    sdk::analytics::Analytics* analytics = nullptr;
};

// Content roots (searched in order), every device as the engine's service, the engine's component
// types and systems (UI, animation), then the game's own (SetUpGame). Call once on a fresh engine.
void WireGame(Engine& engine_, const std::vector<std::string>& contentRoots_, const GameDevices& devices_,
              const GameOptions& options_);

void RegisterGameComponents(ComponentRegistry& registry_);
// Hands the scene manager the controller of each scene type.
void RegisterSceneControllers();
// The game's component types and scene controllers, and the autoplayer and the stop at a scene when the
// options ask for them (after the UI).
void SetUpGame(Engine& engine_, const GameOptions& options_);
const GameOptions& CurrentGameOptions();
// True once boot has handed over to the first screen: a scene other than Boot is current and
// its move is over. A window's host runs the frames before that at once, since nobody sees them.
bool BootFinished();

}  // namespace mirabelto::game
