#include <algorithm>
#include <memory>

#include "UiTestSupport.h"
#include "engine/assets/Sprite.h"
#include "engine/core/AssetStore.h"
#include "engine/core/ReferenceSize.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/SceneFiles.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "support/CaptureStderr.h"
#include "support/TempDir.h"

using namespace mirabelto;
using namespace mirabelto::test;

namespace {

struct DrawingTest : UiTest {
    RecordingRenderDevice device;
    DrawingTest() { engine.SetService<RenderDevice>(&device); }

    // Every image and sprite display under the roots shows a sprite named after its object.
    static void NameSprites(const std::vector<GameObject*>& roots_, Rect src_ = {0, 0, 10, 10}) {
        for (GameObject* root : roots_) {
            std::vector<Image*> images;
            root->GetComponentsInChildren(images, true);
            for (Image* i : images)
                i->SetSprite(std::make_shared<Sprite>(i->gameObject().name(), i->gameObject().name(), src_));
            std::vector<SpriteRenderer*> sprites;
            root->GetComponentsInChildren(sprites, true);
            for (SpriteRenderer* s : sprites)
                s->SetSprite(std::make_shared<Sprite>(s->gameObject().name(), s->gameObject().name(), src_));
        }
    }
    static std::string ImageNode(const std::string& name_, const std::string& extra_ = "") {
        return R"({ "name": ")" + name_ + R"(", "rect": {}, "components": [ { "type": "Image" } ] )" +
               extra_ + "}";
    }
    static std::string SpriteNode(const std::string& name_, const std::string& layer_, float z_) {
        return R"({ "name": ")" + name_ + R"(", "transform": { "pos": [0, 0, )" + std::to_string(z_) +
               R"(] }, "components": [ { "type": "SpriteRenderer", "sortingLayer": ")" + layer_ +
               R"(" } ] })";
    }
    static std::string CanvasNode(const std::string& name_, int order_, const std::string& children_) {
        return R"({ "name": ")" + name_ +
               R"(", "rect": {}, "components": [ { "type": "Canvas", "sortOrder": )" +
               std::to_string(order_) + R"( }, { "type": "CanvasScaler" } ], "children": [ )" + children_ +
               "] }";
    }
    void ExpectCorners(const Quad& q_, std::initializer_list<Vec2> want_, const std::string& what_) {
        int i = 0;
        for (Vec2 w : want_) {
            EXPECT_NEAR(q_.corners[i].x, w.x, 1e-3) << what_ << " corner " << i;
            EXPECT_NEAR(q_.corners[i].y, w.y, 1e-3) << what_ << " corner " << i;
            ++i;
        }
    }
};

}  // namespace

// Canvases by sort order across two loaded scenes (ties: the earlier scene first), negative sort
// orders behind the world sprites, sprites by layer then depth, hierarchy order inside a canvas;
// inactive objects and disabled graphics are left out.
TEST_F(DrawingTest, OrderAcrossScenesLayersAndHierarchy) {
    TempDir dir;
    dir.Write("Scenes/A.json",
              R"({ "name": "A", "objects": [
        )" + CanvasNode("Sys", 100, ImageNode("A_sys")) +
                  "," + CanvasNode("Bg", -10, ImageNode("A_bg")) + "," +
                  CanvasNode("Main", 0,
                             ImageNode("A_main1", R"(, "children": [ )" + ImageNode("A_main2") + "]") + "," +
                                 ImageNode("A_hidden", R"(, "active": false)") + "," + ImageNode("A_main3")) +
                  "] }");
    dir.Write("Scenes/B.json",
              R"({ "name": "B", "objects": [
        )" + CanvasNode("Top", 5, ImageNode("B_top")) +
                  "," + CanvasNode("Main", 0, ImageNode("B_main")) + "," + SpriteNode("S_front", "Front", 0) +
                  "," + SpriteNode("S_main_near", "Main", 1) + "," + SpriteNode("S_main_far", "Main", 5) +
                  "," + SpriteNode("S_unknown", "Nope", 0) + "," + SpriteNode("S_back", "Back", -3) + "] }");
    engine.assets().SetRoots({dir.str()});
    UseSceneFiles(engine);
    std::vector<GameObject*> roots;
    for (const char* name : {"A", "B"})
        for (GameObject* r : engine.scenes().LoadScene(name).GetRootGameObjects()) roots.push_back(r);
    NameSprites(roots);

    engine.Frame(1.0f / 60);
    EXPECT_EQ(device.Order(),
              (std::vector<std::string>{"A_bg", "S_back", "S_unknown", "S_main_far", "S_main_near", "S_front",
                                        "A_main1", "A_main2", "A_main3", "B_main", "B_top", "A_sys"}));
    EXPECT_EQ(device.frameSize, REFERENCE_SIZE);
    EXPECT_EQ(device.endedFrames, 1);

    Engine::Get().Find("A_main2")->GetComponent<Image>()->SetEnabled(false);
    Engine::Get().Find("Bg")->GetComponent<Canvas>()->SetSortOrder(50);
    ui.SetSortingLayers({"Front", "Default", "Main", "Back"});
    engine.Frame(1.0f / 60);
    EXPECT_EQ(device.Order(),
              (std::vector<std::string>{"S_front", "S_unknown", "S_main_far", "S_main_near", "S_back",
                                        "A_main1", "A_main3", "B_main", "B_top", "A_bg", "A_sys"}));
}

