#include "game/scenes/ingameprev/AppSceneInGamePrev.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/app/App.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/ingameprev/InGamePrevDialog.h"
#include "game/scenes/ingameprev/InGamePrevMain.h"
#include "game/services/AppSoundManager.h"

namespace mirabelto::game {

namespace {
template <class T>
T* screenOf(GameObject* screen_, const char* path_) {
    if (!screen_) return nullptr;  // the resource service has said why
    T* component = screen_->GetComponent<T>();
    if (!component) App::Log(std::string("[") + path_ + "] lacks its screen component", "ff0000");
    return component;
}
}  // namespace

void AppSceneInGamePrev::OnFrom(const SceneArgsPtr& args_) {
    ReadArg(args_, SceneArgs::LEVEL, m_level);
}

Routine AppSceneInGamePrev::OnLoad() {
    m_main = screenOf<InGamePrevMain>(CreateScreen("InGamePrev/InGamePrevMain", Layer::Main),
                                      "InGamePrev/InGamePrevMain");
    m_dialog = screenOf<InGamePrevDialog>(CreateScreen("InGamePrev/InGamePrevDialog", Layer::UI),
                                          "InGamePrev/InGamePrevDialog");
    if (InGamePrevMain* main = m_main.Get()) co_await main->SetUp(m_level);
    if (AppSoundManager* sound = AppSoundManager::Instance()) {
        BGM = sound->GetBGM(AppSoundBGM::HOME);
        BGM->Loop(true);
        // Coming from Home the title track is already playing and carries on.
        BGM->Play(1.0f);
    }
    co_await NextFrame();
}

void AppSceneInGamePrev::OnStart() {
    InGamePrevMain* main = m_main.Get();
    if (main && m_dialog) {
        main->OnStart();
        return;
    }
    // The start button lives in the dialog and is wired by the main screen: without both the
    // player would be left here with no way on.
    Log::Error(std::string("the pre-game screen cannot start: ") +
               (main ? "InGamePrev/InGamePrevDialog" : "InGamePrev/InGamePrevMain") +
               " is missing; back to Home");
    if (AppSceneManager* scenes = AppSceneManager::Instance()) scenes->Next(SceneType::Home);
}

}  // namespace mirabelto::game
