// Scene and template JSON: any document loads as a scene and as a template through the asset store
// (our test templates and sprites beside it, so copies and sprites resolve), and the result
// survives a frame and teardown. A malformed node is logged and skipped, never a crash.
#include "FuzzSupport.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/AssetStore.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/SceneFiles.h"
#include "engine/scene/TemplateAsset.h"
#include "engine/ui/UiSystem.h"

using namespace mirabelto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data_, std::size_t size_) {
    const auto& scratch = fuzz::Scratch::Get();
    scratch.Write("content/Scenes/Fuzz.json", fuzz::Text(data_, size_));
    scratch.Write("content/Prefab/Fuzz.json", fuzz::Text(data_, size_));
    Engine engine;
    RegisterEngineComponents(engine.registry());
    InstallUi(engine);
    InstallAnimation(engine);
    InstallPhysics(engine);
    engine.assets().SetRoots(
        {(scratch.Path() / "content").string(), std::string(MIRABELTO_FUZZ_FIXTURES) + "/assets"});
    UseSceneFiles(engine);
    engine.scenes().LoadScene("Fuzz");
    if (const auto asset = engine.assets().Load<TemplateAsset>("Prefab/Fuzz")) {
        if (GameObject* copy = asset->Instantiate()) MIRABELTO_FUZZ_CHECK(copy->name() == asset->name());
    }
    engine.Frame(Engine::FIXED_STEP);
    engine.Frame(Engine::FIXED_STEP);
    return 0;
}
