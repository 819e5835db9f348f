/*
 * Builds the round's two screens in a coroutine, then starts the round or falls back to Home.
 * OnFrom has to come before OnLoad, since the level it reads goes into Setup, and OnStart relies
 * on the m_main that OnLoad stored. The overlay is created first because the play screen's Setup
 * takes its component, or null when it is missing.
 */
#include "game/scenes/ingame/AppSceneInGame.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/ingame/InGameMain.h"
#include "game/scenes/ingame/InGameUIMain.h"
#include "game/services/AppSound.h"
#include "game/services/AppSoundManager.h"

namespace mirabelto::game {

void AppSceneInGame::OnFrom(const SceneArgsPtr& args_) {
    ReadArg(args_, SceneArgs::LEVEL, m_level);
}

Routine AppSceneInGame::OnLoad() {
    GameObject* uiObj = CreateScreen("InGame/InGameUIMain", Layer::UI);
    GameObject* mainObj = CreateScreen("InGame/InGameMain", Layer::Main);
    InGameUIMain* ui = uiObj ? uiObj->GetComponent<InGameUIMain>() : nullptr;
    m_main = Ref<InGameMain>(mainObj ? mainObj->GetComponent<InGameMain>() : nullptr);
    // Loading waits here until Setup has finished, so this load's music player is not yet in m_bgm
    // while Setup runs.
    if (InGameMain* main = m_main.Get()) co_await main->Setup(m_level, ui);
    if (AppSoundManager* sound = AppSoundManager::Instance()) {
        m_bgm = sound->GetBGM(AppSoundBGM::INGAME);
        if (m_bgm) m_bgm->Loop(true);
    }
    co_await NextFrame();
}

void AppSceneInGame::OnStart() {
    if (InGameMain* main = m_main.Get()) {
        main->OnStart();
        return;
    }
    // Without its screen a round would never end and leave the player on an empty screen.
    Log::Error("the round cannot start: its screen InGame/InGameMain is missing; back to Home");
    if (AppSceneManager* scenes = AppSceneManager::Instance()) scenes->Next(SceneType::Home);
}

}  // namespace mirabelto::game
