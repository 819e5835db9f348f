/*
 * Drives the settings, how-to, help and retry dialogs, built from their shipped templates, and a
 * placeholder formatter inside a booted game. The fixture waits for the home scene to come to
 * rest; a test then builds a dialog on the UI canvas, opens it and works it through clicks,
 * pointer moves or keys while stepping frames. Results are read back from the object tree, the
 * save and sound managers, the event trace, the error log or the arguments of the next scene.
 * Opening takes several frames, so input that must land is sent after it.
 */
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/scene/TemplateAsset.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/app/SceneObjectExtensions.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/common/AppSceneCommon.h"
#include "game/services/AppResourceManager.h"
#include "game/services/AppSaveManager.h"
#include "game/services/AppSoundManager.h"
#include "game/ui/UIDialogConfigMain.h"
#include "game/ui/UIDialogHelpMain.h"
#include "game/ui/UIDialogHowToMain.h"
#include "game/ui/UIDialogRetryMain.h"
#include "game/ui/UITextFormat.h"
#include "support/GameHarness.h"
#include "support/LogLines.h"

using namespace mirabelto;
using namespace mirabelto::game;
using ST = AppScene::SceneType;

namespace {
struct DialogKinds : ::testing::Test {
    test::GameHarness game;
    void SetUp() override {
        game.Boot();
        // Instance() is tested first: the && chain then skips the dereferences in frames where
        // there is no scene manager yet.
        ASSERT_TRUE(game.RunUntil([] {
            return AppSceneManager::Instance() && !AppSceneManager::Instance()->Moving() &&
                   AppSceneManager::Instance()->CurrentScene()->sceneType == ST::Home;
        }));
    }
    GameObject* canvas() { return AppSceneCommon::Instance()->GetCanvas(AppScene::Layer::UI); }
    // The shipped template, or a copy of it changed by edit_ first.
    template <class T>
    T* make(const std::string& path_, const std::function<void(nlohmann::json&)>& edit_ = nullptr) {
        // Edits go to doc, a JSON value local to this call, so a test's change stays in the dialog
        // it builds.
        auto shipped = AppResourceManager::LoadPrefab(path_);
        EXPECT_TRUE(shipped);
        // A function that returns a value can't use ASSERT, so a failed load is recorded and null
        // goes back; the caller's own ASSERT_TRUE(d) then ends the test.
        if (!shipped) return nullptr;
        nlohmann::json doc = shipped->root();
        if (edit_) edit_(doc);
        auto t = TemplateAsset::FromJson(doc, "Prefab/" + path_);
        GameObject* obj = AppResourceManager::CreatePrefab(t.get(), canvas());
        return obj ? obj->GetComponent<T>() : nullptr;
    }
    // Relies on the dialog being the second entry in the root's component list. If a template
    // reorders that list, the edits land on another component.
    static nlohmann::json& dialogFields(nlohmann::json& doc_) { return doc_["components"][1]; }
    template <class T>
    void open(T* d_) {
        // A failed ASSERT in here leaves open but not the test that called it.
        bool done = false;
        d_->In([&] { done = true; });
        ASSERT_TRUE(game.RunUntil([&] { return done; }, 120));
        // In's callback comes before input is switched back on, so one more frame passes before
        // the caller sends clicks or keys.
        game.Frames(1);
    }
    // The object at "A/B" under root_, hidden ones included.
    static GameObject* find(GameObject* root_, const std::string& path_) {
        // Walks down one name per round. For "Panel/PageCount" the first slash is at 5, giving
        // "Panel" and from = 6; no further slash is found, so min() cuts at the length 15, giving
        // "PageCount", and from = 16 ends the loop. A name that isn't there makes at null and ends
        // it early.
        GameObject* at = root_;
        std::size_t from = 0;
        while (at && from <= path_.size()) {
            const std::size_t slash = std::min(path_.find('/', from), path_.size());
            const std::string name = path_.substr(from, slash - from);
            GameObject* next = nullptr;
            // Among children with the same name the first one wins.
            for (std::size_t i = 0; i < at->childCount() && !next; ++i)
                if (at->child(i)->name() == name) next = at->child(i);
            at = next;
            from = slash + 1;
        }
        return at;
    }
    bool visible(GameObject* root_, const std::string& path_) {
        // Looks at the object's own flag, so a hidden parent makes no difference. A path that
        // leads nowhere also counts as hidden, so a false result doesn't prove that the object
        // exists.
        GameObject* o = find(root_, path_);
        return o && o->activeSelf();
    }
    std::string text(GameObject* root_, const std::string& path_) {
        GameObject* o = find(root_, path_);
        Text* t = o ? o->GetComponent<Text>() : nullptr;
        // The marker turns a missing object or Text into a readable mismatch instead of a null
        // dereference.
        return t ? t->text() : "<no text>";
    }
    UiSystem& ui() { return *game.engine.GetSystem<UiSystem>(); }
    // The centre of an object in viewport pixels.
    Vec2 at(GameObject* o_) { return *ui().ScreenPointOf(*o_); }
};
}  // namespace

