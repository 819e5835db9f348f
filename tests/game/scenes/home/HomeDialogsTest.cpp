#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/TemplateAsset.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/app/SceneObjectExtensions.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/home/AppSceneHome.h"
#include "game/scenes/home/HomeGallery.h"
#include "game/services/AppResourceManager.h"
#include "game/services/AppSaveManager.h"
#include "game/services/AppSoundManager.h"
#include "game/ui/UIDialogHowToMain.h"
#include "game/ui/UIDialogRetryMain.h"
#include "game/ui/UIScrollView.h"
#include "support/GameHarness.h"
#include "support/LogLines.h"

namespace mirabelto::game {
namespace {

using ST = AppScene::SceneType;

// The game booted and settled on Home, where the three round buttons open their dialogs.
struct HomeDialogs : ::testing::Test {
    test::GameHarness game;

    void SetUp() override {
        game.Boot();
        ASSERT_TRUE(game.RunUntil([] { return settledOn(ST::Home); }));
    }
    static bool settledOn(ST type_) { return test::GameHarness::SettledIn(type_); }
    UiSystem& ui() { return *game.engine.GetSystem<UiSystem>(); }
    bool press(const std::string& name_) { return ui().PressObject(name_); }
    void key(const std::string& name_) {
        InputEvent ev;
        ev.kind = InputEvent::Kind::Key;
        ev.key = name_;
        game.engine.PushInput(ev);
        game.Frame();
    }
    // A dialog's root (its UIDialog's object) by the dialog's template name, shown or not.
    GameObject* dialog(const std::string& name_) {
        GameObject* canvas = AppSceneHome::Instance()->GetCanvas(AppScene::Layer::UI);
        return SceneObjectExtensions::GetChildObject(canvas, name_, true);
    }
    // Opened (or closed) and its animation over: the panel as asked and input back on.
    bool settle(GameObject* dialog_, bool open_) {
        return game.RunUntil([&] { return dialog_->activeSelf() == open_ && ui().inputEnabled(); }, 120);
    }
    int count(const std::string& ev_, const std::string& name_) const {
        int n = 0;
        for (const auto& l : game.TraceLines())
            n += l.value("ev", "") == ev_ && (l.value("name", "") == name_ || l.value("key", "") == name_);
        return n;
    }
    // A drag with the pointer from the centre of `from_` by dx_ viewport pixels, in steps.
    void drag(GameObject& from_, float dx_, float dy_ = 0, int steps_ = 6) {
        const Vec2 p = *ui().ScreenPointOf(from_);
        ui().PointerDown(p);
        for (int i = 1; i <= steps_; ++i) {
            ui().PointerMove({p.x + dx_ * float(i) / float(steps_), p.y + dy_ * float(i) / float(steps_)});
            game.Frame();
        }
        ui().PointerUp({p.x + dx_, p.y + dy_});
        game.Frame();
    }
};

// Each round button plays the click and opens its own dialog. While it is open nothing of the
// title screen under it reacts, to a tap or to a key; Escape closes the dialog before Home would
// ask whether to quit, and once it is closed the title screen works again. The question itself
// is such a dialog: Escape or NO closes it, YES quits.
TEST_F(HomeDialogs, EachButtonOpensItsDialogWhichBlocksTheScreenUntilEscapeClosesIt) {
    for (const auto& [button, name] :
         {std::pair{"BtnConfig", "DialogConfig"}, std::pair{"BtnHowTo", "DialogHowTo"},
          std::pair{"BtnGallery", "HomeGallery"}}) {
        SCOPED_TRACE(button);
        GameObject* d = dialog(name);
        ASSERT_NE(d, nullptr);
        ASSERT_FALSE(d->activeSelf());
        game.ClearTrace();
        ASSERT_TRUE(press(button));
        EXPECT_EQ(count("sound", "SE_Click01"), 1);
        ASSERT_TRUE(settle(d, true));

        // The dimmed cover takes the taps meant for the screen, and Space (bound to start) with it.
        for (const char* behind : {"BtnStart", "BtnConfig", "BtnHowTo", "BtnGallery"})
            EXPECT_FALSE(press(behind)) << behind << " reacted under the open dialog";
        key("Space");
        game.Frames(5);
        EXPECT_TRUE(settledOn(ST::Home)) << "the start button reacted under the dialog";
        EXPECT_FALSE(AppSceneManager::Instance()->Moving());

        key("Escape");
        EXPECT_FALSE(game.engine.quitRequested()) << "Escape quit with a dialog open";
        ASSERT_TRUE(settle(d, false));
        EXPECT_EQ(count("sound", "SE_Click01"), 2);  // closing through its button
    }
    EXPECT_FALSE(game.engine.quitRequested());
    // With no dialog open, Escape asks whether to quit; Escape again says no, and YES quits.
    GameObject* quit = dialog("DialogQuit");
    ASSERT_NE(quit, nullptr);
    for (const char* answer : {"Escape", "BtnNo", "BtnYes"}) {
        SCOPED_TRACE(answer);
        game.ClearTrace();
        key(std::string(answer) == "BtnNo" ? "PadB" : "Escape");
        EXPECT_FALSE(game.engine.quitRequested()) << "Home quit without asking";
        ASSERT_TRUE(settle(quit, true));
        EXPECT_EQ(count("sound", "SE_Click01"), 1);
        for (const char* behind : {"BtnStart", "BtnConfig", "BtnHowTo", "BtnGallery"})
            EXPECT_FALSE(press(behind)) << behind << " reacted under the question";
        if (std::string(answer) == "Escape")
            key("Escape");
        else
            ASSERT_TRUE(press(answer));
        if (std::string(answer) == "BtnYes") break;
        ASSERT_TRUE(settle(quit, false));
        EXPECT_FALSE(game.engine.quitRequested());
    }
    EXPECT_TRUE(game.engine.quitRequested()) << "YES did not quit";
}

// The how-to pages turn with Right and Left as with the arrow buttons, and the counter follows.
TEST_F(HomeDialogs, HowToPagesTurnWithTheArrowKeysAndTheButtons) {
    GameObject* d = dialog("DialogHowTo");
    ASSERT_TRUE(press("BtnHowTo"));
    ASSERT_TRUE(settle(d, true));
    auto counter = [&] {
        GameObject* o = SceneObjectExtensions::GetChildObject(d, "PageCount", false);
        return o ? o->GetComponent<Text>()->text() : std::string("(none)");
    };
    PageScrollRect* pager = d->GetComponent<UIDialogHowToMain>()->scroll();
    EXPECT_EQ(counter(), "1 / 3");
    key("Left");  // no page before the first: the previous button is hidden
    EXPECT_EQ(counter(), "1 / 3");
    key("Right");
    game.RunUntil([&] { return !pager->moving(); }, 60);
    EXPECT_EQ(counter(), "2 / 3");
    ASSERT_TRUE(press("BtnNextPage"));
    game.RunUntil([&] { return !pager->moving(); }, 60);
    EXPECT_EQ(counter(), "3 / 3");
    EXPECT_EQ(SceneObjectExtensions::GetChildObject(d, "BtnNextPage", false), nullptr);
    key("Left");
    game.RunUntil([&] { return !pager->moving(); }, 60);
    EXPECT_EQ(counter(), "2 / 3");
    EXPECT_EQ(pager->CurrentPage(), 2);
}

// The music slider stores every value as it moves and the title music follows at once; the
// effect slider stores only at the end of a drag and plays the click at the new volume, and a tap
// on it stores nothing. What was stored is what the next Home's settings show.
TEST_F(HomeDialogs, TheVolumeSlidersStoreAndTheNextHomeShowsWhatWasStored) {
    GameObject* d = dialog("DialogConfig");
    ASSERT_TRUE(press("BtnConfig"));
    ASSERT_TRUE(settle(d, true));
    GameObject* bgmObj = SceneObjectExtensions::GetChildObject(d, "SliderBGM", false);
    GameObject* seObj = SceneObjectExtensions::GetChildObject(d, "SliderSE", false);
    ASSERT_TRUE(bgmObj && seObj);
    Slider* bgm = bgmObj->GetComponent<Slider>();
    Slider* se = seObj->GetComponent<Slider>();
    ASSERT_FLOAT_EQ(bgm->value(), 0.5f);
    AppSaveSound& saved = AppSaveManager::Instance()->Sound();
    auto music = AppSoundManager::Instance()->GetBGM();
    ASSERT_EQ(music->ClipName(), AppSoundBGM::HOME);

    game.ClearTrace();
    drag(*bgmObj->children().back().get(), 120);  // the handle, to the right
    const float musicVolume = bgm->value();
    EXPECT_GT(musicVolume, 0.7f);
    EXPECT_FLOAT_EQ(saved.GetVolumeBGM(), musicVolume);
    EXPECT_FLOAT_EQ(music->audio()->volume(), musicVolume);
    EXPECT_GE(count("pref", "Sound_Volume_BGM"), 3) << "the music volume was not stored as it moved";
    EXPECT_EQ(count("pref", "Sound_Volume_SE"), 0);

    game.ClearTrace();
    const Vec2 track = *ui().ScreenPointOf(*seObj);
    ui().PointerDown({track.x - 100, track.y});  // a tap moves the slider ...
    ui().PointerUp({track.x - 100, track.y});
    game.Frame();
    const float tapped = se->value();
    EXPECT_LT(tapped, 0.4f);
    EXPECT_EQ(count("pref", "Sound_Volume_SE"), 1)
        << "a tap did not store what it shows";  // ... and stores it
    EXPECT_EQ(count("sound", "SE_Click01"), 1);
    EXPECT_FLOAT_EQ(saved.GetVolumeSE(), tapped);

    game.ClearTrace();
    drag(*seObj, 60);
    const float effectVolume = se->value();
    EXPECT_GT(effectVolume, tapped);
    EXPECT_FLOAT_EQ(saved.GetVolumeSE(), effectVolume);
    EXPECT_EQ(count("pref", "Sound_Volume_SE"), 1) << "one store for the drag";
    bool clickAtNewVolume = false;
    for (const auto& l : game.TraceLines())
        if (l.value("ev", "") == "sound" && l.value("name", "") == "SE_Click01")
            clickAtNewVolume = std::abs(l["volume"].get<float>() - effectVolume) < 1e-3f;
    EXPECT_TRUE(clickAtNewVolume) << "the click did not play at the new volume";

    // Both reach the store's backing at the end of the frame, as a restart would read them.
    ASSERT_TRUE(game.prefs.Flush());
    EXPECT_EQ(std::get<float>(game.prefs.Stored().at("Sound_Volume_BGM")), musicVolume);
    EXPECT_EQ(std::get<float>(game.prefs.Stored().at("Sound_Volume_SE")), effectVolume);

    key("Escape");
    ASSERT_TRUE(settle(d, false));
    AppSceneManager::Instance()->Next(ST::Result);
    ASSERT_TRUE(game.RunUntil([] { return settledOn(ST::Result); }));
    AppSceneManager::Instance()->Next(ST::Home);
    ASSERT_TRUE(game.RunUntil([] { return settledOn(ST::Home); }));
    GameObject* again = dialog("DialogConfig");
    EXPECT_FLOAT_EQ(
        SceneObjectExtensions::GetChildObject(again, "SliderBGM", true)->GetComponent<Slider>()->value(),
        musicVolume);
    EXPECT_FLOAT_EQ(
        SceneObjectExtensions::GetChildObject(again, "SliderSE", true)->GetComponent<Slider>()->value(),
        effectVolume);
    EXPECT_FLOAT_EQ(AppSoundManager::Instance()->GetBGM()->audio()->volume(), musicVolume);
}

// Without dragging: the arrow keys and the round step buttons move the volumes by tenths. Right
// and Left move the music, which follows at once; Up and Down move the effects, each step stored
// and heard as the click at the new volume, as the end of a drag would be.
TEST_F(HomeDialogs, ArrowKeysAndStepButtonsMoveTheVolumesByTenths) {
    GameObject* d = dialog("DialogConfig");
    ASSERT_TRUE(press("BtnConfig"));
    ASSERT_TRUE(settle(d, true));
    AppSaveSound& saved = AppSaveManager::Instance()->Sound();
    auto music = AppSoundManager::Instance()->GetBGM();
    struct Case {
        const char* input;
        bool isKey;
        float bgm, se;
        bool click;
    };
    for (const Case& c :
         {Case{"Right", true, 0.6f, 0.5f, false}, Case{"Right", true, 0.7f, 0.5f, false},
          Case{"Left", true, 0.6f, 0.5f, false}, Case{"Up", true, 0.6f, 0.6f, true},
          Case{"BtnSEDown", false, 0.6f, 0.5f, true}, Case{"BtnSEDown", false, 0.6f, 0.4f, true},
          Case{"BtnBGMUp", false, 0.7f, 0.4f, false}}) {
        SCOPED_TRACE(c.input);
        game.ClearTrace();
        if (c.isKey)
            key(c.input);
        else
            ASSERT_TRUE(press(c.input));
        EXPECT_NEAR(saved.GetVolumeBGM(), c.bgm, 1e-5f);
        EXPECT_NEAR(saved.GetVolumeSE(), c.se, 1e-5f);
        EXPECT_NEAR(music->audio()->volume(), c.bgm, 1e-5f);
        int clicks = 0;
        for (const auto& l : game.TraceLines())
            if (l.value("ev", "") == "sound" && l.value("name", "") == "SE_Click01") {
                ++clicks;
                EXPECT_NEAR(l["volume"].get<float>(), c.se, 1e-4f);
            }
        EXPECT_EQ(clicks, c.click ? 1 : 0);
    }
    EXPECT_TRUE(d->activeSelf());
}

// The gallery lists each character of the tables once, with its picture and whether it is a man
// or a woman.
TEST_F(HomeDialogs, TheGalleryShowsEveryCharacterOfTheTablesOnce) {
    GameObject* d = dialog("HomeGallery");
    HomeGallery* gallery = d->GetComponent<HomeGallery>();
    std::vector<int> ids;
    for (const InGameCharacterParam& c : gallery->charas()) ids.push_back(c.CharaId());
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));  // Level_2 repeats some

