// The scene fuzzer's seeds and the crashes it found, as a scene and as a template through the asset
// store: each builds (malformed nodes logged and skipped) and survives a frame and teardown.
#include <gtest/gtest.h>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/AssetStore.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/SceneFiles.h"
#include "engine/scene/TemplateAsset.h"
#include "engine/ui/UiSystem.h"
#include "support/CaptureStderr.h"
#include "support/FuzzInputs.h"
#include "support/TempDir.h"

namespace mirabelto {
namespace {

TEST(SceneFuzzInputs, EveryInputBuildsAsASceneAndATemplateAndRunsAFrame) {
    const auto inputs = test::FuzzInputs("scene");
    ASSERT_FALSE(inputs.empty());
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        const std::string text = test::ReadBytes(input);
        test::TempDir dir;
        dir.Write("Scenes/Fuzz.json", text);
        dir.Write("Prefab/Fuzz.json", text);
        test::CaptureStderr err;
        Engine engine;
        RegisterEngineComponents(engine.registry());
        InstallUi(engine);
        InstallAnimation(engine);
        InstallPhysics(engine);
        engine.assets().SetRoots({dir.str(), MIRABELTO_TEST_FIXTURES "/assets"});
        UseSceneFiles(engine);
        Scene& scene = engine.scenes().LoadScene("Fuzz");
        EXPECT_EQ(scene.name(), "Fuzz");
        if (const auto asset = engine.assets().Load<TemplateAsset>("Prefab/Fuzz")) {
            if (GameObject* copy = asset->Instantiate()) {
                EXPECT_EQ(copy->name(), asset->name());
            }
        }
        engine.Frame(Engine::FIXED_STEP);
        engine.Frame(Engine::FIXED_STEP);
    }
}

}  // namespace
}  // namespace mirabelto
