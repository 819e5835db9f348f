#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ParticleEmitter.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/AdUnitIds.h"
#include "game/ads/AdsOverlay.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/ingame/AppSceneInGame.h"
#include "game/scenes/ingameend/AppSceneInGameEnd.h"
#include "game/scenes/result/AppSceneResult.h"
#include "game/scenes/result/ResultMain.h"
#include "game/ui/SocialShare.h"
#include "mirabelto/GameBuildConfig.h"
#include "sdk/ads/MobileAds.h"
#include "support/FileRenderDevice.h"
#include "support/GameHarness.h"
#include "support/TempDir.h"

namespace mirabelto::game {
namespace {

using ST = AppScene::SceneType;
using Strings = std::vector<std::string>;

// The game booted to Home with nothing saved; plays reach the result the way a player does, from
// the end of a round through its button and the interstitial.
struct ResultScene : ::testing::Test {
    test::GameHarness game;

    void SetUp() override {
        game.Boot();
        ASSERT_TRUE(game.RunUntil([] { return settledIn(ST::Home); }));
    }
    static AppSceneManager* manager() { return AppSceneManager::Instance(); }
    static bool settledIn(ST type_) { return test::GameHarness::SettledIn(type_); }
    UiSystem& ui() { return *game.engine.GetSystem<UiSystem>(); }
    bool Shown(const std::string& name_) const { return game.engine.Find(name_) != nullptr; }

    // A round of score_ at level_ ends (as the round moves on), and the player presses on to the
    // result.
    void Play(int score_, AppGame::Level level_ = AppGame::Level::Normal) {
        std::vector<InGameCharacterParam> params;
        for (int i = 0; i < score_; ++i) params.emplace_back(1 + i % 10, i % 2, "Voice_Ojisan");
        auto args = std::make_shared<SceneArgs>();
        args->Set(SceneArgs::LEVEL, level_).Set(SceneArgs::SCORE_PARAMS, params);
        manager()->Next(ST::InGameEnd, std::move(args));
        ASSERT_TRUE(game.RunUntil([this] { return settledIn(ST::InGameEnd) && Shown("BtnNext"); }));
        ASSERT_TRUE(ui().PressObject("BtnNext"));
        ASSERT_TRUE(game.RunUntil([this] { return Shown(AdsOverlay::CLOSE_BUTTON); }));
        ASSERT_TRUE(ui().PressObject(AdsOverlay::CLOSE_BUTTON));
        ASSERT_TRUE(game.RunUntil([] { return settledIn(ST::Result); }));
    }
    // What the board shows: score, high score, total.
    Strings Board() const {
        Strings out;
        for (const char* name : {"ResultScore", "ResultHigh", "ResultTotal"}) {
            GameObject* o = game.engine.Find(name);
            out.push_back(o && o->GetComponent<Text>() ? o->GetComponent<Text>()->text() : "(none)");
        }
        return out;
    }
    int Count(const std::string& ev_, const std::string& key_, const std::string& value_) const {
        return game.Count(ev_, key_, value_);
    }
    Strings AdOps(const std::string& unit_) const { return game.AdOps(unit_); }
};

// A first play of 7 shows 7, 7, 7; retry goes straight to a new round at the same level, and a
// second play of 3 then shows 3, 7, 10. The result music starts once with the pile and plays on
// through the result.
TEST_F(ResultScene, ShowsTheScoreTheBestAndTheTotalAndRetryGoesStraightToTheRound) {
    game.ClearTrace();
    Play(7);
    EXPECT_EQ(Board(), (Strings{"7", "7", "7"}));
    EXPECT_EQ(Count("sound", "name", "BGM_Result01"), 1) << "the music restarted";
    EXPECT_EQ(game.Events({"sound", "scene.ready"}).front(), "sound:BGM_Result01")
        << "the music starts under the pile's shutter";
    EXPECT_EQ(Count("sound.stop", "kind", "BGM"), 0);

    game.ClearTrace();
    ASSERT_TRUE(ui().PressObject("BtnRetry"));
    ASSERT_TRUE(game.RunUntil([] { return settledIn(ST::InGame); }));
    EXPECT_EQ(Count("sound", "name", "SE_Click01"), 1);
    EXPECT_EQ(AdOps(AdUnitIds::BannerLarge), (Strings{"release"}));
    EXPECT_EQ(game.Events({"scene.start"}), (Strings{"scene.start:InGame"})) << "retry passed another screen";
    EXPECT_EQ(Count("scene.loaded", "name", "InGamePrev"), 0);
    ASSERT_NE(AppSceneInGame::Instance(), nullptr);
    EXPECT_EQ(AppSceneInGame::Instance()->Level(), AppGame::Level::Normal);

    Play(3);
    EXPECT_EQ(Board(), (Strings{"3", "7", "10"}));
    EXPECT_EQ(AppSceneResult::Instance()->Level(), AppGame::Level::Normal);
}

// The ribbon and the burst come only with a round that raised the best: a first 7 does, a lower
// 3 and an equal 7 do not, a 9 does again. They wait until the board is in view.
TEST_F(ResultScene, ANewBestGetsTheRibbonAndTheBurstOnlyWhenTheRoundRaisedIt) {
    struct Case {
        int score;
        bool newBest;
    };
    const Case cases[] = {{7, true}, {3, false}, {7, false}, {9, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("score " + std::to_string(c.score));
        Play(c.score);
        game.Frames(5);
        EXPECT_EQ(Shown("NewBest"), c.newBest);
        GameObject* burst = game.engine.Find("Burst");
        auto* emitter = burst ? burst->GetComponent<ParticleEmitter>() : nullptr;
        EXPECT_EQ(emitter != nullptr && emitter->ParticleCount() > 0, c.newBest);
        if (c.newBest) {
            // One short burst: after a second and a half every sparkle has flown and none follow.
            game.Frames(90);
            EXPECT_EQ(emitter->ParticleCount(), 0u);
        }
        ASSERT_TRUE(ui().PressObject("BtnRetry"));
        ASSERT_TRUE(game.RunUntil([] { return settledIn(ST::InGame); }));
    }
}

// Review opens the store page and leaves the board as it was: the same scene, numbers and banner,
// and buttons that still work (here Top, back home with no arguments).
TEST_F(ResultScene, ReviewOpensTheStorePageAndLeavesTheBoardAsItWas) {
    Play(5, AppGame::Level::Easy);
    ASSERT_TRUE(game.RunUntil([] { return !sdk::ads::MobileAds::ShownBanners().empty(); }, 60));
    const auto banners = sdk::ads::MobileAds::ShownBanners();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].adUnitId, AdUnitIds::BannerLarge);
    EXPECT_EQ(banners[0].size, sdk::ads::AdSize::MediumRectangle());
    EXPECT_EQ(banners[0].position, sdk::ads::AdPosition::Bottom);