    ASSERT_TRUE(press("BtnGallery"));
    ASSERT_TRUE(settle(d, true));
    UIScrollView* list = gallery->list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->itemCount(), 10);
    for (const Ref<GameObject>& ref : list->items()) {
        GameObject* item = ref.Get();
        if (!item->activeSelf()) continue;
        const int index = std::stoi(item->name());  // before any scrolling, pool n shows index n
        const InGameCharacterParam& chara = gallery->charas()[std::size_t(index)];
        SCOPED_TRACE(chara.CharaId());
        EXPECT_EQ(
            SceneObjectExtensions::GetChildObject(item, "Picture", true)->GetComponent<Image>()->sprite(),
            AppResourceManager::LoadImg("Character/normal_" + std::to_string(chara.CharaId())));
        EXPECT_EQ(SceneObjectExtensions::GetChildObject(item, "Sex", true)->GetComponent<Text>()->text(),
                  chara.Sex() == 1 ? "おじさん" : "おばさん");
    }

    // Down and Up (keys or the round arrows) scroll by a row and stop at either end.
    RectTransform& content = *list->gameObject().child(0)->rectTransform();
    const float end = content.Size().y - list->gameObject().rectTransform()->Size().y;
    ASSERT_GT(end, 0.0f);
    const float pitch = list->ItemScale();
    key("Down");
    EXPECT_FLOAT_EQ(content.anchoredPosition().y, std::min(pitch, end));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(press("BtnRowDown"));
    EXPECT_FLOAT_EQ(content.anchoredPosition().y, end);
    key("Up");
    EXPECT_FLOAT_EQ(content.anchoredPosition().y, std::max(0.0f, std::round(end / pitch) * pitch - pitch));
    for (int i = 0; i < 3; ++i) key("Up");
    EXPECT_FLOAT_EQ(content.anchoredPosition().y, 0.0f);
}

