// Switches the language while the game runs, on every screen (Home, each of its dialogs and its
// quit question, the pre-game screen, the round, the pile, the result board and its share notice),
// and reads every label drawn on the software renderer: a label named by key shows that key's text
// in the language now chosen, no label still shows a line that only the other catalogue has, and
// no text runs out of its rectangle. With MIRABELTO_LOOK_DIR set each screen is kept there in each language.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/InputEvent.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/text/Localization.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/app/SceneArgs.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/home/HomeGallery.h"
#include "game/services/AppLanguage.h"
#include "game/ui/UIDialogRetryMain.h"
#include "platform/sdl/SdlWindow.h"
#include "support/GameHarness.h"
#include "support/TempDir.h"

using namespace mirabelto;
using namespace mirabelto::game;

namespace {
using ST = AppScene::SceneType;

std::vector<std::string> lines(const std::string& text_) {
    std::vector<std::string> out;
    std::istringstream in(text_);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

struct LanguageSwitch : ::testing::Test {
    std::unique_ptr<SdlWindow> window;
    test::TempDir temp;
    std::unique_ptr<test::GameHarness> game;

    void SetUp() override {
        SdlWindowOptions options;
        options.gameSize = {640, 1136};
        std::string error;
        window = SdlWindow::CreateHeadless(options, &error);
        if (!window) GTEST_SKIP() << "no software renderer: " << error;
        game = std::make_unique<test::GameHarness>();
        game->engine.SetService<RenderDevice>(&window->Renderer());
        game->engine.SetPersistentDataPath((temp / "data").string());
        game->Boot();
        ASSERT_TRUE(game->RunUntil([] { return test::GameHarness::SettledIn(ST::Home); }));
    }
    UiSystem& ui() { return *game->engine.GetSystem<UiSystem>(); }
    Localization& texts() { return *Localization::Of(game->engine); }

    // The lines only `code_`'s catalogue has: shown in the other language, they are left over.
    // A language's own name is the exception: the picker shows each in its own.
    std::set<std::string> onlyIn(const std::string& code_, const std::string& other_) {
        std::set<std::string> mine, theirs;
        for (const auto& [key, text] : texts().CatalogueOf(code_)->entries())
            for (const std::string& l : lines(key == "language.name" ? std::string() : text))
                if (l.find('{') == std::string::npos) mine.insert(l);
        for (const auto& [key, text] : texts().CatalogueOf(other_)->entries())
            for (const std::string& l : lines(text)) theirs.insert(l);
        std::set<std::string> out;
        for (const std::string& l : mine)
            if (!theirs.count(l)) out.insert(l);
        return out;
    }

    // Every label drawn now, in every loaded scene and the persistent objects.
    std::vector<Text*> labels() {
        std::vector<Text*> out;
        SceneManager& sm = game->engine.scenes();
        std::vector<GameObject*> roots = sm.persistentScene().GetRootGameObjects();
        for (Scene* s : sm.loadedScenes())
            for (GameObject* r : s->GetRootGameObjects()) roots.push_back(r);
        for (GameObject* r : roots) r->GetComponentsInChildren<Text>(out);
        return out;
    }

    // Switches to each language in turn (and back), draws, and checks every label; `where_` names
    // the screen in failures. Returns how many labels with text were drawn in the last language.
    int checkScreen(const std::string& where_) {
        int shown = 0;
        for (const std::string code : {"en", "ja", "en"}) {
            const std::string other = code == "en" ? "ja" : "en";
            EXPECT_TRUE(SwitchLanguage(game->engine, code));
            game->Frames(2);
            game->engine.RenderNow();
            if (const char* keep = std::getenv("MIRABELTO_LOOK_DIR"); keep && *keep) {
                std::string file = where_ + "-" + code + ".png";
                std::replace(file.begin(), file.end(), ' ', '-');
                window->Renderer().SavePng(std::string(keep) + "/" + file);
            }
            const std::set<std::string> leftOver = onlyIn(other, code);
            shown = 0;
            for (Text* t : labels()) {
                if (!t->gameObject().activeInHierarchy() || t->text().empty()) continue;
                ++shown;
                const std::string name = where_ + " " + code + " " + t->gameObject().name();
                if (!t->key().empty()) {
                    EXPECT_EQ(t->text(), texts().Get(t->key())) << name;
                }
                for (const std::string& l : lines(t->text()))
                    EXPECT_FALSE(leftOver.count(l)) << name << " still shows \"" << l << "\"";
                const Vec2 box = t->gameObject().rectTransform()->Size();
                const Vec2 drawn = t->shownSize();
                EXPECT_GT(drawn.x, 0) << name << " drew nothing: \"" << t->text() << "\"";
                // A pixel of rounding either way.
                EXPECT_LE(drawn.x, box.x + 1) << name << " is wider than its box: \"" << t->text() << "\"";
                EXPECT_LE(drawn.y, box.y + 1) << name << " is taller than its box: \"" << t->text() << "\"";
            }
        }
        return shown;
    }
    static GameObject* named(GameObject* root_, const std::string& name_) {
        if (root_->name() == name_) return root_;
        for (const auto& c : root_->children())
            if (GameObject* found = named(c.get(), name_)) return found;
        return nullptr;
    }
    // On the drawn page: the rose Oba button left of the blue Oji one, as in the round.
    void expectObaLeftOfOji() {
        game->engine.RenderNow();
        const std::string file = (temp / "page2.png").string();
        ASSERT_TRUE(window->Renderer().SavePng(file));
        SDL_Surface* loaded = IMG_Load(file.c_str());
        ASSERT_NE(loaded, nullptr);
        SDL_Surface* px = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(px, nullptr);
        auto at = [&](const char* name_) {
            const auto p = ui().ScreenPointOf(*game->engine.Find(name_));
            // Towards the button's left edge: its face, clear of the picture and the lettering.
            const int x = int(p->x) - 75, y = int(p->y);
            const Uint8* c = static_cast<const Uint8*>(px->pixels) + y * px->pitch + x * 4;
            return std::make_pair(p->x, int(c[2]) - int(c[0]));  // blue minus red
        };
        const auto oba = at("BtnOba"), oji = at("BtnOji");
        SDL_FreeSurface(px);
        EXPECT_LT(oba.first, oji.first) << "Oba is not left of Oji on how-to page 2";
        EXPECT_LT(oba.second, 0) << "the left button is not the rose one";
        EXPECT_GT(oji.second, 0) << "the right button is not the blue one";
    }
    void press(const std::string& button_) {
        ASSERT_TRUE(ui().PressObject(button_)) << button_;
        game->Frames(40);
    }
    void moveTo(ST type_, std::shared_ptr<SceneArgs> args_) {
        AppSceneManager::Instance()->Next(type_, std::move(args_));
        ASSERT_TRUE(game->RunUntil([type_] { return test::GameHarness::SettledIn(type_); }, 900));
        game->Frames(60);
    }
};
}  // namespace

TEST_F(LanguageSwitch, EveryScreenShowsOnlyTheChosenLanguageAndEveryLabelFits) {
    ASSERT_TRUE(texts().Has("en") && texts().Has("ja"));
    EXPECT_GT(checkScreen("Home"), 0);
    for (const char* dialog : {"BtnConfig", "BtnHowTo", "BtnGallery"}) {
        press(dialog);
        EXPECT_GT(checkScreen(dialog), 1) << dialog;
        if (std::string(dialog) == "BtnHowTo")
            for (int page = 2; page <= 3; ++page) {
                press("BtnNextPage");
                checkScreen("how-to page " + std::to_string(page));
                if (page == 2) expectObaLeftOfOji();
            }
        if (std::string(dialog) == "BtnGallery") {
            // The first card, as a tap on it opens it: its caption is built in code.
            std::vector<HomeGallery*> galleries;
            for (Scene* s : game->engine.scenes().loadedScenes())
                for (GameObject* r : s->GetRootGameObjects())
                    r->GetComponentsInChildren<HomeGallery>(galleries);
            ASSERT_EQ(galleries.size(), 1u);
            galleries[0]->Show(0);
            game->Frames(40);
            checkScreen("gallery card");
            ASSERT_TRUE(ui().PressObject(*named(&galleries[0]->confirm()->gameObject(), "BtnClose")));
            game->Frames(40);
        }
        press("BtnClose");
    }
    // Escape on Home asks whether to quit; NO closes the question.
    InputEvent escape;
    escape.kind = InputEvent::Kind::Key;
    escape.key = "Escape";
    game->engine.PushInput(escape);
    game->Frames(40);
    EXPECT_GT(checkScreen("quit question"), 2);
    press("BtnNo");
    ASSERT_FALSE(game->engine.quitRequested());
    moveTo(ST::InGamePrev,
           std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::LEVEL, AppGame::Level::Easy)));
    EXPECT_GT(checkScreen("pre-game"), 0);
    moveTo(ST::InGame, std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::LEVEL, AppGame::Level::Easy)));
    EXPECT_GT(checkScreen("round"), 1);
    ASSERT_TRUE(game->RunUntil([] { return test::GameHarness::SettledIn(ST::InGameEnd); }, 60 * 40));
    game->Frames(120);
    EXPECT_GT(checkScreen("pile"), 0);
    moveTo(ST::Result, std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::SCORE, 12)));
    EXPECT_GT(checkScreen("result"), 4);
    press("BtnShare");
    checkScreen("share notice");
    // The notice is built in code: it follows the switch too.
    const Text* notice = nullptr;
    for (Text* t : labels())
        if (t->gameObject().activeInHierarchy() &&
            t->text().find(texts().GetIn("en", "result.copied")) != std::string::npos)
            notice = t;
    EXPECT_NE(notice, nullptr) << "no share notice in English after the switch";
}

