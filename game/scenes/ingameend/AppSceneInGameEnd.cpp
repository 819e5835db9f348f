#include "game/scenes/ingameend/AppSceneInGameEnd.h"

#include "engine/core/GameObject.h"
#include "game/app/App.h"
#include "game/flow/AppSceneManager.h"
#include "game/scenes/ingameend/InGameEndMain.h"
#include "game/scenes/ingameend/InGameEndUIMain.h"
#include "game/services/AppSoundManager.h"

namespace mirabelto::game {

void AppSceneInGameEnd::OnFrom(const SceneArgsPtr& args_) {
    ReadArg(args_, SceneArgs::LEVEL, m_level);
    // The round always hands its list over; without one the pile is empty and the score 0.
    if (!ReadArg(args_, SceneArgs::SCORE_PARAMS, m_scoreParams))
        App::Log("InGameEnd: no scoreParams in the scene arguments; the pile is empty", "ffff00");
}

Routine AppSceneInGameEnd::OnLoad() {
    GameObject* main = CreateScreen("InGameEnd/InGameEndMain", Layer::Main);
    GameObject* ui = CreateScreen("InGameEnd/InGameEndUIMain", Layer::UI);
    m_main = main ? main->GetComponent<InGameEndMain>() : nullptr;
    if (InGameEndMain* m = m_main.Get())
        co_await m->Setup(m_level, ui ? ui->GetComponent<InGameEndUIMain>() : nullptr, m_scoreParams);
    else
        // Nothing to show, but the round is not lost.
        InGameEndMain::SaveScore(std::int32_t(m_scoreParams.size()));
    // The result music starts here, under the shutter; the result scene keeps it playing.
    if (AppSoundManager* sound = AppSoundManager::Instance()) {
        m_bgm = sound->GetBGM(AppSoundBGM::RESULT);
        m_bgm->Loop(true);
        m_bgm->Play(1.0f);
    }
    co_await NextFrame();
}

void AppSceneInGameEnd::OnStart() {
    if (InGameEndMain* m = m_main.Get()) {
        m->OnStart();
        return;
    }
    // Without the screen there is nothing to wait for: straight on to the result.
    if (AppSceneManager* scenes = AppSceneManager::Instance()) {
        auto args = std::make_shared<SceneArgs>();
        args->Set(SceneArgs::LEVEL, m_level).Set(SceneArgs::SCORE, std::int32_t(m_scoreParams.size()));
        scenes->Next(SceneType::Result, std::move(args));
    }
}

}  // namespace mirabelto::game
