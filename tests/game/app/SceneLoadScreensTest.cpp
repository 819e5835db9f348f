// What a move does to the screens around the new scene's loading: its background canvas stays
// hidden until the scene has built its screens (and the old one's from the moment it starts
// leaving), its canvases are fitted to a tall screen, and a fade object left showing from earlier
// is hidden before the new scene starts.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasScaler.h"
#include "game/app/SceneObjectExtensions.h"
#include "game/flow/AppFadeManager.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/common/AppSceneCommon.h"
#include "game/scenes/result/AppSceneResult.h"
#include "support/GameHarness.h"

using namespace mirabelto;
using namespace mirabelto::game;
using ST = AppScene::SceneType;

namespace {

// The named object anywhere in a loaded scene, hidden or not; nullptr when the scene is not loaded.
GameObject* findInScene(test::GameHarness& game_, const std::string& scene_, const std::string& name_) {
    Scene* scene = game_.engine.scenes().GetSceneByName(scene_);
    if (!scene) return nullptr;
    for (GameObject* top : scene->GetRootGameObjects())
        if (GameObject* hit = SceneObjectExtensions::GetChildObject(top, name_, true)) return hit;
    return nullptr;
}

bool settledOn(ST type_) {
    AppSceneManager* m = AppSceneManager::Instance();
    return m && !m->Moving() && AppSceneCommon::Instance() && m->CurrentScene()->sceneType == type_;
}

bool traced(const test::GameHarness& game_, const std::string& event_) {
    const auto events = game_.Events({"scene.ready", "scene.leave"});
    return std::find(events.begin(), events.end(), event_) != events.end();
}

}  // namespace

// The new scene's background would otherwise show half-built screens over the old scene for the
// frames its loading takes; the old one's would show through while it is taken down.
TEST(SceneLoadScreens, BackgroundCanvasesAreHiddenWhileAMoveBuildsAndTakesDownScreens) {
    test::GameHarness game;
    game.Boot();
    ASSERT_TRUE(game.RunUntil([] { return settledOn(ST::Home); }));
    GameObject* homeBg = findInScene(game, "Home", "BGCanvas");
    ASSERT_NE(homeBg, nullptr);
    EXPECT_TRUE(homeBg->activeInHierarchy()) << "Home's background shows once Home has started";

    game.ClearTrace();
    AppSceneManager::Instance()->Next(ST::Result, nullptr);
    int newHidden = 0, oldHidden = 0;
    for (int frame = 0; frame < 600 && !settledOn(ST::Result); ++frame) {
        game.Frame();
        if (GameObject* bg = findInScene(game, "Result", "BGCanvas"); bg && AppSceneResult::Instance()) {
            if (!traced(game, "scene.ready:Result")) {
                EXPECT_FALSE(bg->activeInHierarchy())
                    << "Result's background shows before it is built, frame " << frame;
                ++newHidden;
            }
        }
        if (GameObject* bg = findInScene(game, "Home", "BGCanvas"); bg && traced(game, "scene.leave:Home")) {
            EXPECT_FALSE(bg->activeInHierarchy())
                << "Home's background shows while it leaves, frame " << frame;
            ++oldHidden;
        }
    }
    ASSERT_TRUE(settledOn(ST::Result));
    EXPECT_GT(newHidden, 0) << "no frame between Result's creation and its screens being built";
    EXPECT_GT(oldHidden, 0) << "no frame between Home starting to leave and its scene going";
    GameObject* resultBg = findInScene(game, "Result", "BGCanvas");
    ASSERT_NE(resultBg, nullptr);
    EXPECT_TRUE(resultBg->activeInHierarchy()) << "Result's background shows once it has started";
}

// On a screen taller than the reference (1080 × 2160: a 640 × 1280 canvas) the scene being loaded
// gets width-matching canvases before it builds its screens, and its "Top" and "Bottom" groups
// are moved out to the edges once it has built them. The groups and an authored height match are
// planted into the new scene the frame its controller appears, before either step can run.
TEST(SceneLoadScreens, ATallScreenFitsTheLoadedScenesCanvasesAndMovesItsEdgeGroups) {
    test::GameHarness game({}, {1080, 2160});
    game.Boot();
    ASSERT_TRUE(game.RunUntil([] { return settledOn(ST::Home); }));

    AppSceneManager::Instance()->Next(ST::Result, nullptr);
    GameObject* top = nullptr;
    GameObject* bottom = nullptr;
    std::vector<CanvasScaler*> scalers;
    for (int frame = 0; frame < 600 && !top; ++frame) {
        game.Frame();
        if (!AppSceneResult::Instance()) continue;
        GameObject* main = findInScene(game, "Result", "MainCanvas");
        ASSERT_NE(main, nullptr);
        for (const char* canvas : {"BGCanvas", "MainCanvas", "UICanvas", "SystemCanvas"}) {
            GameObject* c = findInScene(game, "Result", canvas);
            ASSERT_NE(c, nullptr) << canvas;
            if (auto* s = c->GetComponent<CanvasScaler>()) {
                s->SetMatchWidthOrHeight(1);
                scalers.push_back(s);
            }
        }
        Scene* scene = game.engine.scenes().GetSceneByName("Result");
        top = game.engine.CreateObject("Top", scene, true);
        top->SetParent(main, false);
        top->rectTransform()->SetAnchoredPosition({5, 500});
        bottom = game.engine.CreateObject("Bottom", scene, true);
        bottom->SetParent(main, false);
        bottom->rectTransform()->SetAnchoredPosition({-5, -500});
    }
    ASSERT_NE(top, nullptr) << "the Result controller never appeared";
    ASSERT_FALSE(scalers.empty());
    ASSERT_TRUE(game.RunUntil([] { return settledOn(ST::Result); }));
    for (CanvasScaler* s : scalers) EXPECT_FLOAT_EQ(s->matchWidthOrHeight(), 0);
    EXPECT_FLOAT_EQ(top->rectTransform()->anchoredPosition().y, 500 + 72);
    EXPECT_FLOAT_EQ(bottom->rectTransform()->anchoredPosition().y, -500 - 72);
    EXPECT_FLOAT_EQ(top->rectTransform()->anchoredPosition().x, 5);
}

// No move of the scene table names a fade, so entering a scene only hides whatever fade object an
// earlier cover left showing; otherwise it would cover the new scene for good.
TEST(SceneLoadScreens, EnteringASceneHidesAFadeLeftShowing) {
    test::GameHarness game;
    game.Boot();
    ASSERT_TRUE(game.RunUntil([] { return settledOn(ST::Home); }));
    GameObject* statics = game.engine.Find("Statics");
    ASSERT_NE(statics, nullptr);
    auto* fades = statics->GetComponent<AppFadeManager>();
    ASSERT_NE(fades, nullptr);
    fades->Call(AppFadeManager::FadeType::On);
    GameObject* fade = fades->FadeObject();
    ASSERT_NE(fade, nullptr);
    ASSERT_TRUE(fade->activeSelf());

    AppSceneManager::Instance()->Next(ST::Result, nullptr);
    ASSERT_TRUE(game.RunUntil([] { return settledOn(ST::Result); }));
    ASSERT_EQ(fades->FadeObject(), fade) << "the same fade object, kept for reuse";
    EXPECT_FALSE(fade->activeSelf());
}