TEST_F(DialogKinds, HowToCounterAndPageButtonsForOneAndThreePages) {
    for (int pages : {1, 3}) {
        SCOPED_TRACE(pages);
        // The page count is put into the template before the dialog is made, because the counter
        // and the arrows must already be right before In is called.
        auto* d = make<UIDialogHowToMain>(
            "Dialog/DialogHowTo", [&](nlohmann::json& doc_) { dialogFields(doc_)["m_itemCount"] = pages; });
        ASSERT_TRUE(d);
        GameObject* root = &d->gameObject();
        EXPECT_EQ(text(root, "Panel/PageCount"), "1 / " + std::to_string(pages));
        EXPECT_FALSE(visible(root, "Panel/BtnPrevPage"));
        EXPECT_EQ(visible(root, "Panel/BtnNextPage"), pages > 1);
        // With a single page there is nowhere to turn to, so the paging part runs for three pages.
        if (pages == 1) continue;
        open(d);
        for (int i = 0; i < 2; ++i) {
            find(root, "Panel/BtnNextPage")->GetComponent<Button>()->Click();
            // Letting each move finish means the content is at rest when its position is compared
            // below.
            ASSERT_TRUE(game.RunUntil([&] { return !d->scroll()->moving(); }, 60));
        }
        EXPECT_EQ(text(root, "Panel/PageCount"), "3 / 3");
        EXPECT_TRUE(visible(root, "Panel/BtnPrevPage"));
        EXPECT_FALSE(visible(root, "Panel/BtnNextPage"));
        EXPECT_EQ(d->scroll()->CurrentPage(), 3);
        // Page n rests at -(n - 1) page widths, so page 3 is at -2 widths.
        EXPECT_FLOAT_EQ(d->scroll()->content()->rectTransform()->anchoredPosition().x,
                        -2 * d->scroll()->pageWidth());
    }
}

TEST_F(DialogKinds, HowToPagerIsOffWhileTheDialogIsHidden) {
    auto* d = make<UIDialogHowToMain>("Dialog/DialogHowTo");
    ASSERT_TRUE(d);
    open(d);
    EXPECT_TRUE(d->scroll()->enabled());
    bool closed = false;
    d->Out([&] { closed = true; });
    // Checked before any frame has run: the pager goes off when closing starts, not when it ends.
    EXPECT_FALSE(d->scroll()->enabled());
    ASSERT_TRUE(game.RunUntil([&] { return closed; }, 120));
}