    game.ClearTrace();
    const Strings before = Board();
    for (int press = 1; press <= 2; ++press) {
        ASSERT_TRUE(ui().PressObject("BtnReview"));
        game.Frames(int(ResultMain::REVIEW_GAP * 60) + 1);
        EXPECT_EQ(game.links.opened, Strings(std::size_t(press), build::StoreUrl));
        EXPECT_EQ(Count("sound", "name", "SE_Click01"), press);
        EXPECT_TRUE(settledIn(ST::Result));
        EXPECT_EQ(Board(), before);
        EXPECT_EQ(AdOps(AdUnitIds::BannerLarge), Strings{}) << "review touched the banner";
        EXPECT_EQ(sdk::ads::MobileAds::ShownBanners().size(), 1u);
    }

    ASSERT_TRUE(ui().PressObject("BtnTop"));
    ASSERT_TRUE(game.RunUntil([] { return settledIn(ST::Home); }));
    EXPECT_EQ(manager()->Entry(ST::Home)->args, nullptr);
    EXPECT_EQ(AdOps(AdUnitIds::BannerLarge), (Strings{"release"}));
    EXPECT_EQ(Count("sound", "name", "SE_Click01"), 3);
}

// A drumming finger or a double tap opens the store page once, not once a press (each open starts
// a browser); a press a second later opens it again.
TEST_F(ResultScene, ReviewOpensTheStorePageAtMostOnceASecond) {
    Play(2);
    game.ClearTrace();
    for (int press = 0; press < 12; ++press) {
        ASSERT_TRUE(ui().PressObject("BtnReview"));
        game.Frames(4);
    }
    EXPECT_EQ(game.links.opened, Strings{build::StoreUrl});
    EXPECT_EQ(Count("sound", "name", "SE_Click01"), 12) << "every press still clicks";
    game.Frames(int(ResultMain::REVIEW_GAP * 60));
    ASSERT_TRUE(ui().PressObject("BtnReview"));
    game.Frame();
    EXPECT_EQ(game.links.opened, Strings(2, build::StoreUrl));
}

}  // namespace
}  // namespace mirabelto::game

