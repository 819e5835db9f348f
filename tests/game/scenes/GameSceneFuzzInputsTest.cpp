// The game-scene fuzzer's seeds and the crashes it found, loaded as a scene and as a template into
// the game wired as the program wires it: each builds and survives a few frames and teardown.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/scene/TemplateAsset.h"
#include "support/CaptureStderr.h"
#include "support/FuzzInputs.h"
#include "support/GameHarness.h"
#include "support/TempDir.h"

using namespace mirabelto;

TEST(GameSceneFuzzInputs, EveryInputBuildsInTheWiredGameAndRunsFrames) {
    const auto inputs = test::FuzzInputs("game_scene");
    ASSERT_FALSE(inputs.empty());
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        const std::string text = test::ReadBytes(input);
        test::TempDir dir;
        dir.Write("Scenes/Fuzz.json", text);
        dir.Write("Prefab/Fuzz.json", text);
        test::CaptureStderr err;
        test::GameHarness game({dir.str()});
        EXPECT_EQ(game.engine.scenes().LoadScene("Fuzz").name(), "Fuzz");
        if (const auto asset = game.engine.assets().Load<TemplateAsset>("Prefab/Fuzz")) asset->Instantiate();
        game.Frames(3);
    }
}