// A long list scrolls through the same pool of items; a tap on an item, wherever the list stands,
// opens the confirmation with the character that item shows. Escape closes the confirmation
// first, then the gallery, and only then quits.
TEST_F(HomeDialogs, ALongGalleryKeepsItsPoolAndATapConfirmsTheCharacterShown) {
    GameObject* d = dialog("HomeGallery");
    HomeGallery* gallery = d->GetComponent<HomeGallery>();
    std::vector<InGameCharacterParam> many;
    for (int i = 0; i < 3000; ++i) many.emplace_back(1 + i % 10, i % 10 < 5 ? 1 : 2, "Voice");
    gallery->Fill(many);
    ASSERT_TRUE(press("BtnGallery"));
    ASSERT_TRUE(settle(d, true));
    UIScrollView* list = gallery->list();
    const std::size_t pool = std::size_t(list->dispCnt());
    EXPECT_EQ(list->createdCount(), pool);
    EXPECT_LT(pool, 40u);

    // Scrolled by the player's drags, far down the list.
    GameObject* view = &list->gameObject();
    for (int i = 0; i < 12; ++i) drag(*view, 0, -500, 4);
    game.Frames(30);
    EXPECT_GT(list->rowNo(), 10);
    EXPECT_EQ(list->createdCount(), pool);

    // The first fully shown item of the row under the view's top.
    GameObject* target = nullptr;
    int targetRow = list->rowNo() + 3;
    for (const Ref<GameObject>& ref : list->items()) {
        GameObject* item = ref.Get();
        const int row = int(std::lround(-item->rectTransform()->anchoredPosition().y / list->ItemScale()));
        if (item->activeSelf() && row == targetRow) {
            target = item;
            break;
        }
    }
    ASSERT_NE(target, nullptr);
    const int index = targetRow * 3 + int(target->rectTransform()->anchoredPosition().x / 160.0f);
    const InGameCharacterParam& chara = many[std::size_t(index)];
    game.ClearTrace();
    // Pressed where the item sits on the screen.
    const Vec2 p = *ui().ScreenPointOf(*target);
    ui().PointerDown(p);
    ui().PointerUp(p);
    UIDialogGalleryConfirmMain* confirm = gallery->confirm();
    ASSERT_NE(confirm, nullptr);
    GameObject* c = &confirm->gameObject();
    ASSERT_TRUE(settle(c, true));
    EXPECT_EQ(count("sound", "SE_Click01"), 1);
    EXPECT_EQ(SceneObjectExtensions::GetChildObject(c, "Name", true)->GetComponent<Text>()->text(),
              "No." + std::to_string(chara.CharaId()) + "  " + (chara.Sex() == 1 ? "おじさん" : "おばさん"));
    EXPECT_EQ(SceneObjectExtensions::GetChildObject(c, "Picture", true)->GetComponent<Image>()->sprite(),
              AppResourceManager::LoadImg("Character/normal_" + std::to_string(chara.CharaId())));

    // The gallery under the confirmation does not react, and neither does the title screen.
    EXPECT_FALSE(press("BtnGallery"));
    EXPECT_FALSE(ui().PressObject(*SceneObjectExtensions::GetChildObject(d, "BtnClose", true)));

    key("Escape");
    ASSERT_TRUE(settle(c, false));
    EXPECT_TRUE(d->activeSelf()) << "Escape closed the gallery under the confirmation";
    key("Escape");
    ASSERT_TRUE(settle(d, false));
    EXPECT_FALSE(game.engine.quitRequested());
    key("Escape");
    EXPECT_FALSE(game.engine.quitRequested()) << "the last Escape asks, it does not quit";
    EXPECT_TRUE(settle(dialog("DialogQuit"), true));
}

