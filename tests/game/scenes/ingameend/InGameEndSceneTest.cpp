#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/Gyroscope.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/AdUnitIds.h"
#include "game/ads/AdsOverlay.h"
#include "game/flow/AppSceneManager.h"
#include "game/run/GameSetup.h"
#include "game/scenes/common/AppSceneCommon.h"
#include "game/scenes/ingameend/AppSceneInGameEnd.h"
#include "game/scenes/ingameend/InGameEndCharacter.h"
#include "game/scenes/ingameend/InGameEndCharacters.h"
#include "game/scenes/ingameend/InGameEndMain.h"
#include "game/scenes/result/AppSceneResult.h"
#include "mirabelto/BuildConfig.h"
#include "sdk/ads/MobileAds.h"
#include "support/GameHarness.h"
#include "support/TempDir.h"

namespace mirabelto::game {
namespace {

using ST = AppScene::SceneType;
using Step = InGameEndMain::Step;

// The game booted to Home and then moved to the end of a round as the round moves there: with
// "level" and the list of characters sorted right (or, for the fault case, without the list).
struct InGameEndScene : ::testing::Test {
    std::unique_ptr<test::GameHarness> h = std::make_unique<test::GameHarness>();
    long frame = 0;  // frames stepped since Enter

    void TearDown() override { sdk::ads::MobileAds::SetSettings({}); }
    // A fresh game, for the next case of a table.
    void Restart(std::vector<std::string> roots_ = {}) {
        TearDown();
        h.reset();
        h = std::make_unique<test::GameHarness>(std::move(roots_));
        frame = 0;
    }

