#include <gtest/gtest.h>

#include "mirabelto/BuildConfig.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/Canvas.h"
#include "game/app/SceneArgs.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/common/AppSceneCommon.h"
#include "game/scenes/ingame/AppSceneInGame.h"
#include "game/scenes/result/AppSceneResult.h"
#include "support/CaptureStderr.h"
#include "support/GameHarness.h"

using namespace mirabelto;
using namespace mirabelto::game;
using ST = AppScene::SceneType;

namespace {
struct SceneFlow : ::testing::Test {
    test::GameHarness game;
    AppSceneManager* manager() { return AppSceneManager::Instance(); }
    bool settled() { return manager() && !manager()->Moving() && AppSceneCommon::Instance(); }
    void SetUp() override {
        game.Boot();
        ASSERT_TRUE(
            game.RunUntil([&] { return settled() && manager()->CurrentScene()->sceneType == ST::Home; }));
    }
    void MoveAndSettle(ST type_, SceneArgsPtr args_ = nullptr) {
        manager()->Next(type_, std::move(args_));
        ASSERT_TRUE(game.RunUntil([&] { return settled(); }));
    }
    std::vector<std::string> loadedScenes() {
        std::vector<std::string> out;
        for (Scene* s : game.engine.scenes().loadedScenes()) out.push_back(s->name());
        return out;
    }
    static std::ptrdiff_t indexOf(const std::vector<std::string>& v_, const std::string& s_) {
        auto it = std::find(v_.begin(), v_.end(), s_);
        return it == v_.end() ? -1 : it - v_.begin();
    }
};
}  // namespace

TEST_F(SceneFlow, BootAddsCommonThenMovesToHomeAndUnloadsBoot) {
    const auto events =
        game.Events({"scene.loaded", "scene.unloaded", "scene.active", "scene.start", "input"});
    const std::vector<std::string> expected = {
        "scene.active:Boot",   "scene.loaded:Boot", "scene.loaded:Common", "scene.active:Common",
        "scene.start:Common",  "input:off",         "scene.loaded:Home",   "scene.active:Home",
        "scene.unloaded:Boot", "input:on",          "scene.start:Home"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(loadedScenes(), (std::vector<std::string>{"Common", "Home"}));
    // The services and the two controllers live on the persistent "Statics".
    GameObject* statics = game.engine.Find("Statics");
    ASSERT_NE(statics, nullptr);
    EXPECT_TRUE(statics->persistent());
    std::vector<std::string> children;
    for (auto& c : statics->children()) children.push_back(c->name());
    EXPECT_EQ(children, (std::vector<std::string>{"Sound", "Common", "Home"}));
}

TEST_F(SceneFlow, PathALoadsTheNewControllerBeforeTheOldOneUnloads) {
    MoveAndSettle(ST::Result, std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::SCORE, 7)));
    game.ClearTrace();
    MoveAndSettle(ST::Home);
    const auto events =
        game.Events({"scene.loaded", "scene.ready", "scene.leave", "scene.unloaded", "scene.start"});
    const std::vector<std::string> expected = {"scene.loaded:Home", "scene.ready:Home", "scene.leave:Result",
                                               "scene.unloaded:Result", "scene.start:Home"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(loadedScenes(), (std::vector<std::string>{"Common", "Home"}));
    EXPECT_EQ(AppSceneResult::Instance(), nullptr);
}

TEST_F(SceneFlow, PathBUnloadsTheRoundBeforeLoadingItAgainWithTheNewArguments) {
    MoveAndSettle(ST::InGame,
                  std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::LEVEL, AppGame::Level::Normal)));
    Ref<AppSceneInGame> first(AppSceneInGame::Instance());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Level(), AppGame::Level::Normal);
    game.ClearTrace();
    MoveAndSettle(ST::InGame,
                  std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::LEVEL, AppGame::Level::Easy)));
    const auto events =
        game.Events({"scene.leave", "scene.unloaded", "scene.loaded", "scene.ready", "scene.start"});
    const std::vector<std::string> expected = {"scene.leave:InGame", "scene.unloaded:InGame",
                                               "scene.loaded:InGame", "scene.ready:InGame",
                                               "scene.start:InGame"};
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(first);
    ASSERT_NE(AppSceneInGame::Instance(), nullptr);
    EXPECT_EQ(AppSceneInGame::Instance()->Level(), AppGame::Level::Easy);
}

TEST_F(SceneFlow, InputIsOffFromNextUntilJustBeforeTheNewSceneStarts) {
    GameObject* eventSystem = game.engine.Find("EventSystem");
    ASSERT_NE(eventSystem, nullptr);
    Ref<GameObject> es(eventSystem);
    manager()->Next(ST::Result, nullptr);
    EXPECT_FALSE(es->activeSelf());  // off in the very call
    int framesOff = 0;
    while (manager()->Moving()) {
        EXPECT_FALSE(es->activeSelf());
        game.Frame();
        ++framesOff;
        ASSERT_LT(framesOff, 600);
    }
    EXPECT_TRUE(es->activeSelf());
    EXPECT_GT(framesOff, 2);
    const auto events = game.Events({"input", "scene.start"});
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "input:on");
    EXPECT_EQ(events.back(), "scene.start:Result");
}

TEST_F(SceneFlow, UnknownSceneTypeLogsInRedAndChangesNothing) {
    Log::SetEnabled(true);
    test::CaptureStderr err;
    const auto* before = manager()->CurrentScene();
    game.ClearTrace();
    manager()->Next(ST::TitleLogo, std::make_shared<SceneArgs>());
    game.Frames(3);
    Log::SetEnabled(false);
    EXPECT_EQ(manager()->CurrentScene(), before);
    EXPECT_FALSE(manager()->Moving());
    EXPECT_TRUE(game.Events({"input", "scene.loaded"}).empty());
    EXPECT_NE(game.engine.Find("EventSystem"), nullptr);
    if (!build::DebugLog) GTEST_SKIP() << "the diagnostic log is compiled out";
    EXPECT_NE(err.Text().find("<color=#ff0000>TitleLogo は定義されていません。</color>"), std::string::npos);
}