// Quads come out in screen pixels with y down: a rotated, half-transparent image on a 2x screen,
// and a world sprite placed by its pivot.
TEST_F(DrawingTest, QuadsAreFlippedRotatedAndTinted) {
    screen.size = {1280, 2272};
    BuildCanvas("C", 0, R"(
        { "name": "Plain", "rect": { "anchorMin": [0,0], "anchorMax": [0,0], "pivot": [0,0], "pos": [100,200], "size": [50,20] },
          "components": [ { "type": "Image", "color": [1, 0.5, 0.25, 0.5] } ] },
        { "name": "Turned", "rect": { "anchorMin": [0,0], "anchorMax": [0,0], "pivot": [0,0], "pos": [100,200], "size": [50,20], "rot": 90 },
          "components": [ { "type": "Image" } ] })");
    GameObject* sprite = Build(SpriteNode("World", "Default", 0));
    sprite->transform().SetLocalPosition({320, 568, 0});
    NameSprites({Engine::Get().Find("C"), sprite}, {4, 8, 16, 32});

    engine.Frame(1.0f / 60);
    ASSERT_EQ(device.drawn.size(), 3u);
    const Quad& world = device.drawn[0].quad;  // sprites sit behind canvases of sort order 0
    ExpectCorners(world, {{624, 1104}, {656, 1104}, {656, 1168}, {624, 1168}},
                  "world sprite 16x32 at (320,568)");
    const Quad& plain = device.drawn[1].quad;
    ExpectCorners(plain, {{200, 1832}, {300, 1832}, {300, 1872}, {200, 1872}}, "plain");
    EXPECT_EQ(plain.src, (Rect{4, 8, 16, 32}));
    EXPECT_FLOAT_EQ(plain.color.a, 0.5f);
    EXPECT_FLOAT_EQ(plain.color.g, 0.5f);
    // Rotated a quarter turn anticlockwise about its bottom-left corner.
    ExpectCorners(device.drawn[2].quad, {{160, 1872}, {160, 1772}, {200, 1772}, {200, 1872}}, "turned");
}

