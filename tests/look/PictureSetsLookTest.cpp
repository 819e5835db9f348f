// Pictures made for where they are shown: the characters' pictures carry no ground shadow (the line
// and Home stand them on a shadow picture of their own, so a body tumbling into the pile has none),
// and a 2x screen shows the same screen as 1x, laid out the same, from the 2x pictures.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/PictureScale.h"
#include "engine/render/SpriteRenderer.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/ingame/InGameCharacters.h"
#include "mirabelto/BuildTree.h"
#include "platform/sdl/SdlWindow.h"
#include "support/GameHarness.h"
#include "support/PngPixels.h"
#include "support/TempDir.h"

using namespace mirabelto;
using namespace mirabelto::game;

namespace {
using ST = AppScene::SceneType;

using Picture = test::PngPixels;

int alpha(Uint32 argb_) {
    return int(argb_ >> 24);
}

}  // namespace

// Below the shoes (the lowest 2% of each picture, where the baked shadow's lower half lay at about
// 15% opacity) every character picture is clear, in every set, while the shoes just above are
// drawn: nothing under a body shows when it lies tilted in the pile.
TEST(PictureSets, CharacterPicturesCarryNoGroundShadowInAnySet) {
    std::vector<std::string> pictures;
    for (int id = 1; id <= 10; ++id) pictures.push_back("Sprite/Img/Character/normal_" + std::to_string(id));
    pictures.push_back("Sprite/Img/Home/Ojisan");
    pictures.push_back("Sprite/Img/Home/Obasan");
    for (const std::string& rel : pictures)
        for (const char* set : {"", "@2x", "@3x"}) {
            const std::string file = std::string(build::GeneratedContentDir) + "/" + rel + set + ".png";
            SCOPED_TRACE(file);
            const Picture p = test::LoadPngPixels(file);
            ASSERT_GT(p.h, 0) << IMG_GetError();
            const int band = p.h - p.h * 98 / 100;
            int shadowed = 0, shoes = 0;
            for (int y = p.h - band; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x) shadowed += alpha(p.at(x, y)) > 0;
            for (int y = p.h - 3 * band; y < p.h - band; ++y)
                for (int x = 0; x < p.w; ++x) shoes += alpha(p.at(x, y)) == 255;
            EXPECT_EQ(shadowed, 0) << "pixels drawn in the lowest " << band << " rows";
            EXPECT_GT(shoes, 0) << "no feet just above: the band is not below the feet";
        }
}

// In the round every character standing in line is drawn on the ground shadow (a picture of its
// own, under the character and over the belt), and one sorted right falls without it.
TEST(PictureSets, TheLineStandsOnShadowsAndAFallingCharacterHasNone) {
    test::TempDir temp;
    test::GameHarness game;
    game.engine.SetPersistentDataPath((temp / "data").string());
    game.Boot();
    ASSERT_TRUE(game.RunUntil([] { return test::GameHarness::SettledIn(ST::Home); }));
    auto args = std::make_shared<SceneArgs>();
    args->Set(SceneArgs::LEVEL, AppGame::Level::Easy);
    AppSceneManager::Instance()->Next(ST::InGame, args);
    ASSERT_TRUE(game.RunUntil([] { return test::GameHarness::SettledIn(ST::InGame); }, 1200));
    game.Frames(10);
    GameObject* charas = game.engine.Find("Charas");
    ASSERT_NE(charas, nullptr);
    auto* line = charas->GetComponent<InGameCharacters>();
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->Ready());
    for (const auto& ref : line->Charas()) {
        const InGameCharacter* c = ref.Get();
        ASSERT_NE(c, nullptr);
        const SpriteRenderer* shadow = c->ShadowImg();
        ASSERT_NE(shadow, nullptr);
        EXPECT_TRUE(shadow->isActiveAndEnabled());
        ASSERT_NE(shadow->sprite(), nullptr);
        EXPECT_EQ(shadow->sprite()->name(), "GroundShadow");
        const float z = shadow->transform().localPosition().z;
        EXPECT_GT(z, c->CharaImg()->transform().localPosition().z) << "the shadow is drawn under the body";
        EXPECT_LT(z, c->BeltImg()->transform().localPosition().z) << "and over the belt";
    }
    InGameCharacter* sorted = line->IsOjisanNext() ? line->JudgeOji() : line->JudgeOba();
    ASSERT_NE(sorted, nullptr);
    game.Frames(5);
    EXPECT_TRUE(sorted->IsAlive()) << "still falling";
    EXPECT_FALSE(sorted->ShadowImg()->enabled());
}

