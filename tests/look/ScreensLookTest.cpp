// Draws Home with its round buttons, the gallery and its confirmation, the round's GO! and +1, the
// result board with and without a new best, and the board after a
// share on the software renderer at 640 x 1136, checking that each builds without an error line
// and that what it shows is where the player looks for it. With MIRABELTO_LOOK_DIR set the frames
// are kept there as PNGs for a person to look at.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/InputEvent.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/AppSceneManager.h"
#include "platform/sdl/SdlWindow.h"
#include "support/GameHarness.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

using namespace mirabelto;
using namespace mirabelto::game;

namespace {
using ST = AppScene::SceneType;

struct Look : ::testing::Test {
    std::unique_ptr<SdlWindow> window;
    test::TempDir temp;
    std::string dir;
    std::unique_ptr<test::GameHarness> game;

    void SetUp() override {
        SdlWindowOptions options;
        options.gameSize = {640, 1136};
        std::string error;
        window = SdlWindow::CreateHeadless(options, &error);
        if (!window) GTEST_SKIP() << "no software renderer: " << error;
        const char* lookDir = std::getenv("MIRABELTO_LOOK_DIR");
        dir = lookDir && *lookDir ? lookDir : temp.str();
        game = std::make_unique<test::GameHarness>();
        game->engine.SetService<RenderDevice>(&window->Renderer());
        game->engine.SetPersistentDataPath((temp / "data").string());
        game->Boot();
        ASSERT_TRUE(game->RunUntil([] { return settledIn(ST::Home); }));
    }
    static bool settledIn(ST type_) { return test::GameHarness::SettledIn(type_); }
    UiSystem& ui() { return *game->engine.GetSystem<UiSystem>(); }
    // Presses, lets the opening play out and draws the frame into <dir>/<file_>.png.
    void pressAndKeep(const std::string& button_, const std::string& file_) {
        ASSERT_TRUE(ui().PressObject(button_)) << button_;
        game->Frames(40);
        keep(file_);
    }
    void keep(const std::string& file_) {
        game->engine.RenderNow();
        ASSERT_TRUE(window->Renderer().SavePng(dir + "/" + file_ + ".png"));
    }
    // The pixel at (x_, y_) of a kept frame, y down, as r + g + b.
    int brightness(const std::string& file_, int x_, int y_) {
        SDL_Surface* loaded = IMG_Load((dir + "/" + file_ + ".png").c_str());
        if (!loaded) return -1;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(loaded);
        if (!s) return -1;
        const Uint8* p = static_cast<const Uint8*>(s->pixels) + y_ * s->pitch + x_ * 4;
        const int sum = int(p[0]) + p[1] + p[2];
        SDL_FreeSurface(s);
        return sum;
    }
};
}  // namespace

// The three round buttons sit in the top-right corner, clear of the title; the gallery opens with
// its cards, a card opens the confirmation.
TEST_F(Look, HomeItsGalleryAndTheConfirmation) {
    test::LogLines log;
    keep("Home");
    for (const char* name : {"BtnGallery", "BtnHowTo", "BtnConfig"}) {
        auto p = ui().ScreenPointOf(*game->engine.Find(name));
        ASSERT_TRUE(p);
        EXPECT_GT(p->x, 320) << name;
        EXPECT_LT(p->y, 120) << name;
        // The white face of the round button, not the wall behind it.
        EXPECT_GT(brightness("Home", int(p->x), int(p->y) - 24), 3 * 150) << name;
    }
    pressAndKeep("BtnGallery", "HomeGallery");
    // Inside the first card's picture frame, where the cream of the card shows.
    EXPECT_GT(brightness("HomeGallery", 120, 290), 3 * 180);
    ASSERT_TRUE(ui().PointerDown({320, 360}));
    ui().PointerUp({320, 360});
    game->Frames(40);
    keep("HomeGalleryConfirm");
    EXPECT_GT(brightness("HomeGalleryConfirm", 100, 568), 3 * 200);  // the confirmation's white card
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

// After a share the notice stands over the lower half of the board, clear of its header.
TEST_F(Look, TheResultBoardAfterAShare) {
    test::LogLines log;
    AppSceneManager::Instance()->Next(ST::Result,
                                      std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::SCORE, 12)));
    ASSERT_TRUE(game->RunUntil([] { return settledIn(ST::Result); }));
    game->Frames(40);  // the large banner's ad has come
    keep("ResultBeforeShare");
    pressAndKeep("BtnShare", "ResultShare");
    const auto shared = temp / "data" / "SocialShare" / "screenshot.png";
    ASSERT_TRUE(std::filesystem::exists(shared));
    std::filesystem::copy_file(shared, dir + "/ResultShared.png",
                               std::filesystem::copy_options::overwrite_existing);
    // The shared picture is the board as drawn, without the ad: the score box is the same, the
    // banner's light panel (bottom centre) is not there, and the ad is back on the screen.
    EXPECT_EQ(brightness("ResultShared", 320, 300), brightness("ResultBeforeShare", 320, 300));
    EXPECT_GT(std::abs(brightness("ResultShared", 300, 950) - brightness("ResultBeforeShare", 300, 950)), 60)
        << "the ad is in the shared picture";
    EXPECT_EQ(brightness("ResultShare", 300, 950), brightness("ResultBeforeShare", 300, 950))
        << "the ad did not come back after the capture";
    // The header ribbon stays in view; the notice's cream bubble stands over the lower rows.
    EXPECT_EQ(brightness("ResultShare", 200, 90), brightness("ResultBeforeShare", 200, 90));
    GameObject* notice = game->engine.Find("Notice");
    ASSERT_NE(notice, nullptr);
    auto p = ui().ScreenPointOf(*notice);
    ASSERT_TRUE(p);
    EXPECT_GT(p->y, 400) << "the notice covers the top of the board";
    EXPECT_GT(brightness("ResultShare", int(p->x) - 150, int(p->y)), 3 * 230);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