// A sprite display under a canvas stands where the canvas's own graphics put the same spot, and at
// the canvas's scale, on screens of other shapes and with either scaler match; it still draws in
// the sprite pass, behind the canvas's graphics.
TEST_F(DrawingTest, SpritesUnderACanvasLineUpWithItOnEveryScreen) {
    struct Case {
        IntSize screen;
        float match;
    };
    for (const Case c : {Case{{640, 1136}, 1}, Case{{1080, 2340}, 1}, Case{{1080, 2340}, 0},
                         Case{{768, 1024}, 1}, Case{{768, 1024}, 0}}) {
        SCOPED_TRACE(std::to_string(c.screen.w) + "x" + std::to_string(c.screen.h) + " match " +
                     std::to_string(c.match));
        screen.size = c.screen;
        GameObject* canvas = Build(R"({ "name": "C", "rect": {}, "components": [ { "type": "Canvas" },
            { "type": "CanvasScaler", "match": )" +
                                   std::to_string(c.match) + R"( } ], "children": [
            { "name": "Spot", "rect": { "anchorMin": [0.5,0], "anchorMax": [0.5,0], "pos": [40, 300], "size": [16, 32] },
              "components": [ { "type": "Image" } ],
              "children": [ { "name": "Sprite", "transform": { "scale": [2, 2, 1] },
                              "components": [ { "type": "SpriteRenderer" } ] } ] } ] })");
        NameSprites({canvas}, {0, 0, 8, 16});
        engine.Frame(1.0f / 60);
        ASSERT_EQ(device.Order(), (std::vector<std::string>{"Sprite", "Spot"}));
        const Quad& sprite = device.drawn[0].quad;
        const Quad& spot = device.drawn[1].quad;
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(sprite.corners[i].x, spot.corners[i].x, 1e-2) << "corner " << i;
            EXPECT_NEAR(sprite.corners[i].y, spot.corners[i].y, 1e-2) << "corner " << i;
        }
        const std::optional<Vec2> centre = ui.ScreenPointOf(*Engine::Get().Find("Sprite"));
        ASSERT_TRUE(centre);
        EXPECT_NEAR(centre->x, (spot.corners[0].x + spot.corners[2].x) / 2, 1e-2);
        EXPECT_NEAR(centre->y, (spot.corners[0].y + spot.corners[2].y) / 2, 1e-2);
        engine.Destroy(canvas);
        engine.Frame(1.0f / 60);
    }
}

// A label is rasterised at its on-screen size, wrapped to its rectangle and placed by alignment.
TEST_F(DrawingTest, TextIsPlacedByAlignmentAtScreenSize) {
    screen.size = {1280, 2272};
    GameObject* c = BuildCanvas("C", 0, R"(
        { "name": "Label", "rect": { "anchorMin": [0,0], "anchorMax": [0,0], "pivot": [0,0], "pos": [0,0], "size": [200,100] },
          "components": [ { "type": "Text", "text": "abcd", "fontSize": 20, "alignment": "MiddleCenter" } ] })");
    engine.Frame(1.0f / 60);
    ASSERT_EQ(device.drawn.size(), 1u);
    EXPECT_EQ(device.lastTextPixelSize, 40);
    EXPECT_EQ(device.lastWrapWidth, 400);
    EXPECT_EQ(device.lastTextAlign, TextAlign::Center) << "each line centred in the block too";
    // 40 x 40 pixels of text = 20 x 20 units, centred in 200 x 100.
    ExpectCorners(device.drawn[0].quad,
                  {{180, 2272 - 120}, {220, 2272 - 120}, {220, 2272 - 80}, {180, 2272 - 80}}, "MiddleCenter");
    Text* t = c->child(0)->GetComponent<Text>();
    t->SetAlignment(TextAnchor::LowerRight).SetWrap(false);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(device.lastWrapWidth, 0);
    EXPECT_EQ(device.lastTextAlign, TextAlign::Right);
    ExpectCorners(device.drawn[0].quad, {{360, 2272 - 40}, {400, 2272 - 40}, {400, 2272}, {360, 2272}},
                  "LowerRight");
}

