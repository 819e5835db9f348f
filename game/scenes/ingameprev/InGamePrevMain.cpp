/*
 * Drives the demonstration through one slot, m_act, which Update calls whenever it is filled.
 * actCheck empties the slot and starts a push on the tutorial; the push callback lands in right()
 * or left(), and the end callback starts the end() routine, which fills the slot again after its
 * pause. An empty slot therefore means that a push or pause is under way, or that no demonstration
 * runs. SetUp must come before OnStart, since it empties the slot that OnStart fills.
 */
#include "game/scenes/ingameprev/InGamePrevMain.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/scene/FieldReader.h"
#include "game/app/App.h"
#include "game/app/SceneArgs.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/ingame/InGameAssistChara.h"
#include "game/scenes/ingame/InGameCharacters.h"
#include "game/scenes/ingameprev/AppSceneInGamePrev.h"
#include "game/scenes/ingameprev/InGamePrevDialog.h"
#include "game/scenes/ingameprev/InGamePrevTutorial.h"
#include "game/services/AppSoundManager.h"

namespace mirabelto::game {

void InGamePrevMain::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_charas", m_charas);
    fields_.Reference("m_assist", m_assist);
    fields_.Reference("m_tutorial", m_tutorial);
}

Routine InGamePrevMain::SetUp(AppGame::Level level_) {
    m_level = level_;
    InGameCharacters* charas = m_charas.Get();
    if (!charas || !charas->SetUp(level_))
        App::Log("InGamePrev: no line for level " + std::to_string(int(level_)) + "; nothing to demonstrate",
                 "ff0000");
    if (InGamePrevTutorial* tutorial = m_tutorial.Get()) tutorial->Setup();
    m_banner.Setup();
    m_act = nullptr;
    co_await NextFrame();
}

void InGamePrevMain::OnStart() {
    m_act = [this] { actCheck(); };
    if (AppSceneInGamePrev* scene = AppSceneInGamePrev::Instance())
        if (InGamePrevDialog* dialog = scene->Dialog()) dialog->ButtonEvent([this] { nextScene(); });
}

void InGamePrevMain::Update() {
    // Run through a copy: the act may replace itself.
    if (m_act) {
        // actCheck sets m_act to null, which would destroy the stored lambda while it is still
        // running; the copy keeps it alive until it returns.
        auto act = m_act;
        act();
    }
    // Stands outside the m_act check so that the line goes on stepping while a push or pause has
    // the slot empty.
    if (InGameCharacters* charas = m_charas.Get()) charas->DoUpdate(Engine::Get().DeltaTime());
}

void InGamePrevMain::actCheck() {
    // Emptied first so that the next frames don't start a second push over this one. The early
    // return below leaves it empty, so the demonstration then rests until something fills the slot
    // again.
    m_act = nullptr;
    InGameCharacters* charas = m_charas.Get();
    InGamePrevTutorial* tutorial = m_tutorial.Get();
    // Pushing buttons in front of an empty line would teach nothing.
    if (!charas || !charas->Ready() || !tutorial) return;
    // The finger's routines call back; this screen is reached through a handle in case it went.
    Ref<InGamePrevMain> self(this);
    auto done = [self] {
        // end() is a routine with a wait in it, so it has to go through StartRoutine; a plain
        // function could not hold the pause.
        if (InGamePrevMain* main = self.Get()) main->StartRoutine(main->end());
    };
    if (charas->IsOjisanNext())
        tutorial->RightPush(
            [self] {
                if (InGamePrevMain* main = self.Get()) main->right();
            },
            done);
    else
        tutorial->LeftPush(
            [self] {
                if (InGamePrevMain* main = self.Get()) main->left();
            },
            done);
}

void InGamePrevMain::right() {
    if (InGameCharacters* charas = m_charas.Get()) charas->TutorialPerformance();
    if (InGameAssistChara* assist = m_assist.Get()) assist->Right();
}

void InGamePrevMain::left() {
    if (InGameCharacters* charas = m_charas.Get()) charas->TutorialPerformance();
    if (InGameAssistChara* assist = m_assist.Get()) assist->Left();
}

Routine InGamePrevMain::end() {
    co_await Seconds(PAUSE_SECONDS);
    // The next actCheck asks for the front character afresh, so the side can change from one round
    // to the next.
    m_act = [this] { actCheck(); };
}

void InGamePrevMain::nextScene() {
    m_banner.Release();
    if (AppSoundManager* sound = AppSoundManager::Instance()) sound->ClickPlay();
    if (AppSceneManager* scenes = AppSceneManager::Instance())
        scenes->Next(AppScene::SceneType::InGame,
                     std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::LEVEL, m_level)));
}

}  // namespace mirabelto::game