// Music: every value is stored and heard at once. Effects: a tap moves the slider but stores and
// plays nothing; the end of a drag stores the value and plays the click at it.
TEST_F(DialogKinds, SettingsSlidersStoreTheVolumes) {
    AppSaveSound& sound = AppSaveManager::Instance()->Sound();
    // The volumes are stored before the dialog is made, since the sliders must show them from the
    // start. They differ so that swapped sliders would be noticed.
    sound.SetVolumeSE(0.2f);
    sound.SetVolumeBGM(0.7f);
    // Music is started here because the loop below reads a live volume through GetBGM() without a
    // name.
    AppSoundManager::Instance()->GetBGM("BGM_Title")->Play(1.0f);
    auto* d = make<UIDialogConfigMain>("Dialog/DialogConfig");
    ASSERT_TRUE(d);
    GameObject* root = &d->gameObject();
    Slider* se = find(root, "Panel/SliderSE")->GetComponent<Slider>();
    Slider* bgm = find(root, "Panel/SliderBGM")->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(se->value(), 0.2f);
    EXPECT_FLOAT_EQ(bgm->value(), 0.7f);
    open(d);

    // No frame runs between SetValue and the checks, so both the stored and the heard volume must
    // change within the call.
    for (float v : {0.6f, 0.35f, 0.1f}) {
        bgm->SetValue(v);
        EXPECT_FLOAT_EQ(sound.GetVolumeBGM(), v);
        EXPECT_FLOAT_EQ(AppSoundManager::Instance()->GetBGM()->audio()->volume(), v);
    }

    GameObject* track = find(root, "Panel/SliderSE/Track");
    const Rect r = track->rectTransform()->LocalRect();
    const Vec2 centre = at(track);
    // Turns a slider value from 0 to 1 into a screen point on the track. With r.x = -100 and r.w =
    // 200, for example, 0.9 gives centre.x + 80.
    auto trackPoint = [&](float t_) {
        return Vec2{centre.x + (r.x + r.w * t_)  // the canvas matches the 640 x 1136 screen
                    ,
                    centre.y};
    };
    // Clears earlier events, so that the sound list below holds what the tap caused.
    game.ClearTrace();
    // Press and release at one point, with no move between: the value must be stored and exactly
    // one click played.
    ui().PointerDown(trackPoint(0.9f));
    ui().PointerUp(trackPoint(0.9f));
    game.Frames(2);
    EXPECT_NEAR(se->value(), 0.9f, 0.02f);
    EXPECT_FLOAT_EQ(sound.GetVolumeSE(), se->value()) << "a tap is a change like a drag";
    EXPECT_EQ(game.Events({"sound"}), std::vector<std::string>{"sound:SE_Click01"});
    game.ClearTrace();

    ui().PointerDown(trackPoint(0.9f));
    for (float t = 0.85f; t >= 0.5f; t -= 0.05f) {
        ui().PointerMove(trackPoint(t));
        game.Frame();
    }
    ui().PointerUp(trackPoint(0.5f));
    game.Frames(1);
    EXPECT_NEAR(sound.GetVolumeSE(), 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(sound.GetVolumeSE(), se->value());
    bool clicked = false;
    // Any click played during the drag at a passing volume would fail the comparison with the
    // final value. The defaults passed to value() let events without these keys go by.
    for (const auto& l : game.TraceLines())
        if (l.value("ev", "") == "sound" && l.value("name", "") == "SE_Click01") {
            clicked = true;
            EXPECT_NEAR(l.value("volume", 0.0f), se->value(), 0.001f);
        }
    // Without this the loop would also pass if no click had been played.
    EXPECT_TRUE(clicked);
}

TEST_F(DialogKinds, HelpComposesItsSentenceReportsEveryTapAndRunsItsParticles) {
    auto* d = make<UIDialogHelpMain>("Dialog/DialogHelp");
    ASSERT_TRUE(d);
    d->Set("キ");
    GameObject* root = &d->gameObject();
    EXPECT_EQ(text(root, "Panel/Message"), "おまえが選んだのは\nこの「キン玉」か？\nよかろう");
    // A second Set starts from the fixed sentence again, not from the first result, and keeps the
    // space inside the argument.
    d->Set("ア イ");
    EXPECT_EQ(text(root, "Panel/Message"), "おまえが選んだのは\nこの「ア イン玉」か？\nよかろう");

    int taps = 0;
    d->OnClick = [&] { ++taps; };
    open(d);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(ui().PressObject("Touch"));
        game.Frames(1);
    }
    EXPECT_EQ(taps, 3);

    auto* particles = find(root, "Panel/Sparkles")->GetComponent<ParticleEmitter>();
    d->Play();
    game.Frames(30);
    EXPECT_GT(particles->ParticleCount(), 0u);
    // Stop removes the living particles at once, and the ten frames after it show that no new ones
    // appear.
    d->Stop();
    EXPECT_EQ(particles->ParticleCount(), 0u);
    game.Frames(10);
    EXPECT_EQ(particles->ParticleCount(), 0u);
}

