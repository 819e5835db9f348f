#include <gtest/gtest.h>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/AssetStore.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/AppSceneManager.h"
#include "game/run/GameSetup.h"
#include "game/services/AppFirebaseManager.h"
#include "support/GameHarness.h"

using namespace mirabelto;

TEST(GameSetup, TheHarnessIsWiredLikeTheProgramAndBootsHome) {
    test::GameHarness h;
    // Every service the program sets, including the two the harness once lacked.
    EXPECT_EQ(h.engine.GetService<Screen>(), &h.screen);
    EXPECT_EQ(h.engine.GetService<RenderDevice>(), &h.renderer);
    EXPECT_EQ(h.engine.GetService<AudioDevice>(), &h.audio);
    EXPECT_EQ(h.engine.GetService<PreferenceStore>(), &h.prefs);
    EXPECT_EQ(h.engine.GetService<LinkOpener>(), &h.links);
    EXPECT_EQ(h.engine.GetService<Clipboard>(), &h.clipboard);
    EXPECT_EQ(h.engine.GetService<sdk::analytics::Analytics>(), &h.analytics);
    EXPECT_TRUE(h.analytics.Initialized());
    EXPECT_NE(h.engine.GetSystem<UiSystem>(), nullptr);
    EXPECT_NE(h.engine.GetSystem<AnimationSystem>(), nullptr);
    EXPECT_TRUE(h.engine.registry().Has("Image"));    // the engine's types
    EXPECT_TRUE(h.engine.registry().Has("AppBoot"));  // the game's

    h.Boot();
    ASSERT_TRUE(h.RunUntil([] {
        auto* m = game::AppSceneManager::Instance();
        return m && !m->Moving() && m->CurrentScene() &&
               m->CurrentScene()->sceneType == game::AppScene::SceneType::Home;
    }));
}

// A window's host runs boot's frames unpaced until this turns true, so it must stay false for as
// long as boot lasts (Boot current, or the move away from it running) and turn true on the very
// frame the first screen stands.
TEST(GameSetup, BootFinishesOnTheFrameTheFirstScreenStands) {
    test::GameHarness h;
    EXPECT_FALSE(game::BootFinished());  // nothing loaded yet
    h.Boot();
    int booting = 0;
    ASSERT_TRUE(h.RunUntil([&] {
        if (game::BootFinished()) return true;
        ++booting;
        return false;
    }));
    EXPECT_GT(booting, 0);  // boot takes frames of its own: true at once would skip nothing
    const auto* m = game::AppSceneManager::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->Moving());
    EXPECT_EQ(m->CurrentScene()->sceneType, game::AppScene::SceneType::Home);
    h.Frames(5);
    EXPECT_TRUE(game::BootFinished());  // and stays so while Home stands
}