// The countdown ends on a GO! badge that is gone again a second later; a right call sends a +1 up
// from the score, which fades too.
TEST_F(Look, TheRoundsGoBadgeAndPlusOne) {
    test::LogLines log;
    auto args = std::make_shared<SceneArgs>();
    args->Set(SceneArgs::LEVEL, AppGame::Level::Easy);
    AppSceneManager::Instance()->Next(ST::InGame, args);
    ASSERT_TRUE(game->RunUntil([this] { return game->engine.Find("Go") != nullptr; }, 60 * 8));
    GameObject* go = game->engine.Find("Go");
    game->Frames(6);
    keep("RoundGo");
    EXPECT_GT(go->GetComponent<Image>()->alpha(), 0.9f);
    EXPECT_EQ(game->engine.Find("Frame"), nullptr) << "the 3-2-1 bubble still shows under GO!";
    game->Frames(60);
    EXPECT_EQ(go->GetComponent<Image>()->alpha(), 0.0f) << "GO! stays over the line";
    // Left and Right in turn until one is the right call.
    Text* score = game->engine.Find("Score")->GetComponent<Text>();
    for (int i = 0; i < 12 && score->text() == "0"; ++i) {
        InputEvent key;
        key.kind = InputEvent::Kind::Key;
        key.key = i % 2 ? "Right" : "Left";
        game->engine.PushInput(key);
        game->Frames(30);
    }
    ASSERT_EQ(score->text(), "1");
    GameObject* plus = game->engine.Find("Plus");
    ASSERT_NE(plus, nullptr);
    keep("RoundPlusOne");
    game->Frames(60);
    EXPECT_EQ(plus->GetComponent<Text>()->alpha(), 0.0f);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

// A round that raised the best shows the ribbon over the score; one that did not shows none.
TEST_F(Look, TheResultBoardWithAndWithoutANewBest) {
    for (const bool best : {true, false}) {
        SCOPED_TRACE(best ? "new best" : "no new best");
        auto args = std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::SCORE, 12));
        if (best) args->Set(SceneArgs::NEW_BEST, std::int32_t(1));
        AppSceneManager::Instance()->Next(ST::Result, args);
        ASSERT_TRUE(game->RunUntil([] { return settledIn(ST::Result); }));
        game->Frames(15);
        keep(best ? "ResultNewBestBurst" : "ResultNoNewBestBurst");
        game->Frames(90);  // the sparkles flown
        keep(best ? "ResultNewBest" : "ResultNoNewBest");
        EXPECT_EQ(game->engine.Find("NewBest") != nullptr, best);
        // The ribbon's red band, right of the big score; the cream score box without it.
        const int shown = brightness(best ? "ResultNewBest" : "ResultNoNewBest", 430, 225);
        if (best)
            EXPECT_LT(shown, 3 * 150);
        else
            EXPECT_GT(shown, 3 * 200);
    }
}
