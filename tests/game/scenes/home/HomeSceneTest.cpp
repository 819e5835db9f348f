/*
 * Boots the wired game to Home and checks what the title screen does there: its start button, its
 * two swaying figures and its return from another scene. Every test gets its own boot from the
 * fixture and begins on a settled Home. Tests clear the trace just before the action they look at,
 * then compare the ordered list of sound, ad and input entries it left. Scene changes and banners
 * need frames to finish, so those checks first run frames until the wanted state is reached.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/AdUnitIds.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/common/AppSceneCommon.h"
#include "game/scenes/common/CommonMain.h"
#include "game/scenes/home/AppSceneHome.h"
#include "game/scenes/home/HomeMain.h"
#include "game/scenes/ingameprev/AppSceneInGamePrev.h"
#include "game/services/AnimatorHelper.h"
#include "game/services/AppSoundManager.h"
#include "sdk/ads/MobileAds.h"
#include "support/GameHarness.h"

using namespace mirabelto;
using namespace mirabelto::game;
namespace ads = mirabelto::sdk::ads;
using ST = AppScene::SceneType;

namespace {

// The game booted and settled on Home, with the trace of the boot kept.
struct HomeScene : ::testing::Test {
    test::GameHarness game;

    AppSceneManager* manager() { return AppSceneManager::Instance(); }
    bool settledOn(ST type_) { return test::GameHarness::SettledIn(type_); }
    void SetUp() override {
        game.Boot();
        // A fatal failure here keeps the test body from running, so the bodies may use Home's
        // objects without checking again that the scene was reached.
        ASSERT_TRUE(game.RunUntil([&] { return settledOn(ST::Home); }));
    }
    bool press(const std::string& name_) { return InstallUi(game.engine).PressObject(name_); }
    std::vector<std::string> flow() const { return game.Flow(AdUnitIds::Banner); }
};

}  // namespace

TEST_F(HomeScene, StartClickPlaysTheClickReleasesTheBannerAndAsksForThePreGameSceneAtEasy) {
    // The banner may show some frames after Home has settled. Waiting for it matters: if none had
    // been shown, finding the list empty after the click would prove nothing.
    ASSERT_TRUE(game.RunUntil([] { return !ads::MobileAds::ShownBanners().empty(); }, 60));
    ASSERT_EQ(ads::MobileAds::ShownBanners().size(), 1u);
    EXPECT_EQ(ads::MobileAds::ShownBanners()[0].position, ads::AdPosition::Bottom);
    EXPECT_EQ(ads::MobileAds::ShownBanners()[0].frame.y, 0.0f);
    game.ClearTrace();

    ASSERT_TRUE(press("BtnStart"));
    // Compared before the test runs another frame, so all three entries come from the press
    // itself. The order counts too: the banner is released before the move turns input off.
    EXPECT_EQ(flow(), (std::vector<std::string>{"SE:SE_Click01", "ad:release", "input:off"}));
    EXPECT_TRUE(manager()->Moving());
    EXPECT_TRUE(ads::MobileAds::ShownBanners().empty());
    // Input is off from the move request on: a second click right away reaches nothing.
    EXPECT_FALSE(press("BtnStart"));

    ASSERT_TRUE(game.RunUntil([&] { return settledOn(ST::InGamePrev); }));
    const auto* entry = manager()->Entry(ST::InGamePrev);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->args, nullptr);
    EXPECT_EQ(entry->args->Count(), 1u);
    // Starts at 0, so the 1 expected below can only come from the stored argument.
    AppGame::Level level{};
    ASSERT_TRUE(entry->args->TryGet(SceneArgs::LEVEL, level));
    EXPECT_EQ(int(level), 1);
    ASSERT_NE(AppSceneInGamePrev::Instance(), nullptr);
    EXPECT_EQ(AppSceneInGamePrev::Instance()->Level(), AppGame::Level::Easy);
    // The trace was last cleared before the first press, so this count covers both presses and the
    // whole move: the second one added no sound.
    int clicks = 0;
    for (const auto& f : flow()) clicks += f == "SE:SE_Click01";
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(game.Events({"scene.start"}), (std::vector<std::string>{"scene.start:InGamePrev"}));
}

TEST_F(HomeScene, TheTwoFiguresLoopTheirOwnStatesOnceStarted) {
    HomeMain* home = AppSceneHome::Instance()->Main();
    ASSERT_NE(home, nullptr);
    struct Part {
        Animator* anim;
        const char* state;
    };
    for (const Part& part : {Part{home->AnimUp(), "Loop"}, Part{home->AnimDown(), "LoopReverse"}}) {
        SCOPED_TRACE(part.state);
        ASSERT_NE(part.anim, nullptr);
        ASSERT_TRUE(part.anim->HasState(part.state));
    }
    // Past the clips' length (1.6 s) the loops carry on and keep moving the figures (their "Img";
    // the ground shadow beside it holds still).
    auto figure = [](Animator* anim_) -> Transform& {
        for (const auto& child : anim_->gameObject().children())
            if (child->name() == "Img") return child->transform();
        // ASSERT_NE and its kind return nothing and cannot be used in a lambda that returns a
        // reference. The failure is recorded here instead, and the animator's own transform is
        // returned so that the sampling can go on.
        ADD_FAILURE() << "no Img under " << anim_->gameObject().name();
        return anim_->gameObject().transform();
    };
    // Entry i holds the angle after frame i + 1. At sixty frames a second the 1.6 s clip is over
    // after 96 frames, so entries 110 and 140 both lie past its first pass.
    std::vector<float> upAngles, downAngles, shadowAngles;
    for (int i = 0; i < 150; ++i) {
        game.Frame();
        upAngles.push_back(figure(home->AnimUp()).localRotation());
        downAngles.push_back(figure(home->AnimDown()).localRotation());
        for (Animator* anim : {home->AnimUp(), home->AnimDown()})
            for (const auto& child : anim->gameObject().children())
                if (child->name() == "Shadow") shadowAngles.push_back(child->transform().localRotation());
    }
    // One shadow under each of two figures over 150 frames makes 300. Without this count a missing
    // or renamed shadow would leave the loop below with nothing to check, and it would pass.
    ASSERT_EQ(shadowAngles.size(), 300u);
    for (float a : shadowAngles) EXPECT_EQ(a, 0.0f) << "a ground shadow does not sway";
    EXPECT_EQ(home->AnimUp()->shownState(), "Loop");
    EXPECT_EQ(home->AnimDown()->shownState(), "LoopReverse");
    EXPECT_NE(upAngles[110], upAngles[140]);
    EXPECT_NE(downAngles[110], downAngles[140]);
    // They sway against each other.
    EXPECT_LT(upAngles[20] * downAngles[20], 0.0f);
}

TEST_F(HomeScene, ComingBackFromTheResultSetsTheBackgroundTheTitleMusicAndANewBottomBanner) {
    manager()->Next(ST::Result, std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::SCORE, 4)));
    ASSERT_TRUE(game.RunUntil([&] { return settledOn(ST::Result); }));
    EXPECT_TRUE(ads::MobileAds::ShownBanners().empty()) << "Home's banner outlived Home";
    AppSoundManager* sound = AppSoundManager::Instance();
    // Another tune is put on first, so that finding the title music afterwards shows that Home
    // changed it.
    sound->GetBGM(AppSoundBGM::RESULT)->Play(1.0f);
    CommonMain* common = AppSceneCommon::Instance()->Main();
    common->SetUp();  // the background off, as another screen might leave it
    game.ClearTrace();

    manager()->Next(ST::Home);
    ASSERT_TRUE(game.RunUntil([&] { return settledOn(ST::Home); }));
    // The preparations above were cleared from the trace, so this is the return alone: input goes
    // off first and comes back on last, after the banner is requested and the music started.
    EXPECT_EQ(flow(),
              (std::vector<std::string>{"input:off", "ad:setup", "ad:load", "BGM:BGM_Title01", "input:on"}));
    auto bgm = sound->GetBGM();
    EXPECT_EQ(bgm->ClipName(), AppSoundBGM::HOME);
    EXPECT_TRUE(bgm->IsPlaying());
    EXPECT_TRUE(bgm->audio()->loop());
    EXPECT_TRUE(common->Img()->enabled());
    EXPECT_NE(common->Img()->sprite(), nullptr);
    // The load in the flow above is only the request; the banner itself may need more frames to
    // show.
    ASSERT_TRUE(game.RunUntil([] { return !ads::MobileAds::ShownBanners().empty(); }, 60));
    EXPECT_EQ(ads::MobileAds::ShownBanners()[0].position, ads::AdPosition::Bottom);
    // And it starts again like the first time.
    game.ClearTrace();
    ASSERT_TRUE(press("BtnStart"));
    EXPECT_EQ(flow(), (std::vector<std::string>{"SE:SE_Click01", "ad:release", "input:off"}));
}
