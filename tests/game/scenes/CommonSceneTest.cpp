#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/scene/TemplateAsset.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "game/app/SceneObjectExtensions.h"
#include "game/flow/AppFadeManager.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/common/AppSceneCommon.h"
#include "game/scenes/common/CommonLoadFailed.h"
#include "game/scenes/common/CommonLoading.h"
#include "game/scenes/common/CommonMain.h"
#include "game/services/AnimatorHelper.h"
#include "support/GameHarness.h"

using namespace mirabelto;
using namespace mirabelto::game;

namespace {
struct CommonScene : ::testing::Test {
    test::GameHarness game;
    AppSceneCommon* common = nullptr;
    void SetUp() override {
        game.Boot();
        ASSERT_TRUE(game.RunUntil([] {
            return AppSceneManager::Instance() && !AppSceneManager::Instance()->Moving() &&
                   AppSceneManager::Instance()->CurrentScene()->sceneType == AppScene::SceneType::Home;
        }));
        common = AppSceneCommon::Instance();
        ASSERT_NE(common, nullptr);
    }
    GameObject* eventSystem() const {
        return SceneObjectExtensions::GetChildObject(common->getRootObj("EventSystem"), "EventSystem", true);
    }
    GameObject* systemCanvas() const { return common->GetCanvas(AppScene::Layer::System); }
    AppFadeManager* fades() const { return game.engine.Find("Statics")->GetComponent<AppFadeManager>(); }
};
}  // namespace

TEST_F(CommonScene, TheLatestInputSwitchDecidesWithoutCounting) {
    common->CollisionAll(false);
    common->CollisionAll(false);
    common->CollisionAll(true);
    EXPECT_TRUE(eventSystem()->activeSelf());
    common->CollisionAll(false);
    EXPECT_FALSE(eventSystem()->activeSelf());
    common->CollisionAll(true);
}

TEST_F(CommonScene, LayersAreBuiltAndTheBackgroundShowsOnceHomeSetsIt) {
    ASSERT_NE(common->Main(), nullptr);
    ASSERT_NE(common->Loading(), nullptr);
    EXPECT_FALSE(common->Loading()->gameObject().activeSelf());  // hidden after SetUp
    EXPECT_NE(SceneObjectExtensions::GetChildObject(systemCanvas(), "CommonCover", false), nullptr);
    Image* img = common->Main()->Img();
    ASSERT_NE(img, nullptr);
    // Home's load set the device wall; SetUp alone leaves the image disabled.
    EXPECT_TRUE(img->enabled());
    EXPECT_NE(img->sprite(), nullptr);
    common->Main()->SetUp();
    EXPECT_FALSE(img->enabled());
}

TEST_F(CommonScene, LoadingIndicatorRestartsOnPlayAndStopHidesItOnce) {
    CommonLoading* loading = common->Loading();
    loading->Play();
    EXPECT_TRUE(loading->gameObject().activeSelf());
    game.Frames(20);
    AnimatorHelper* helper = AnimatorHelper::Get(&loading->gameObject());
    const float later = helper->normalizedTime();
    EXPECT_GT(later, 0.2f);
    loading->Play();  // restarts the loop from its start
    game.Frames(1);
    EXPECT_LT(helper->normalizedTime(), later);
    loading->Stop();
    EXPECT_FALSE(loading->gameObject().activeSelf());
    loading->Stop();  // already hidden: nothing happens
    EXPECT_FALSE(loading->gameObject().activeSelf());
}

TEST_F(CommonScene, LoadFailedNoticeRunsItsCallbackOncePerSetting) {
    auto t = TemplateAsset::FromJson(
        nlohmann::json::parse(R"({"name":"Failed","rect":{"anchorMin":[0,0],"anchorMax":[1,1],"size":[0,0]},
        "components":[{"type":"CommonLoadFailed","m_img":"FailedImg"}],
        "children":[{"name":"FailedImg","rect":{"anchorMin":[0,0],"anchorMax":[1,1],"size":[0,0]},"components":[{"type":"Image"}]}]})"),
        "Prefab/Test/Failed");
    GameObject* notice = t->Instantiate();
    SceneObjectExtensions::SetParent(notice, systemCanvas());
    CommonLoadFailed* failed = notice->GetComponent<CommonLoadFailed>();
    failed->SetUp();
    EXPECT_FALSE(notice->activeSelf());
    int touches = 0;
    failed->OnTouch = [&] { ++touches; };
    failed->Play();
    UiSystem* ui = game.engine.GetSystem<UiSystem>();
    EXPECT_TRUE(ui->PressObject("FailedImg"));
    game.Frames(1);
    EXPECT_EQ(touches, 1);
    EXPECT_FALSE(notice->activeSelf());
    failed->Play();  // shown again without a new callback: a tap runs nothing
    ui->PressObject("FailedImg");
    game.Frames(1);
    EXPECT_EQ(touches, 1);
    EXPECT_FALSE(notice->activeSelf());
}

TEST_F(CommonScene, FadeOfTheSameKindIsReusedAndAnotherKindReplacesIt) {
    AppFadeManager* f = fades();
    f->Disable();  // before any Call: nothing to hide, nothing happens
    EXPECT_EQ(f->FadeObject(), nullptr);
    Ref<GameObject> on(f->Call(AppFadeManager::FadeType::On).FadeObject());
    ASSERT_TRUE(on);
    EXPECT_EQ(on->name(), "FadeOn");
    EXPECT_EQ(on->parent(), systemCanvas());
    f->Disable();
    EXPECT_FALSE(on->activeSelf());
    f->Call(AppFadeManager::FadeType::On);
    EXPECT_EQ(f->FadeObject(), on.Get());
    EXPECT_TRUE(on->activeSelf());
    f->Call(AppFadeManager::FadeType::Ring);
    EXPECT_FALSE(on);
    ASSERT_NE(f->FadeObject(), nullptr);
    EXPECT_EQ(f->FadeObject()->name(), "FadeRing");
}

TEST_F(CommonScene, FadeOutCoversAndInHidesTheObjectBeforeItsCallback) {
    AppFadeManager* f = fades();
    f->Call(AppFadeManager::FadeType::Default).Out(nullptr);  // no callback: plays, calls nothing
    game.Frames(30);
    Ref<GameObject> obj(f->FadeObject());
    ASSERT_TRUE(obj);
    EXPECT_TRUE(obj->activeSelf());  // it covers the screen until In or Disable
    bool finished = false, hiddenAtFinish = false;
    f->Call(AppFadeManager::FadeType::Default).In([&] {
        finished = true;
        hiddenAtFinish = !obj->activeSelf();
    });
    ASSERT_TRUE(game.RunUntil([&] { return finished; }, 120));
    EXPECT_TRUE(hiddenAtFinish);
}