// What lies in a scroll view's viewport is drawn with the viewport as the clip; what follows is not.
TEST_F(DrawingTest, ScrollContentIsClippedToItsViewport) {
    GameObject* c = BuildCanvas("C", 0, R"(
        { "name": "Scroll", "rect": { "anchorMin": [0,0], "anchorMax": [0,0], "pivot": [0,0], "pos": [100,100], "size": [200,300] },
          "components": [ { "type": "ScrollRect", "content": "Scroll/View/Content", "viewport": "Scroll/View" } ],
          "children": [ { "name": "View", "rect": { "anchorMin": [0,0], "anchorMax": [1,1], "size": [0,0] },
            "children": [ { "name": "Content", "rect": { "anchorMin": [0,1], "anchorMax": [0,1], "pivot": [0,1], "size": [200,900] },
              "components": [ { "type": "Image" } ] } ] } ] },
        { "name": "After", "rect": {}, "components": [ { "type": "Image" } ] })");
    NameSprites({c});
    engine.Frame(1.0f / 60);
    ASSERT_EQ(device.Order(), (std::vector<std::string>{"Content", "After"}));
    EXPECT_EQ(device.drawn[0].clip, (Rect{100, REFERENCE_CANVAS.y - 400, 200, 300}));
    EXPECT_EQ(device.drawn[1].clip, Rect{});
    // The pointer cannot reach the content where the viewport hides it.
    EXPECT_TRUE(ui.HitTest(Px(150, 150)));
    EXPECT_FALSE(ui.HitTest(Px(150, 50)));
    // Switched off, it still clips: only its motion stops.
    engine.Find("Scroll")->GetComponent<ScrollRect>()->SetEnabled(false);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(device.drawn[0].clip, (Rect{100, 1136 - 400, 200, 300}));
    EXPECT_FALSE(ui.HitTest(Px(150, 50)));
}

TEST_F(DrawingTest, NothingIsDrawnWithoutADevice) {
    BuildCanvas("C", 0, ImageNode("Img"));
    engine.SetService<RenderDevice>(nullptr);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(device.frames, 0);
}

// Sprites by path and from an atlas by name, as content gives them; a reference that does not
// resolve is logged once and draws nothing, while the rest of the canvas still draws.
TEST_F(DrawingTest, ImagesResolveSpritesFromContentAndSurviveMissingOnes) {
    engine.assets().SetRoots({std::string(MIRABELTO_TEST_FIXTURES) + "/assets"});
    CaptureStderr err;
    BuildCanvas("C", 0, R"(
        { "name": "Wall", "rect": {}, "components": [ { "type": "Image", "sprite": "Sprite/Img/Background/DeviceWall" } ] },
        { "name": "Chara", "rect": { "size": [200, 130] },
          "components": [ { "type": "Image", "atlas": "SpriteAtlas/InGame", "sprite": "normal_1", "preserveAspect": true } ] },
        { "name": "Lost", "rect": {}, "components": [ { "type": "Image", "sprite": "Sprite/Img/NoSuchThing" } ] },
        { "name": "Lost2", "rect": {}, "components": [ { "type": "Image", "atlas": "SpriteAtlas/InGame", "sprite": "nope" } ] })");
    const std::string log = err.Text();
    EXPECT_NE(log.find("Sprite/Img/NoSuchThing"), std::string::npos) << log;
    EXPECT_NE(log.find("SpriteAtlas/InGame#nope"), std::string::npos) << log;
    engine.Frame(1.0f / 60);
    // The pictures are asked of the device before the frame draws them, in the order the canvas
    // was built, each once: the set asked for ahead is the one drawn.
    ASSERT_EQ(device.loaded.size(), 2u);
    EXPECT_NE(device.loaded[0].find("DeviceWall.png"), std::string::npos) << device.loaded[0];
    EXPECT_NE(device.loaded[1].find("InGame.png"), std::string::npos) << device.loaded[1];
    ASSERT_EQ(device.drawn.size(), 2u);
    EXPECT_NE(device.drawn[0].texture.find("DeviceWall.png"), std::string::npos);
    EXPECT_NE(device.drawn[1].texture.find("InGame.png"), std::string::npos);
    EXPECT_EQ(device.drawn[1].quad.src, (Rect{0, 0, 200, 260}));
    // 200 x 260 fitted into 200 x 130: 100 x 130 around the centre (320, 568).
    ExpectCorners(device.drawn[1].quad,
                  {{270, REFERENCE_CANVAS.y - 633},
                   {370, REFERENCE_CANVAS.y - 633},
                   {370, REFERENCE_CANVAS.y - 503},
                   {270, REFERENCE_CANVAS.y - 503}},
                  "fitted");
}