namespace mirabelto::game {
namespace {

// On the reference screen and on a tall phone (where the board's canvases fit the width and the
// banner keeps its own scale) the large banner sits under the buttons, never over them.
TEST(ResultLayout, TheLargeBannerCoversNoButtonOnAnyScreenShape) {
    for (const IntSize size : {IntSize{640, 1136}, IntSize{1080, 2400}, IntSize{768, 1024}}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        test::GameHarness game({}, size);
        game.Boot();
        ASSERT_TRUE(game.RunUntil([&] { return test::GameHarness::SettledIn(ST::Home); }));
        AppSceneManager::Instance()->Next(ST::Result,
                                          std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::SCORE, 3)));
        ASSERT_TRUE(game.RunUntil([&] { return test::GameHarness::SettledIn(ST::Result); }));
        ASSERT_TRUE(game.RunUntil([] { return !sdk::ads::MobileAds::ShownBanners().empty(); }, 60));

        UiSystem& ui = *game.engine.GetSystem<UiSystem>();
        const sdk::ads::AdRect frame = sdk::ads::MobileAds::ShownBanners()[0].frame;
        const float bannerTop = ui.CanvasToScreen({0, frame.y + frame.height}, AdsOverlay::BannerCanvas()).y;
        float lowest = 0;  // viewport pixels, y down
        for (const char* name : {"BtnTop", "BtnRetry", "BtnReview", "BtnShare"}) {
            GameObject* btn = game.engine.Find(name);
            ASSERT_NE(btn, nullptr) << name;
            const Canvas* canvas = Canvas::RootCanvasOf(*btn);
            const float unit = ui.CanvasToScreen({0, 0}, canvas).y - ui.CanvasToScreen({0, 1}, canvas).y;
            const float bottom =
                ui.ScreenPointOf(*btn)->y + btn->rectTransform()->LocalRect().h * 0.5f * unit;
            lowest = std::max(lowest, bottom);
        }
        EXPECT_LT(lowest, bannerTop);
        EXPECT_GT(lowest, bannerTop - 0.2f * float(size.h)) << "the buttons float far above the banner";
    }
}

}  // namespace
}  // namespace mirabelto::game

