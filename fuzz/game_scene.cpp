// The game's own scene and template JSON: any document loads as a scene and a template into an
// engine wired as the program wires it (the game's components, silent audio, prefs in memory, no
// analytics), with the game's content beside it, and survives a few frames and teardown.
#include "FuzzSupport.h"
#include "engine/audio/SilentAudioDevice.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Engine.h"
#include "engine/core/ReferenceSize.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Window.h"
#include "engine/scene/TemplateAsset.h"
#include "engine/ui/Screen.h"
#include "game/run/GameSetup.h"
#include "mirabelto/BuildTree.h"

using namespace mirabelto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data_, std::size_t size_) {
    const auto& scratch = fuzz::Scratch::Get();
    scratch.Write("game/Scenes/Fuzz.json", fuzz::Text(data_, size_));
    scratch.Write("game/Prefab/Fuzz.json", fuzz::Text(data_, size_));
    // Devices outlive the engine, as in the program.
    SilentAudioDevice audio;
    MemoryPreferenceStore prefs;
    NullRenderDevice renderer;
    Screen screen;
    screen.size = REFERENCE_SIZE;
    Engine engine;
    game::GameDevices devices;
    devices.screen = &screen;
    devices.renderer = &renderer;
    devices.audio = &audio;
    devices.prefs = &prefs;
    // The generated art is there once the fuzz build's content target has run (scripts/fuzz runs it).
    game::WireGame(engine,
                   {(scratch.Path() / "game").string(), build::GeneratedContentDir, build::SourceContentDir},
                   devices, {});
    engine.scenes().LoadScene("Fuzz");
    if (const auto asset = engine.assets().Load<TemplateAsset>("Prefab/Fuzz")) asset->Instantiate();
    for (int i = 0; i < 3; ++i) {
        engine.Frame(1.0f / 60.0f);
        audio.Update(1.0 / 60.0);
    }
    return 0;
}