TEST_F(DialogKinds, RetryCarriesTheLevelAndRetireCarriesNothing) {
    auto* d = make<UIDialogRetryMain>("Dialog/DialogRetry");
    ASSERT_TRUE(d);
    // Level returns the dialog, so the level is in place before it opens.
    d->Level(AppGame::Level::Normal).In();
    game.Frames(30);
    find(&d->gameObject(), "Panel/BtnRetry")->GetComponent<Button>()->Click();
    AppSceneManager* scenes = AppSceneManager::Instance();
    ASSERT_TRUE(
        game.RunUntil([&] { return scenes->CurrentScene()->sceneType == ST::InGame && !scenes->Moving(); }));
    const SceneArgsPtr args = scenes->CurrentScene()->args;
    ASSERT_TRUE(args);
    EXPECT_EQ(args->Count(), 1u);
    // Starts at a different level from the one sent, so the comparison fails unless TryGet really
    // writes the value.
    AppGame::Level level = AppGame::Level::Easy;
    EXPECT_TRUE(args->TryGet(SceneArgs::LEVEL, level));
    EXPECT_EQ(level, AppGame::Level::Normal);

    // Built after the scene change, so canvas() now looks up the canvas while the in-game scene is
    // current. No level is set, and the home scene must get null rather than an empty argument
    // list.
    auto* again = make<UIDialogRetryMain>("Dialog/DialogRetry");
    ASSERT_TRUE(again);
    again->In();
    game.Frames(30);
    find(&again->gameObject(), "Panel/BtnRetire")->GetComponent<Button>()->Click();
    ASSERT_TRUE(
        game.RunUntil([&] { return scenes->CurrentScene()->sceneType == ST::Home && !scenes->Moving(); }));
    EXPECT_EQ(scenes->CurrentScene()->args, nullptr);
}

TEST_F(DialogKinds, TextFormatCapturesItsFormatOnce) {
    GameObject* o = game.engine.CreateObject("Label", nullptr, true);
    Text* label = o->AddComponent<Text>();
    label->SetText("{0} of {1} ({0})");
    UITextFormat format;
    format.text = label;
    format.Set();  // no values: captures, changes nothing
    EXPECT_EQ(label->text(), "{0} of {1} ({0})");
    // The format was captured by the first Set, so overwriting the label has no effect on the
    // results that follow.
    label->SetText("changed");
    format.Set(2, 3.5f);
    EXPECT_EQ(label->text(), "2 of 3.5 (2)");
    format.Set("x", "y");
    EXPECT_EQ(label->text(), "x of y (x)");
    // {1} is the second value, "b". {2} has no value, {x} is no number and the last brace is never
    // closed, so these stay as written.
    EXPECT_EQ(UITextFormat::Format("{1}{2}{x}{", {"a", "b"}), "b{2}{x}{");
}