// Home on a 2x screen: drawn from the 2x pictures, and laid out as at 1x, so the 2x frame
// averaged down to 1x is the 1x frame but for the edges the sharper pictures draw differently.
TEST(PictureSets, A2xScreenShowsTheSameScreenFromThe2xPictures) {
    test::TempDir temp;
    const char* lookDir = std::getenv("MIRABELTO_LOOK_DIR");
    const std::string dir = lookDir && *lookDir ? lookDir : temp.str();
    Picture frames[2];
    for (int scale : {1, 2}) {
        SdlWindowOptions options;
        options.gameSize = {640 * scale, 1136 * scale};
        std::string error;
        auto window = SdlWindow::CreateHeadless(options, &error);
        if (!window) GTEST_SKIP() << "no software renderer: " << error;
        test::GameHarness game({}, window->ViewportSize());
        game.engine.SetService<RenderDevice>(&window->Renderer());
        game.engine.SetPersistentDataPath((temp / ("data" + std::to_string(scale))).string());
        // The figures are stretched a little past 2.25 pixels a texel here and take 3x: large
        // turned pictures, which the software renderer must draw in pieces.
        game.Boot();
        ASSERT_TRUE(game.RunUntil([] { return test::GameHarness::SettledIn(ST::Home); }));
        game.Frames(30);
        EXPECT_EQ(PictureScale::Current(), scale);
        game.engine.RenderNow();
        const std::string file = dir + "/pictures-home-" + std::to_string(scale) + "x.png";
        ASSERT_TRUE(window->Renderer().SavePng(file));
        frames[scale - 1] = test::LoadPngPixels(file);
    }
    const Picture& one = frames[0];
    const Picture& two = frames[1];
    ASSERT_EQ(two.w, one.w * 2);
    ASSERT_EQ(two.h, one.h * 2);
    // The 2x frame averaged down to 1x; then both softened (a 5 x 5 box), so what the sharper
    // pictures draw differently along edges fades and only what moved stays.
    const int w = one.w, h = one.h;
    std::vector<int> a(std::size_t(w) * h * 3), b(a.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const int shift = 8 * c;
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) sum += int(two.at(2 * x + dx, 2 * y + dy) >> shift & 0xff);
                const std::size_t i = (std::size_t(y) * w + x) * 3 + c;
                a[i] = int(one.at(x, y) >> shift & 0xff);
                b[i] = sum / 4;
            }
    auto soften = [w, h](std::vector<int>& v_) {
        std::vector<int> t(v_.size());
        for (int pass = 0; pass < 2; ++pass) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 3; ++c) {
                        int sum = 0;
                        for (int k = -2; k <= 2; ++k) {
                            const int xx = pass == 0 ? std::clamp(x + k, 0, w - 1) : x;
                            const int yy = pass == 1 ? std::clamp(y + k, 0, h - 1) : y;
                            sum += v_[(std::size_t(yy) * w + xx) * 3 + c];
                        }
                        t[(std::size_t(y) * w + x) * 3 + c] = sum / 5;
                    }
            v_.swap(t);
        }
    };
    soften(a);
    soften(b);
    long off = 0;
    for (std::size_t i = 0; i < a.size(); i += 3)
        for (int c = 0; c < 3; ++c)
            if (std::abs(a[i + c] - b[i + c]) > 32) {
                ++off;
                break;
            }
    // Measured: about 600 pixels of Home's 727,040 (edges of the swaying figures and of the text);
    // the same frame shifted by 2 pixels puts about 95,000 off.
    EXPECT_LT(off, long(w) * h / 200) << off << " pixels differ after softening";
}
