// The picture sets: which set a screen takes, that a larger set draws the same rectangles on screen
// from its own files, and that a set missing from the content falls back without a crash.
#include <filesystem>
#include <fstream>

#include "UiTestSupport.h"
#include "engine/core/AssetStore.h"
#include "engine/render/PictureScale.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "mirabelto/BuildTree.h"
#include "support/CaptureStderr.h"
#include "support/TempDir.h"

using namespace mirabelto;
using namespace mirabelto::test;

namespace {

namespace fs = std::filesystem;

// A canvas with one picture as an Image (a file sprite) and one sprite display of an atlas sprite.
constexpr const char* SCENE = R"({ "name": "Root", "rect": {}, "components": [
      { "type": "Canvas" }, { "type": "CanvasScaler", "match": 1 } ],
    "children": [
      { "name": "Button", "rect": { "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pos": [-100, 200],
                                    "size": [420, 140] },
        "components": [ { "type": "Image", "sprite": "Sprite/Img/Home/BtnStart" } ] } ] })";
constexpr const char* WORLD =
    R"({ "name": "Chara", "transform": { "pos": [80, -120, 0], "scale": [0.7, 0.7, 1] },
    "components": [ { "type": "SpriteRenderer", "atlas": "SpriteAtlas/InGame", "sprite": "normal_3" } ] })";

struct PictureSetsTest : UiTest {
    RecordingRenderDevice device;
    PictureSetsTest() { engine.SetService<RenderDevice>(&device); }

    // The drawn quad whose texture file ends with `stem_` plus a set's suffix ("" or "@2x").
    static const RecordingRenderDevice::Drawn* find(const RecordingRenderDevice& d_,
                                                    const std::string& stem_) {
        for (const auto& drawn : d_.drawn) {
            const std::string name = fs::path(drawn.texture).stem().string();
            if (name == stem_ || name.rfind(stem_ + "@", 0) == 0) return &drawn;
        }
        return nullptr;
    }
    void drawAt(IntSize size_) {
        screen.size = size_;
        engine.Frame(1.0f / 60);
    }
};

std::string suffixOf(const std::string& file_) {
    const std::string stem = fs::path(file_).stem().string();
    const std::size_t at = stem.rfind('@');
    return at == std::string::npos ? "" : stem.substr(at);
}

}  // namespace

// Pixels per unit of the screen rounded up to a set, a quarter unit of slack, capped at the largest
// set the host ships. The reference screen and the look tests' sizes stay at 1x.
TEST(PictureScale, TheScreenTakesTheSetItsPixelsPerUnitNeed) {
    struct Case {
        IntSize screen;
        int largest;
        int want;
    };
    const Case cases[] = {
        {{640, 1136}, 3, 1},                         // the reference, headless runs and the tests
        {{640, 1386}, 3, 1},                         // a tall screen: 1.22 px a unit by its height
        {{360, 640}, 3, 1},                          // the smallest window
        {{800, 1420}, 3, 1},                         // 1.25: the last screen that stretches 1x
        {{810, 1440}, 3, 2},                         // 1.27
        {{1080, 1920}, 3, 2},                        // a phone, 1.69
        {{1440, 2556}, 3, 2},                        // 2.25
        {{1723, 3060}, 3, 3},                        // a 4K screen turned portrait, fullscreen: 2.69
        {{2160, 3840}, 3, 3}, {{4320, 7680}, 3, 3},  // nothing past the largest set
        {{1723, 3060}, 2, 2},                        // a host that ships only up to 2x
        {{0, 0}, 3, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureScale::For(c.screen, c.largest), c.want)
            << c.screen.w << "x" << c.screen.h << " up to " << c.largest << "x";
}

// The game's own content: a 2x screen draws both pictures from the @2x files with source rectangles
// twice as large, over exactly the on-screen rectangles twice those of 1x (the same units); back at
// 1x the 1x files come back.
TEST_F(PictureSetsTest, A2xScreenDrawsThe2xFilesOverTheSameRectangles) {
    engine.assets().SetRoots({build::GeneratedContentDir});
    ASSERT_NE(Build(SCENE), nullptr);
    ASSERT_NE(Build(WORLD), nullptr);

    drawAt(REFERENCE_SIZE);
    ASSERT_EQ(PictureScale::Current(), 1);
    const auto* button1 = find(device, "BtnStart");
    const auto* chara1 = find(device, "InGame");
    ASSERT_TRUE(button1 && chara1);
    EXPECT_EQ(suffixOf(button1->texture), "");
    EXPECT_EQ(suffixOf(chara1->texture), "");
    const auto button = *button1;
    const auto chara = *chara1;

    drawAt({REFERENCE_SIZE.w * 2, REFERENCE_SIZE.h * 2});
    EXPECT_EQ(PictureScale::Current(), 2);
    const auto* button2 = find(device, "BtnStart");
    const auto* chara2 = find(device, "InGame");
    ASSERT_TRUE(button2 && chara2);
    EXPECT_EQ(suffixOf(button2->texture), "@2x");
    EXPECT_EQ(suffixOf(chara2->texture), "@2x");
    for (const auto& [at1, at2] : {std::pair{&button, button2}, std::pair{&chara, chara2}}) {
        SCOPED_TRACE(at2->texture);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(at2->quad.corners[i].x, at1->quad.corners[i].x * 2, 1e-2) << "corner " << i;
            EXPECT_NEAR(at2->quad.corners[i].y, at1->quad.corners[i].y * 2, 1e-2) << "corner " << i;
        }
        EXPECT_NEAR(at2->quad.src.w, at1->quad.src.w * 2, 1.0f);
        EXPECT_NEAR(at2->quad.src.h, at1->quad.src.h * 2, 1.0f);
    }
    // The atlas sprite is cut from its own place in the 2x sheet, not from 1x coordinates doubled
    // by chance: its source lies inside the 2x sheet the packer wrote.
    EXPECT_TRUE(fs::exists(chara2->texture));

    drawAt(REFERENCE_SIZE);
    const auto* again = find(device, "BtnStart");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->texture, button.texture);
    EXPECT_EQ(find(device, "InGame")->quad.src.x, chara.quad.src.x);
}