// The settings' picker switches the open dialog and the screen under it at once, marks the language
// shown, and keeps the pick for the next run (which a --lang or the environment does not).
TEST_F(LanguageSwitch, ThePickerSwitchesAtOnceAndTheNextRunKeepsThePick) {
    press("BtnConfig");
    ASSERT_EQ(texts().Language(), "ja");
    press("BtnLangEn");
    EXPECT_EQ(texts().Language(), "en");
    EXPECT_EQ(game->prefs.GetString("Sound_Language"), "en");
    std::set<std::string> words;
    for (Text* t : labels())
        if (t->gameObject().activeInHierarchy()) words.insert(t->text());
    EXPECT_TRUE(words.count("Settings") && words.count("Oji? Oba?") && words.count("日本語") &&
                words.count("English"));
    auto colorOf = [&](const char* button_) {
        return game->engine.Find(button_)->GetComponent<Image>()->color();
    };
    const Color picked = colorOf("BtnLangEn");
    EXPECT_NE(picked, colorOf("BtnLangJa"));
    press("BtnLangJa");
    EXPECT_EQ(colorOf("BtnLangJa"), picked);
    EXPECT_EQ(game->prefs.GetString("Sound_Language"), "ja");
    press("BtnLangEn");

    // At the next start the saved pick holds unless --lang gives another.
    AppLanguage::ApplyAtStart("");
    EXPECT_EQ(texts().Language(), "en");
    AppLanguage::ApplyAtStart("ja");
    EXPECT_EQ(texts().Language(), "ja");
}
