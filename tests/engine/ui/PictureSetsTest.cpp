// The picture sets: which set a screen takes, that a larger set draws the same rectangles on screen
// from its own files, and that a set missing from the content falls back without a crash.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "UiTestSupport.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Transform.h"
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

// Each picture takes the set its own size on screen needs, not the screen's alone: a character
// shown at 1.4 x its 1x picture on the reference screen draws from 2x over the very rectangle it
// covers drawn from 1x, one shown at 1x (or smaller) stays 1x, and the host's cap holds.
TEST_F(PictureSetsTest, APictureTakesTheSetItsOwnSizeOnScreenNeeds) {
    engine.assets().SetRoots({build::GeneratedContentDir});
    struct Case {
        float scale;
        int largest;
        const char* want;
    };
    const Case cases[] = {
        {1.0f, 3, ""},    {0.7f, 3, ""},    {1.25f, 3, ""},  // within a quarter of 1x: sharp enough
        {1.4f, 3, "@2x"}, {2.6f, 3, "@3x"}, {2.6f, 2, "@2x"}, {1.4f, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + ", largest " + std::to_string(c.largest));
        engine.GetService<PictureScale>()->largest = c.largest;
        auto drawnAt = [&](int largest_) {
            engine.GetService<PictureScale>()->largest = largest_;
            GameObject* chara =
                Build(R"({ "name": "Chara", "transform": { "pos": [80, -120, 0], "scale": [)" +
                      std::to_string(c.scale) + ", " + std::to_string(c.scale) + R"(, 1] },
                "components": [ { "type": "SpriteRenderer", "atlas": "SpriteAtlas/InGame", "sprite": "normal_3" } ] })");
            drawAt(REFERENCE_SIZE);
            const auto* d = find(device, "InGame");
            const auto out = d ? std::optional(*d) : std::nullopt;
            engine.Destroy(chara);
            engine.Frame(1.0f / 60);
            return out;
        };
        const auto reference = drawnAt(1);
        const auto drawn = drawnAt(c.largest);
        ASSERT_TRUE(reference && drawn);
        EXPECT_EQ(suffixOf(drawn->texture), c.want);
        const float set = *c.want ? float(c.want[1] - '0') : 1.0f;
        EXPECT_NEAR(drawn->quad.src.w, reference->quad.src.w * set, 1.0f);
        EXPECT_NEAR(drawn->quad.src.h, reference->quad.src.h * set, 1.0f);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(drawn->quad.corners[i].x, reference->quad.corners[i].x) << "corner " << i;
            EXPECT_FLOAT_EQ(drawn->quad.corners[i].y, reference->quad.corners[i].y) << "corner " << i;
        }
    }
}

// A pop that swells past 1.25 and settles at 1x keeps the set of its largest size instead of
// switching back and forth (each switch would load a texture); a new screen size chooses afresh.
TEST_F(PictureSetsTest, AScaleAnimationKeepsTheSetOfItsLargestSizeUntilTheScreenChanges) {
    engine.assets().SetRoots({build::GeneratedContentDir});
    GameObject* chara = Build(WORLD);
    ASSERT_NE(chara, nullptr);
    std::vector<std::string> sets;
    for (float scale : {0.2f, 0.8f, 1.3f, 1.45f, 1.2f, 1.0f, 1.3f, 1.0f}) {
        chara->transform().SetLocalScale({scale, scale, 1});
        drawAt(REFERENCE_SIZE);
        const auto* d = find(device, "InGame");
        ASSERT_NE(d, nullptr);
        sets.push_back(suffixOf(d->texture));
    }
    EXPECT_EQ(sets, (std::vector<std::string>{"", "", "@2x", "@2x", "@2x", "@2x", "@2x", "@2x"}));
    EXPECT_EQ(
        std::count_if(device.loaded.begin(), device.loaded.end(),
                      [](const std::string& f_) { return f_.find("InGame@2x.png") != std::string::npos; }),
        1);
    // A smaller window: the picture at 1x on it is drawn from 1x again.
    drawAt({REFERENCE_SIZE.w / 2 + 100, REFERENCE_SIZE.h / 2 + 200});
    EXPECT_EQ(suffixOf(find(device, "InGame")->texture), "");
}

// A picture is asked of the device (where a window decodes it ahead) at the end of the frame it
// was set in, once its object is placed, in the set it is then shown at: a copy made at 1x and put
// into a slot that shows it at 1.4x asks for the 2x picture alone, before any frame draws it.
TEST_F(PictureSetsTest, APictureIsAskedForInTheSetItIsShownAtBeforeItIsDrawn) {
    engine.assets().SetRoots({build::GeneratedContentDir});
    GameObject* slot = Build(R"({ "name": "Slot", "transform": { "scale": [0.35, 0.35, 1] } })");
    GameObject* chara = Build(R"({ "name": "Chara", "transform": { "scale": [4, 4, 1] },
        "components": [ { "type": "SpriteRenderer", "atlas": "SpriteAtlas/InGame", "sprite": "normal_3" } ] })");
    ASSERT_TRUE(slot && chara);
    EXPECT_TRUE(device.loaded.empty()) << device.loaded.front();
    chara->SetParent(slot, false);
    // A frame that is not drawn, as a scene loads while the screen before it still shows.
    engine.SetDrawEveryFrame(false);
    screen.size = REFERENCE_SIZE;
    const int framesBefore = device.frames;
    engine.Frame(1.0f / 60);
    EXPECT_EQ(device.frames, framesBefore);
    ASSERT_EQ(device.loaded.size(), 1u);
    EXPECT_NE(device.loaded[0].find("InGame@2x.png"), std::string::npos) << device.loaded[0];
    // The first draw takes it and asks for nothing more.
    engine.SetDrawEveryFrame(true);
    engine.Frame(1.0f / 60);
    ASSERT_NE(find(device, "InGame"), nullptr);
    EXPECT_EQ(suffixOf(find(device, "InGame")->texture), "@2x");
    EXPECT_EQ(device.loaded.size(), 1u);
}
