// The game booted to Home (Common's input switch and the sound service are live) with a place to
// put the round's parts: the Common scene's UI canvas. Frames take any frame time.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/flow/AppScene.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/common/AppSceneCommon.h"
#include "game/services/AppResourceManager.h"
#include "support/GameHarness.h"

namespace mirabelto::test {

struct RoundParts : ::testing::Test {
    GameHarness game;

    void SetUp() override {
        game.Boot();
        ASSERT_TRUE(game.RunUntil([] {
            auto* scenes = game::AppSceneManager::Instance();
            return scenes && !scenes->Moving() && scenes->CurrentScene() &&
                   scenes->CurrentScene()->sceneType == game::AppScene::SceneType::Home;
        }));
        ASSERT_NE(canvas(), nullptr);
        game.ClearTrace();
    }

    GameObject* canvas() const {
        auto* common = game::AppSceneCommon::Instance();
        return common ? common->GetCanvas(game::AppScene::Layer::UI) : nullptr;
    }
    // A copy of "Prefab/" + path_ under the canvas; fails the test when it does not build.
    GameObject* Create(const std::string& path_) {
        GameObject* obj = game::AppResourceManager::CreatePrefab(path_, canvas());
        EXPECT_NE(obj, nullptr) << path_;
        return obj;
    }
    void Frame(float dt_) {
        game.engine.Frame(dt_);
        game.audio.Update(dt_);
    }
    std::vector<nlohmann::json> Events(const std::string& ev_) const { return game.TraceOf(ev_); }
    std::vector<std::string> Texts(const std::string& object_) const { return game.Texts(object_); }
    std::vector<std::string> Effects() const { return game.Effects(); }
};

}  // namespace mirabelto::test