// A reference the layout does not set: the dialog says which, and works without that part.
TEST_F(DialogKinds, AMissingLayoutReferenceIsNamedAndTheDialogStillWorks) {
    struct Case {
        const char* path;
        const char* field;
    };
    for (const Case& c :
         {Case{"Dialog/DialogConfig", "m_sliderSE"}, Case{"Dialog/DialogConfig", "m_sliderBGM"},
          Case{"Dialog/DialogHowTo", "m_scroll"}, Case{"Dialog/DialogHowTo", "m_page"},
          Case{"Dialog/DialogHelp", "m_particle"}, Case{"Dialog/DialogHelp", "m_collision"},
          Case{"Dialog/DialogRetry", "m_btnRetry"}}) {
        SCOPED_TRACE(std::string(c.path) + " " + c.field);
        // Starts collecting before the dialog is made, so that errors logged during its creation
        // count too.
        test::LogLines log;
        // The table mixes dialog kinds, so the component is fetched by its base type. Erasing the
        // key leaves the reference unset, as if the layout had never named it.
        auto* d = make<UIDialog>(c.path, [&](nlohmann::json& doc_) { dialogFields(doc_).erase(c.field); });
        ASSERT_TRUE(d);
        // Help has calls of its own besides In and Out; they too must survive without the
        // particles or the touch area.
        if (auto* help = dynamic_cast<UIDialogHelpMain*>(d)) {
            help->Play();
            help->Stop();
            help->Set("タ");
        }
        bool opened = false, closed = false;
        d->In([&] { opened = true; });
        ASSERT_TRUE(game.RunUntil([&] { return opened; }, 120));
        d->Out([&] { closed = true; });
        ASSERT_TRUE(game.RunUntil([&] { return closed; }, 120));
        bool named = false;
        // One and the same line must hold both the dialog's type and the field, or the message
        // wouldn't tell where to look.
        for (const std::string& line : log.Errors())
            named = named || (line.find(d->TypeName()) != std::string::npos &&
                              line.find(c.field) != std::string::npos);
        EXPECT_TRUE(named);
        if (std::string(c.field) == "m_scroll") {
            EXPECT_EQ(text(&d->gameObject(), "Panel/PageCount"), "1 / 3");
        }
    }
}

// Escape closes the dialog on top, then the one below, before the screen's own Escape (the question
// whether to quit) acts;
// Left and Right turn the how-to pages.
TEST_F(DialogKinds, KeysGoToTheDialogOnTop) {
    // Sends one key event and runs a frame, so that it is handled before the next one is pushed.
    auto key = [&](const char* name_) {
        InputEvent ev;
        ev.kind = InputEvent::Kind::Key;
        ev.key = name_;
        game.engine.PushInput(ev);
        game.Frame();
    };
    auto* config = make<UIDialogConfigMain>("Dialog/DialogConfig");
    auto* howTo = make<UIDialogHowToMain>("Dialog/DialogHowTo");
    ASSERT_TRUE(config && howTo);
    open(config);
    // Opened last, so the how-to dialog is the one on top and gets the keys.
    open(howTo);
    key("Right");
    ASSERT_TRUE(game.RunUntil([&] { return !howTo->scroll()->moving(); }, 60));
    EXPECT_EQ(howTo->scroll()->CurrentPage(), 2);
    key("Left");
    ASSERT_TRUE(game.RunUntil([&] { return !howTo->scroll()->moving(); }, 60));
    EXPECT_EQ(howTo->scroll()->CurrentPage(), 1);

    key("Escape");
    ASSERT_TRUE(game.RunUntil([&] { return !howTo->gameObject().activeSelf(); }, 60));
    game.Frames(2);
    // One Escape closes one dialog; the same key press must not reach the one below.
    EXPECT_TRUE(config->gameObject().activeSelf());
    key("Escape");
    ASSERT_TRUE(game.RunUntil([&] { return !config->gameObject().activeSelf(); }, 60));
    EXPECT_FALSE(game.engine.quitRequested());
    game.Frames(2);
    key("Escape");  // no dialog left: the screen's own binding, which asks first
    EXPECT_FALSE(game.engine.quitRequested());
    ASSERT_TRUE(game.RunUntil([&] { return game.engine.Find("DialogQuit") != nullptr; }, 60));
    game.Frames(30);  // the question's opening, with input off
    // Return accepts the question, and the quit request is there after that single frame.
    key("Return");
    EXPECT_TRUE(game.engine.quitRequested());
}