    static AppSceneManager* manager() { return AppSceneManager::Instance(); }
    static bool settledIn(ST type_) { return test::GameHarness::SettledIn(type_); }
    void Boot(bool adsFill_ = true) {
        GameOptions options;
        options.adsFill = adsFill_;
        SetUpGame(h->engine, options);
        h->Boot();
        ASSERT_TRUE(h->RunUntil([] { return settledIn(ST::Home); }));
    }
    static std::vector<InGameCharacterParam> Params(int count_) {
        std::vector<InGameCharacterParam> out;
        for (int i = 0; i < count_; ++i)
            out.emplace_back(1 + i % 10, i % 2, i % 2 ? "Voice_Ojisan" : "Voice_Obasan");
        return out;
    }
    // Next(InGameEnd) and the frames up to the scene's start.
    void Enter(std::optional<std::vector<InGameCharacterParam>> params_,
               AppGame::Level level_ = AppGame::Level::Normal) {
        auto args = std::make_shared<SceneArgs>();
        args->Set(SceneArgs::LEVEL, level_);
        if (params_) args->Set(SceneArgs::SCORE_PARAMS, *params_);
        h->ClearTrace();
        manager()->Next(ST::InGameEnd, std::move(args));
        ASSERT_TRUE(h->RunUntil([] { return settledIn(ST::InGameEnd); }));
        ASSERT_NE(Main(), nullptr);
    }
    void Step1() {
        h->Frame();
        ++frame;
    }
    static InGameEndMain* Main() {
        AppSceneInGameEnd* scene = AppSceneInGameEnd::Instance();
        return scene ? scene->Main() : nullptr;
    }
    bool Shown(const std::string& name_) const { return h->engine.Find(name_) != nullptr; }
    std::string Counter() const {
        GameObject* o = h->engine.Find("EndScore");
        return o ? o->GetComponent<Text>()->text() : "";
    }
    int Count(const std::string& ev_, const std::string& key_, const std::string& value_) const {
        return h->Count(ev_, key_, value_);
    }
    std::vector<std::string> AdOps(const std::string& unit_) const { return h->AdOps(unit_); }
    // Frames until the drop step is the one running; the frame after is the step's first.
    long UntilDropping() {
        while (Main() && Main()->update() != Step::Drop && frame < 600) Step1();
        return frame;
    }
};

// Score 0 and score 5, and a round that handed no list over (read as an empty one): the closed
// shutter for a second, the drops on the step's frames 1, 3, 5, ... each with its sound and one
// more on the counter, the end two frames after the last drop, the button and the tilt two
// seconds later.
TEST_F(InGameEndScene, DropsOnAlternateFramesAndShowsTheButtonTwoSecondsAfterTheEnd) {
    struct Case {
        const char* name;
        std::optional<int> count;
        std::vector<long> drops;  // frames of the drop step
        long end;
    };
    const Case cases[] = {
        {"score 0", 0, {}, 1},
        {"score 5", 5, {1, 3, 5, 7, 9}, 11},
        {"no list", std::nullopt, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Boot();
        std::optional<std::vector<InGameCharacterParam>> params;
        if (c.count) params = Params(*c.count);
        Log::SetEnabled(true);
        Enter(params);
        Log::SetEnabled(false);
        bool logged = false;
        for (const auto& l : h->TraceLines())
            if (l.value("ev", "") == "log" && l.value("text", "").find("scoreParams") != std::string::npos)
                logged = true;
        // The diagnostic log is compiled out of release builds.
        EXPECT_EQ(logged, mirabelto::build::DebugLog && !c.count)
            << "the missing list is said in the log, and only then";
        EXPECT_EQ(Counter(), "0");
        EXPECT_FALSE(Shown("BtnNext"));

        // The shutter stays closed for a second, then opens; only then the drops begin.
        GameObject* shutter = h->engine.Find("Shutter");
        ASSERT_NE(shutter, nullptr);
        for (int i = 0; i < 59; ++i) {
            Step1();
            ASSERT_EQ(shutter->rectTransform()->anchoredPosition().y, 0.0f) << "frame " << frame;
        }
        const long d0 = UntilDropping();
        EXPECT_GE(shutter->rectTransform()->anchoredPosition().y, 1136.0f) << "drops under a closed shutter";
        EXPECT_FALSE(shutter->activeSelf()) << "an open shutter still hangs over a tall screen's top";
        EXPECT_EQ(Count("sound", "name", "SE_Fall01"), 0);

        std::vector<long> drops;
        std::vector<std::string> counter;
        long end = -1;
        int sounds = 0;
        while (frame < d0 + 40) {
            Step1();
            const int now = Count("sound", "name", "SE_Fall01");
            if (now != sounds) {
                drops.push_back(frame - d0);
                counter.push_back(Counter());
                sounds = now;
            }
            if (end < 0 && Main()->update() == Step::None) end = frame - d0;
        }
        EXPECT_EQ(drops, c.drops);
        std::vector<std::string> expectedCounter;
        for (std::size_t i = 1; i <= c.drops.size(); ++i) expectedCounter.push_back(std::to_string(i));
        EXPECT_EQ(counter, expectedCounter) << "the counter follows the drops";
        EXPECT_EQ(end, c.end);

        // Two seconds after the end: the button, the gyroscope and the tilt step.
        const long settled = d0 + c.end;
        while (frame < settled + 119) {
            Step1();
            ASSERT_FALSE(Shown("BtnNext")) << "frame " << frame - settled << " after the end";
        }
        EXPECT_EQ(Main()->update(), Step::None);
        EXPECT_FALSE(InstallGyroscope(h->engine).enabled());
        Step1();
        EXPECT_TRUE(Shown("BtnNext"));
        EXPECT_EQ(Main()->update(), Step::Tilt);
        EXPECT_TRUE(InstallGyroscope(h->engine).enabled());
        EXPECT_EQ(Counter(), std::to_string(c.count.value_or(0)));
        // Landed on the floor, which stands on the bottom banner rather than behind it.
        const float banner =
            sdk::ads::MobileAds::FrameFor(sdk::ads::AdSize::SmartBanner(), sdk::ads::AdPosition::Bottom)
                .height;
        EXPECT_GT(banner, 0.0f);
        for (const auto& chara : Main()->charas()->charas()) {
            const float y = chara->transform().Position().y;
            EXPECT_GT(y, banner);
            EXPECT_LT(y, banner + 200);
        }
        EXPECT_EQ(Main()->scoreData(), c.count.value_or(0));
    }
}

// The score is in the store (as a restart would find it) before the scene even shows: the high
// score only when beaten, the total always.
TEST_F(InGameEndScene, SavesTheScoreWhileLoadingBeforeAnythingDrops) {
    Boot();
    h->prefs.SetInt("Score_HighScore", 9).SetInt("Score_TotalScore", 20);
    struct Case {
        int count;
        int high, total;
    };
    for (const Case c : {Case{5, 9, 25}, Case{12, 12, 37}, Case{0, 12, 37}}) {
        SCOPED_TRACE(c.count);
        auto args = std::make_shared<SceneArgs>();
        args->Set(SceneArgs::LEVEL, AppGame::Level::Easy).Set(SceneArgs::SCORE_PARAMS, Params(c.count));
        h->ClearTrace();
        manager()->Next(ST::InGameEnd, std::move(args));
        ASSERT_TRUE(h->RunUntil([] { return settledIn(ST::InGameEnd); }));
        const auto& stored = h->prefs.Stored();
        ASSERT_TRUE(stored.count("Score_HighScore"));
        EXPECT_EQ(std::get<std::int32_t>(stored.at("Score_HighScore")), c.high);
        EXPECT_EQ(std::get<std::int32_t>(stored.at("Score_TotalScore")), c.total);
        // Saved before the scene started, so before the shutter or any drop.
        long savedAt = -1, startedAt = -1;
        for (const auto& l : h->TraceLines()) {
            if (l.value("ev", "") == "pref" && l.value("key", "") == "Score_TotalScore") savedAt = l["frame"];
            if (l.value("ev", "") == "scene.start" && l.value("name", "") == "InGameEnd")
                startedAt = l["frame"];
        }
        if (c.count > 0) {
            EXPECT_LT(savedAt, startedAt);
        }
        EXPECT_EQ(Count("sound", "name", "SE_Fall01"), 0);
        manager()->Next(ST::Home);
        ASSERT_TRUE(h->RunUntil([] { return settledIn(ST::Home); }));
    }
}

// The button answers once: one interstitial request, the pile levelled and the gyroscope off;
// the closed ad leads to the result with the level and the score, taking the end screen's ads
// with it. With no fill the failed ad leads on just the same, at once.
TEST_F(InGameEndScene, TheButtonWorksOnceAndTheAdClosedOrFailedLeadsToTheResult) {
    for (const bool fill : {true, false}) {
        SCOPED_TRACE(fill ? "ad filled" : "no fill");
        Restart();
        Boot(fill);
        Enter(Params(4), AppGame::Level::Normal);
        ASSERT_TRUE(h->RunUntil([this] { return Shown("BtnNext"); }));
        Button* btn = h->engine.Find("BtnNext")->GetComponent<Button>();
        const std::string ad = AdUnitIds::Interstitial;

        UiSystem& ui = *h->engine.GetSystem<UiSystem>();
        EXPECT_TRUE(ui.PressObject("BtnNext"));
        EXPECT_EQ(Main()->update(), Step::None);
        EXPECT_FALSE(InstallGyroscope(h->engine).enabled());
        EXPECT_EQ(InstallPhysics(h->engine).Gravity(), (Vec2{0, -9.81f}));
        btn->Click();
        EXPECT_TRUE(ui.PressObject("BtnNext"));  // still there, no longer answering
        EXPECT_EQ(AdOps(ad), (std::vector<std::string>{"setup", "load"}));

        const long pressedAt = h->engine.FrameCount();
        ASSERT_TRUE(h->RunUntil([&] { return manager()->Moving() || Shown(AdsOverlay::CLOSE_BUTTON); }, 120));
        EXPECT_EQ(h->engine.FrameCount() - pressedAt, 30) << "the ad's answer comes 0.5 s after the request";
        if (fill) {
            EXPECT_FALSE(manager()->Moving()) << "left while the ad was up";
            h->Frames(30);
            EXPECT_EQ(AppSceneResult::Instance(), nullptr);
            EXPECT_TRUE(ui.PressObject(AdsOverlay::CLOSE_BUTTON));
            EXPECT_EQ(AdOps(ad),
                      (std::vector<std::string>{"setup", "load", "loaded", "show", "close", "release"}));
        } else {
            EXPECT_TRUE(manager()->Moving()) << "a failed ad must lead on at once";
            EXPECT_EQ(AdOps(ad), (std::vector<std::string>{"setup", "load", "failed", "release"}));
        }
        EXPECT_EQ(AdOps(AdUnitIds::Banner).back(), "release");
        ASSERT_TRUE(h->RunUntil([] { return settledIn(ST::Result); }));
        ASSERT_NE(AppSceneResult::Instance(), nullptr);
        EXPECT_EQ(AppSceneResult::Instance()->Score(), 4);
        EXPECT_EQ(AppSceneResult::Instance()->Level(), AppGame::Level::Normal);
        EXPECT_EQ(Count("scene.start", "name", "Result"), 1);
    }
}

// A broken screen template (a content fault) loses nothing: without the main screen the round's
// score is still saved and the result follows at once; without the overlay the pile still drops
// and, with no button to press, the screen leads on to the ad by itself once it has settled.
TEST_F(InGameEndScene, ABrokenScreenTemplateStillSavesTheScoreAndLeadsToTheResult) {
    for (const std::string broken : {"InGameEndMain", "InGameEndUIMain"}) {
        SCOPED_TRACE(broken);
        test::TempDir content;
        content.Write("Prefab/InGameEnd/" + broken + ".json", "{ \"name\": ");
        Restart({content.Path().string()});
        Boot();
        auto args = std::make_shared<SceneArgs>();
        args->Set(SceneArgs::LEVEL, AppGame::Level::Normal).Set(SceneArgs::SCORE_PARAMS, Params(3));
        manager()->Next(ST::InGameEnd, std::move(args));
        ASSERT_TRUE(
            h->RunUntil([this] { return settledIn(ST::Result) || Shown(AdsOverlay::CLOSE_BUTTON); }, 900));
        if (broken == "InGameEndUIMain") {
            EXPECT_EQ(Count("sound", "name", "SE_Fall01"), 3);
            EXPECT_TRUE(h->engine.GetSystem<UiSystem>()->PressObject(AdsOverlay::CLOSE_BUTTON));
            ASSERT_TRUE(h->RunUntil([] { return settledIn(ST::Result); }));
        }
        ASSERT_NE(AppSceneResult::Instance(), nullptr);
        EXPECT_EQ(AppSceneResult::Instance()->Score(), 3);
        EXPECT_EQ(AppSceneResult::Instance()->Level(), AppGame::Level::Normal);
        EXPECT_EQ(std::get<std::int32_t>(h->prefs.Stored().at("Score_TotalScore")), 3);
    }
}

}  // namespace
}  // namespace mirabelto::game