// A gallery whose layout lacks its list and arrows says which fields are missing, and still opens
// and closes; a tap that cannot reach a list opens nothing.
TEST_F(HomeDialogs, AGalleryWithoutItsListNamesTheFieldAndStillOpensAndCloses) {
    test::LogLines log;
    auto t = TemplateAsset::FromJson(nlohmann::json::parse(R"({"name":"Bare","rect":{"size":[400,400]},
        "components":[{"type":"HomeGallery","m_btnCancel":"BtnClose"}],
        "children":[{"name":"BtnClose","rect":{"size":[80,80]},"components":[{"type":"Image"},{"type":"Button"}]}]})"),
                                     "Prefab/Test/Bare");
    GameObject* obj = t->Instantiate();
    SceneObjectExtensions::SetParent(obj, AppSceneHome::Instance()->GetCanvas(AppScene::Layer::UI));
    auto* gallery = obj->GetComponent<HomeGallery>();
    ASSERT_NE(gallery, nullptr);
    for (const char* field : {"m_list", "m_btnUp", "m_btnDown"}) {
        bool named = false;
        for (const std::string& line : log.Errors()) named = named || line.find(field) != std::string::npos;
        EXPECT_TRUE(named) << field;
    }
    gallery->In();
    ASSERT_TRUE(settle(obj, true));
    gallery->Show(0);  // no confirmation given: nothing opens, nothing breaks
    gallery->ScrollRows(1);
    ASSERT_TRUE(ui().PressObject(*obj->child(0)));
    ASSERT_TRUE(settle(obj, false));
}

}  // namespace
}  // namespace mirabelto::game
