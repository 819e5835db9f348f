/*
 * Checks how the game adapts its layout to phones taller than its reference shape. The table cases
 * and the AppScreen tests register a Screen service with a chosen pixel size, then read back the
 * rounded aspect, the over-reference flag and the canvas insets. The AppDisplay tests load a small
 * scene from a temporary folder through DisplayFixture, let AdjustCanvas change the scalers and
 * then AdjustAnchor move the groups, and read the results from the loaded objects.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/AssetStore.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/SceneFiles.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/AppDisplay.h"
#include "game/services/AppScreen.h"
#include "support/TempDir.h"

using namespace mirabelto;
using namespace mirabelto::game;

namespace {
// aspect is height over width after rounding to two decimals; over says whether that rounded value
// exceeds the reference 1.78.
struct ScreenCase {
    int w, h;
    float aspect;
    bool over;
};
// Short names in test listings.
[[maybe_unused]] void PrintTo(const ScreenCase& c_, std::ostream* os_) {
    *os_ << c_.w << "x" << c_.h;
}

class ScreenTable : public ::testing::TestWithParam<ScreenCase> {};

struct FakeHome : AppScene {
    MIRABELTO_COMPONENT(FakeHome)
    std::string Tag() const override { return "FakeHome"; }
    // The co_await makes this body a coroutine, which is why it can return a Routine without a
    // return statement.
    Routine OnLoad() override { co_await NextFrame(); }
    void OnStart() override {}
};

// A scene whose layer canvases each hold Top, Center and Bottom groups (and a second "Top").
const char* SCENE = R"({"name":"Home","objects":[
  {"name":"BGCanvas","rect":{},"components":[{"type":"Canvas"},{"type":"CanvasScaler","match":1}]},
  {"name":"MainCanvas","rect":{},"components":[{"type":"Canvas"},{"type":"CanvasScaler","match":1}],
   "children":[{"name":"Top","rect":{"pos":[5,500]}},{"name":"Center","rect":{"pos":[0,10]}},
               {"name":"Bottom","rect":{"pos":[0,-500]}},{"name":"Top","rect":{"pos":[0,400]}}]},
  {"name":"UICanvas","rect":{},"components":[{"type":"Canvas"}]},
  {"name":"SystemCanvas","rect":{}}]})";
}  // namespace

TEST_P(ScreenTable, AspectIsRoundedToTwoDecimalsAndComparedWithTheReference) {
    const ScreenCase c = GetParam();
    Engine engine;
    Screen screen;
    screen.size = {c.w, c.h};
    engine.SetService<Screen>(&screen);
    EXPECT_FLOAT_EQ(AppScreen::AspectScreen(), c.aspect);
    EXPECT_EQ(AppScreen::IsAspectOver(), c.over);
    EXPECT_FLOAT_EQ(AppScreen::AspectDefault(), 1.78f);
}

// The last two cases pin the boundary: 1142 / 640 = 1.7844 rounds to 1.78 and is not over, while
// one pixel more gives 1.7859, which rounds to 1.79 and is.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenTable,
    ::testing::Values(ScreenCase{720, 1280, 1.78f, false}, ScreenCase{1080, 1920, 1.78f, false},
                      ScreenCase{1440, 2560, 1.78f, false}, ScreenCase{1080, 2160, 2.0f, true},
                      ScreenCase{1080, 2340, 2.17f, true}, ScreenCase{1125, 2436, 2.17f, true},
                      ScreenCase{640, 1142, 1.78f, false}, ScreenCase{640, 1143, 1.79f, true}),
    [](const ::testing::TestParamInfo<ScreenCase>& info_) {
        return std::to_string(info_.param.w) + "x" + std::to_string(info_.param.h);
    });

TEST(AppScreen, GetDecimelRoundsHalfwayCasesToEven) {
    EXPECT_FLOAT_EQ(AppScreen::getDecimel(1.775f, 2), 1.78f);
    EXPECT_FLOAT_EQ(AppScreen::getDecimel(0.125f, 2), 0.12f);
    EXPECT_FLOAT_EQ(AppScreen::getDecimel(0.375f, 2), 0.38f);
    EXPECT_FLOAT_EQ(AppScreen::getDecimel(2.5f, 0), 2.0f);
}

TEST(AppScreen, CanvasInfoHasNoInsetsOnceRegisteredAndTheTallPhoneFallbackWithout) {
    Engine engine;
    Screen screen;
    screen.size = {1080, 2160};
    engine.SetService<Screen>(&screen);
    const AppScreen::CanvasInfo fallback = AppScreen::Canvas();  // no instance yet
    EXPECT_NEAR(fallback.top, 61.56, 0.01);
    EXPECT_NEAR(fallback.bottom, 47.57, 0.01);
    // Adding the component switches Canvas() away from its fallback insets, so the fallback has to
    // be read before this line.
    engine.CreateObject("Statics")->AddComponent<AppScreen>();
    const AppScreen::CanvasInfo info = AppScreen::Canvas();
    EXPECT_FLOAT_EQ(info.w, 1080);
    EXPECT_FLOAT_EQ(info.h, 2160);
    EXPECT_FLOAT_EQ(info.top, 0);
    EXPECT_FLOAT_EQ(info.bottom, 0);
}

namespace {
// content and screen are declared before engine, so they are destroyed after it and the pointer
// given to SetService stays valid for the engine's whole life.
struct DisplayFixture {
    test::TempDir content;
    Screen screen;
    Engine engine;
    FakeHome* home = nullptr;
    explicit DisplayFixture(IntSize size_) {
        screen.size = size_;
        engine.SetService<Screen>(&screen);
        RegisterEngineComponents(engine.registry());
        InstallUi(engine);
        content.Write("Scenes/Home.json", SCENE);
        engine.assets().SetRoots({content.str()});
        UseSceneFiles(engine);
        engine.CreateObject("Statics")->AddComponent<AppScreen>();
        engine.scenes().LoadSceneAsync("Home");
        // The load is asynchronous, so a frame runs before FakeHome is created and its canvases
        // are looked up.
        engine.Frame(1 / 60.f);
        home = engine.CreateObject("Ctl")->AddComponent<FakeHome>();
        home->SetType(AppScene::SceneType::Home);
    }
    // index_ counts only children with the given name, because seen++ runs only after the name
    // matches: in SCENE, "Top" with index 1 is the fourth child, at 400. With no match, -99999
    // makes the caller's comparison fail.
    float y(const char* name_, int index_ = 0) {
        GameObject* main = home->GetCanvas(AppScene::Layer::Main);
        int seen = 0;
        for (auto& c : main->children())
            if (c->name() == name_ && seen++ == index_) return c->rectTransform()->anchoredPosition().y;
        return -99999;
    }
    // Pass only BG or Main: the other canvases in SCENE have no CanvasScaler to read.
    float match(AppScene::Layer layer_) {
        return home->GetCanvas(layer_)->GetComponent<CanvasScaler>()->matchWidthOrHeight();
    }
};
}  // namespace

TEST(AppDisplay, TallScreenMatchesWidthAndMovesTopUpAndBottomDownByHalfTheExtra) {
    DisplayFixture f({1080, 2160});
    AppDisplay display;
    // Matching width maps 1080 pixels to 640 units, a factor of 1.6875, so 2160 pixels become 1280
    // units. Taking off the 144 extra leaves 1136, and each edge group moves by half of the extra,
    // 72.
    display.AdjustCanvas(*f.home);
    EXPECT_FLOAT_EQ(f.match(AppScene::Layer::BG), 0);
    EXPECT_FLOAT_EQ(f.match(AppScene::Layer::Main), 0);
    display.AdjustAnchor(*f.home);  // canvas 640 x 1280: 144 extra units
    EXPECT_FLOAT_EQ(f.y("Top"), 500 + 72);
    EXPECT_FLOAT_EQ(f.y("Center"), 10);
    EXPECT_FLOAT_EQ(f.y("Bottom"), -500 - 72);
    EXPECT_FLOAT_EQ(f.y("Top", 1), 400);  // only the first "Top" found moves
}

// 1280 / 720 rounds to 1.78, which equals the reference and is not over, so the scaler keeps its
// authored match of 1 and no group moves.
TEST(AppDisplay, ReferenceShapedScreenLeavesScalersAndGroupsAsAuthored) {
    DisplayFixture f({720, 1280});
    AppDisplay display;
    display.AdjustCanvas(*f.home);
    display.AdjustAnchor(*f.home);
    EXPECT_FLOAT_EQ(f.match(AppScene::Layer::Main), 1);
    EXPECT_FLOAT_EQ(f.y("Top"), 500);
    EXPECT_FLOAT_EQ(f.y("Center"), 10);
    EXPECT_FLOAT_EQ(f.y("Bottom"), -500);
}