TEST_F(SceneFlow, ASecondNextDuringAMoveIsRefused) {
    manager()->Next(ST::Result, nullptr);
    manager()->Next(ST::InGame, nullptr);  // the round's clock ending during a home move, say
    ASSERT_TRUE(game.RunUntil([&] { return settled(); }));
    game.Frames(30);
    EXPECT_EQ(manager()->CurrentScene()->sceneType, ST::Result);
    EXPECT_EQ(loadedScenes(), (std::vector<std::string>{"Common", "Result"}));
    EXPECT_EQ(game.Events({"scene.start"}).back(), "scene.start:Result");
}

TEST_F(SceneFlow, AddAndRemoveOfASceneWithoutAControllerOnlyLoadAndUnloadIt) {
    test::CaptureStderr err;  // "Info" has no scene file: it loads empty, with a log line
    bool added = false, removed = false;
    manager()->Add(ST::Info, [&] { added = true; });
    ASSERT_TRUE(game.RunUntil([&] { return added; }));
    EXPECT_EQ(indexOf(loadedScenes(), "Info") >= 0, true);
    manager()->Remove(ST::Info, [&] { removed = true; });
    ASSERT_TRUE(game.RunUntil([&] { return removed; }));
    EXPECT_EQ(indexOf(loadedScenes(), "Info"), -1);
    EXPECT_EQ(manager()->CurrentScene()->sceneType, ST::Home);  // Add and Remove leave the move state alone
    GameObject* statics = game.engine.Find("Statics");
    for (auto& c : statics->children()) EXPECT_NE(c->name(), "Info");
}

TEST_F(SceneFlow, EachMoveCarriesExactlyItsArgumentsAndAnAbsentDictionaryClearsThem) {
    MoveAndSettle(ST::Result,
                  std::make_shared<SceneArgs>(
                      SceneArgs().Set(SceneArgs::LEVEL, AppGame::Level::Normal).Set(SceneArgs::SCORE, 12)));
    EXPECT_EQ(AppSceneResult::Instance()->Score(), 12);
    EXPECT_EQ(AppSceneResult::Instance()->Level(), AppGame::Level::Normal);
    MoveAndSettle(ST::Home);
    MoveAndSettle(ST::Result,
                  std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::LEVEL, AppGame::Level::Easy)));
    // "level" without "score": the level is set and the fresh controller's score stays at zero.
    EXPECT_EQ(AppSceneResult::Instance()->Score(), 0);
    EXPECT_EQ(AppSceneResult::Instance()->Level(), AppGame::Level::Easy);
    MoveAndSettle(ST::Home);
    EXPECT_EQ(manager()->Entry(ST::Home)->args, nullptr);
}

namespace {
// Notes, as each frame is drawn, which scenes' main canvases draw a screen.
class DrawListDevice final : public NullRenderDevice {
  public:
    void BeginFrame(IntSize, Color) override {
        std::vector<std::string> scenes;
        for (Canvas* c : Canvas::RootsInDrawOrder()) {
            const GameObject& root = c->gameObject();
            if (root.name() != "MainCanvas" || !root.scene()) continue;
            bool drawsSomething = false;
            for (auto& child : root.children()) drawsSomething = drawsSomething || child->activeInHierarchy();
            if (drawsSomething) scenes.push_back(root.scene()->name());
        }
        frames.push_back(std::move(scenes));
    }
    std::vector<std::vector<std::string>> frames;
};
}  // namespace

// A scene change draws one screen at a time: in every frame of the move exactly one scene's main
// canvas draws a screen, the old one's until the new one's is built, then the new one's.
TEST_F(SceneFlow, EachFrameOfAMoveDrawsOneScenesMainCanvas) {
    DrawListDevice device;
    game.engine.SetService<RenderDevice>(&device);
    auto pile = std::make_shared<SceneArgs>();
    std::vector<InGameCharacterParam> params;
    for (int i = 0; i < 20; ++i) params.emplace_back(1 + i % 10, i % 2, "Voice_Ojisan");
    pile->Set(SceneArgs::LEVEL, AppGame::Level::Easy).Set(SceneArgs::SCORE_PARAMS, params);
    const std::vector<std::pair<ST, SceneArgsPtr>> moves = {
        {ST::InGamePrev, nullptr},
        {ST::InGame, std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::LEVEL, AppGame::Level::Easy))},
        {ST::InGameEnd, pile},
        {ST::Result, std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::SCORE, 7))},
        {ST::Home, nullptr},
    };
    for (const auto& [type, args] : moves) {
        const std::string from = game.engine.scenes().activeScene()->name();
        device.frames.clear();
        MoveAndSettle(type, args);
        game.Frames(2);
        const std::string to = game.engine.scenes().activeScene()->name();
        SCOPED_TRACE(from + " -> " + to);
        ASSERT_GT(device.frames.size(), 3u);
        bool moved = false;
        for (std::size_t f = 0; f < device.frames.size(); ++f) {
            const auto& drawn = device.frames[f];
            ASSERT_EQ(drawn.size(), 1u)
                << "frame " << f << " of the move draws "
                << (drawn.empty() ? std::string("no screen") : drawn[0] + " and " + drawn[1]);
            // Once the new screen shows, the old one never comes back.
            if (drawn[0] == to) moved = true;
            EXPECT_EQ(drawn[0], moved ? to : from) << "frame " << f;
        }
        EXPECT_TRUE(moved);
    }
}
