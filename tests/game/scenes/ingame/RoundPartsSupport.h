// The game booted to Home (Common's input switch and the sound service are live) with a place to
// put the round's parts: the Common scene's UI canvas. Frames take any frame time.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/app/AppScene.h"
#include "game/app/AppSceneManager.h"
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
    // Trace lines of one event kind, in order.
    std::vector<nlohmann::json> Events(const std::string& ev_) const {
        std::vector<nlohmann::json> out;
        for (auto& l : game.TraceLines())
            if (l.value("ev", "") == ev_) out.push_back(l);
        return out;
    }
    // The texts a label showed, in order, from its `text` events.
    std::vector<std::string> Texts(const std::string& object_) const {
        std::vector<std::string> out;
        for (auto& l : Events("text"))
            if (l.value("object", "") == object_) out.push_back(l.value("text", ""));
        return out;
    }
    // Names of the sound effects started, in order.
    std::vector<std::string> Effects() const {
        std::vector<std::string> out;
        for (auto& l : Events("sound"))
            if (l.value("kind", "") == "SE") out.push_back(l.value("name", ""));
        return out;
    }
};

}  // namespace mirabelto::test
