/*
 * Turns presses on the title screen's buttons and the Escape key into dialog openings or a scene
 * change. SetDialogs and SetQuitDialog fill the references that OnStart copies into its listeners,
 * so both must be called before OnStart; a dialog set later is not reached. The start button goes
 * through btnEventStart to ingameStart, which gives up the banner set up in OnAwake and passes the
 * level on in the scene arguments.
 */
#include "game/scenes/home/HomeMain.h"

#include <memory>

#include "engine/anim/Animator.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/KeyBindings.h"
#include "game/app/SceneArgs.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/home/HomeGallery.h"
#include "game/services/AnimatorHelper.h"
#include "game/services/AppSoundManager.h"
#include "game/ui/UIDialog.h"

namespace mirabelto::game {

void HomeMain::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_btnStart", m_btnStart);
    fields_.Reference("m_animUp", m_animUp);
    fields_.Reference("m_animDown", m_animDown);
    fields_.Reference("m_btnConfig", m_btnConfig);
    fields_.Reference("m_btnHowTo", m_btnHowTo);
    fields_.Reference("m_btnGallery", m_btnGallery);
}

void HomeMain::SetDialogs(UIDialog* config_, UIDialog* howTo_, HomeGallery* gallery_) {
    m_config = config_;
    m_howTo = howTo_;
    // Storing it as a UIDialog reference needs HomeGallery as a complete type, hence the include
    // of its header. In is virtual, so the gallery's own opening still runs.
    m_gallery = gallery_;
}

void HomeMain::SetQuitDialog(UIDialog* quit_) {
    m_quit = quit_;
}

void HomeMain::OnAwake() {
    m_banner.Setup();
}

void HomeMain::OnStart() {
    if (Button* btn = m_btnStart.Get()) btn->AddListener([this] { btnEventStart(); });
    for (auto [button, dialog] : {std::pair{&m_btnConfig, &m_config}, std::pair{&m_btnHowTo, &m_howTo},
                                  std::pair{&m_btnGallery, &m_gallery}})
        if (Button* btn = button->Get())
            btn->AddListener([dialog = *dialog] {
                // Plays before the dialog is looked up, so a button without a dialog still clicks,
                // while Escape below stays silent without its quit dialog.
                if (AppSoundManager* sound = AppSoundManager::Instance()) sound->ClickPlay();
                if (UIDialog* d = dialog.Get()) d->In();
            });
    // A stray Escape must not end the game: it asks first.
    gameObject().AddComponent<KeyBindings>()->BindAction("Escape", [quit = m_quit] {
        UIDialog* d = quit.Get();
        if (!d) return;
        if (AppSoundManager* sound = AppSoundManager::Instance()) sound->ClickPlay();
        d->In();
    });
    if (AnimatorHelper* up = AnimatorHelper::Get(m_animUp.Get())) up->PlayLoop(STATE_UP, false, true);
    if (AnimatorHelper* down = AnimatorHelper::Get(m_animDown.Get())) down->PlayLoop(STATE_DOWN, false, true);
}

void HomeMain::btnEventStart() {
    if (AppSoundManager* sound = AppSoundManager::Instance()) sound->ClickPlay();
    // Home offers no choice of level: a game from the title screen is always the easy one.
    ingameStart(AppGame::Level::Easy);
}

void HomeMain::ingameStart(AppGame::Level level_) {
    // Done ahead of the scene request and whether or not there is a scene manager to take it.
    m_banner.Release();
    if (AppSceneManager* scenes = AppSceneManager::Instance())
        scenes->Next(AppScene::SceneType::InGamePrev,
                     std::make_shared<SceneArgs>(SceneArgs().Set(SceneArgs::LEVEL, level_)));
}

}  // namespace mirabelto::game
