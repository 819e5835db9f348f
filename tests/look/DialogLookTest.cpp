// Draws every dialog template, open, on the software renderer at 640 x 1136 and checks that it
// builds cleanly and that its panel covers the middle of the screen. With MIRABELTO_LOOK_DIR set
// the frames are kept there as PNGs for a person to look at.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>

#include "game/flow/AppSceneManager.h"
#include "game/scenes/common/AppSceneCommon.h"
#include "game/services/AppResourceManager.h"
#include "game/ui/UIDialogHelpMain.h"
#include "platform/sdl/SdlWindow.h"
#include "support/GameHarness.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

using namespace mirabelto;
using namespace mirabelto::game;

TEST(DialogLook, EveryDialogTemplateBuildsCleanlyAndShowsItsPanel) {
    SdlWindowOptions options;
    options.gameSize = {640, 1136};
    std::string error;
    auto window = SdlWindow::CreateHeadless(options, &error);
    if (!window) GTEST_SKIP() << "no software renderer: " << error;
    test::TempDir temp;
    const char* lookDir = std::getenv("MIRABELTO_LOOK_DIR");
    const std::string dir = lookDir && *lookDir ? lookDir : temp.str();

    for (const char* name :
         {"DialogConfig", "DialogHowTo", "DialogHelp", "DialogRetry", "DialogGalleryConfirm", "DialogQuit"}) {
        SCOPED_TRACE(name);
        test::GameHarness game;
        game.engine.SetService<RenderDevice>(&window->Renderer());
        game.Boot();
        ASSERT_TRUE(game.RunUntil([] {
            return AppSceneManager::Instance() && !AppSceneManager::Instance()->Moving() &&
                   AppSceneManager::Instance()->CurrentScene()->sceneType == AppScene::SceneType::Home;
        }));
        test::LogLines log;
        GameObject* obj = AppResourceManager::CreatePrefab(
            std::string("Dialog/") + name, AppSceneCommon::Instance()->GetCanvas(AppScene::Layer::UI));
        ASSERT_TRUE(obj);
        UIDialog* dialog = obj->GetComponent<UIDialog>();
        ASSERT_TRUE(dialog);
        if (auto* help = dynamic_cast<UIDialogHelpMain*>(dialog)) {
            help->Set("キ");
            help->Play();
        }
        bool open = false;
        dialog->In([&] { open = true; });
        ASSERT_TRUE(game.RunUntil([&] { return open; }, 120));
        game.Frames(20);
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();

        const std::string file = dir + "/" + name + ".png";
        ASSERT_TRUE(window->Renderer().SavePng(file));
        SDL_Surface* loaded = IMG_Load(file.c_str());
        ASSERT_TRUE(loaded);
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(loaded);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->w, 640);
        EXPECT_EQ(s->h, 1136);
        // Just inside the panel's left rim, halfway down: the white card, not the dimmed screen.
        const int x = 640 / 2 - 240, y = 1136 / 2;
        const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        EXPECT_GT(int(p[0]) + p[1] + p[2], 3 * 200) << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
        SDL_FreeSurface(s);
    }
}