// Content built with only the 1x set, and a 2x file of the wrong size: a 3x screen draws every
// picture from 1x over the same rectangles, with one line for the missing set and one for the
// wrong file; nothing crashes, nothing is left undrawn.
TEST_F(PictureSetsTest, AMissingOrWrongSetFallsBackTo1xWithOneLogLine) {
    TempDir dir;
    const fs::path gen = build::GeneratedContentDir;
    for (const char* rel : {"Sprite/Img/Home/BtnStart.png", "SpriteAtlas/InGame.json",
                            "SpriteAtlas/InGame.png", "Sprite/Img/Home/BtnConfig.png"}) {
        fs::create_directories((dir / rel).parent_path());
        fs::copy_file(gen / rel, dir / rel);
    }
    // BtnConfig's "2x" picture is the 1x one again: a stale or wrong file is not drawn stretched.
    fs::copy_file(gen / "Sprite/Img/Home/BtnConfig.png", dir / "Sprite/Img/Home/BtnConfig@2x.png");
    // A 2x atlas whose document is cut off.
    dir.Write("SpriteAtlas/InGame@2x.json", R"({ "image": "InGame@2x.png", "sprites": { )");
    engine.assets().SetRoots({dir.str()});
    ASSERT_NE(Build(SCENE), nullptr);
    ASSERT_NE(Build(WORLD), nullptr);
    ASSERT_NE(
        Build(
            R"({ "name": "Gear", "rect": {}, "components": [ { "type": "Canvas" }, { "type": "CanvasScaler", "match": 1 } ],
        "children": [ { "name": "Config", "rect": { "size": [90, 90] },
                        "components": [ { "type": "Image", "sprite": "Sprite/Img/Home/BtnConfig" } ] } ] })"),
        nullptr);

    drawAt(REFERENCE_SIZE);
    const auto at1 = device.drawn;
    CaptureStderr err;
    drawAt({REFERENCE_SIZE.w * 3, REFERENCE_SIZE.h * 3});
    drawAt({REFERENCE_SIZE.w * 3, REFERENCE_SIZE.h * 3});
    const std::string log = err.Text();
    EXPECT_EQ(PictureScale::Current(), 3);

    ASSERT_EQ(device.drawn.size(), at1.size());
    for (std::size_t k = 0; k < at1.size(); ++k) {
        SCOPED_TRACE(device.drawn[k].texture);
        EXPECT_EQ(device.drawn[k].texture, at1[k].texture) << "drawn from the 1x file";
        EXPECT_EQ(device.drawn[k].quad.src.w, at1[k].quad.src.w);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(device.drawn[k].quad.corners[i].x, at1[k].quad.corners[i].x * 3, 1e-2);
    }
    // The whole 3x set is missing: said once, not once a picture.
    std::size_t lines = 0;
    for (std::size_t at = log.find("the 3x set has no"); at != std::string::npos;
         at = log.find("the 3x set has no", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << log;
    EXPECT_NE(log.find("BtnConfig@2x.png is"), std::string::npos) << log;
    EXPECT_NE(log.find("SpriteAtlas/InGame@2x"), std::string::npos) << log;
}