namespace mirabelto::game {
namespace {

// Share on the board: the screenshot is written to SocialShare/screenshot.png in the data folder,
// the share text goes on the clipboard, and a notice names the file for a few seconds. The board
// stays as it was and shares again.
TEST(ResultShare, SavesTheScreenshotCopiesTheTextAndShowsWhereThePictureWent) {
    test::TempDir data;
    test::GameHarness game;
    test::FileRenderDevice device;
    game.engine.SetService<RenderDevice>(&device);
    game.engine.SetPersistentDataPath(data.str());
    game.Boot();
    ASSERT_TRUE(game.RunUntil([&] { return test::GameHarness::SettledIn(ST::Home); }));
    AppSceneManager::Instance()->Next(ST::Result,
                                      std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::SCORE, 6)));
    ASSERT_TRUE(game.RunUntil([&] { return test::GameHarness::SettledIn(ST::Result); }));
    const std::filesystem::path shot = data / "SocialShare" / "screenshot.png";
    {
        std::ofstream old(shot);
        old << "old capture";
    }
    ResultMain* board = AppSceneResult::Instance()->Main();
    ASSERT_NE(board, nullptr);
    GameObject* notice = board->notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->activeInHierarchy());
    UiSystem& ui = *game.engine.GetSystem<UiSystem>();
    auto noticeText = [&] { return notice->child(0)->GetComponent<Text>()->text(); };

    game.ClearTrace();
    ASSERT_TRUE(ui.PressObject("BtnShare"));
    ASSERT_TRUE(game.RunUntil([&] { return notice->activeInHierarchy(); }, 10));
    std::ifstream in(shot);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, test::FileRenderDevice::CONTENT);
    EXPECT_EQ(game.clipboard.texts, Strings{SocialShare::ShareText()});
    // A short word for the player; where the picture went is in the log only.
    EXPECT_EQ(noticeText().find(shot.string()), std::string::npos) << noticeText();
    EXPECT_NE(noticeText().find('\n'), std::string::npos) << "saved and copied, both said: " << noticeText();
    int clicks = 0;
    for (const auto& l : game.TraceLines()) clicks += l.value("name", "") == "SE_Click01";
    EXPECT_EQ(clicks, 1);

    // Shown for its seconds, then fading; a share while it fades shows it afresh, at full
    // strength and for its whole time again.
    Text* label = notice->child(0)->GetComponent<Text>();
    const float alpha = label->alpha();
    game.Frames(int(ResultMain::NOTICE_SECONDS * 60) - 10);
    EXPECT_TRUE(notice->activeInHierarchy()) << "the notice went too soon";
    game.Frames(10 + int(ResultMain::NOTICE_FADE * 30));
    ASSERT_TRUE(notice->activeInHierarchy());
    EXPECT_LT(label->alpha(), alpha * 0.8f) << "the notice does not fade";
    std::filesystem::remove(shot);
    ASSERT_TRUE(ui.PressObject("BtnShare"));
    ASSERT_TRUE(game.RunUntil([&] { return std::filesystem::exists(shot); }, 10));
    game.Frame();
    EXPECT_FLOAT_EQ(label->alpha(), alpha);
    EXPECT_EQ(game.clipboard.texts.size(), 2u);
    game.Frames(int(ResultMain::NOTICE_SECONDS * 60) - 10);
    EXPECT_TRUE(notice->activeInHierarchy()) << "the older notice's end took the new one away";
    EXPECT_FLOAT_EQ(label->alpha(), alpha);
    ASSERT_TRUE(game.RunUntil([&] { return !notice->activeInHierarchy(); }, 60));
    EXPECT_FLOAT_EQ(label->alpha(), alpha) << "the next notice would start faded";
    EXPECT_TRUE(test::GameHarness::SettledIn(ST::Result));
}

// A share whose picture could not be written says so, and why, however it failed: a folder of that
// name is no picture, and neither is a capture cut short by a full disk.
TEST(ResultShare, APictureThatCouldNotBeSavedIsNeverReportedAsSaved) {
    struct Case {
        const char* name;
        bool folderInTheWay;
        int failWith;
        const char* reason;
    };
    for (const Case& c : {Case{"FolderInTheWay", true, 0, "同じ名前のフォルダがあります"},
                          Case{"DiskFull", false, ENOSPC, "ディスクがいっぱいです"},
                          Case{"ReadOnly", false, EROFS, "フォルダに書き込めません"}}) {
        SCOPED_TRACE(c.name);
        test::TempDir data;
        test::GameHarness game;
        test::FileRenderDevice device;
        device.failWith = c.failWith;
        game.engine.SetService<RenderDevice>(&device);
        game.engine.SetPersistentDataPath(data.str());
        game.Boot();
        ASSERT_TRUE(game.RunUntil([&] { return test::GameHarness::SettledIn(ST::Home); }));
        AppSceneManager::Instance()->Next(ST::Result);
        ASSERT_TRUE(game.RunUntil([&] { return test::GameHarness::SettledIn(ST::Result); }));
        const std::filesystem::path shot = data / "SocialShare" / "screenshot.png";
        if (c.folderInTheWay) std::filesystem::create_directories(shot / "holiday");
        GameObject* notice = AppSceneResult::Instance()->Main()->notice();
        ASSERT_TRUE(game.engine.GetSystem<UiSystem>()->PressObject("BtnShare"));
        ASSERT_TRUE(game.RunUntil([&] { return notice->activeInHierarchy(); }, 10));
        const std::string text = notice->child(0)->GetComponent<Text>()->text();
        EXPECT_NE(text.find("保存できませんでした"), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_EQ(text.find("保存しました"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace mirabelto::game
