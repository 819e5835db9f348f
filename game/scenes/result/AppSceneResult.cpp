#include "game/scenes/result/AppSceneResult.h"

#include "engine/core/GameObject.h"
#include "game/scenes/result/ResultMain.h"
#include "game/services/AppSoundManager.h"

namespace mirabelto::game {

void AppSceneResult::OnFrom(const SceneArgsPtr& args_) {
    ReadArg(args_, SceneArgs::LEVEL, m_level);
    ReadArg(args_, SceneArgs::SCORE, m_score);
    ReadArg(args_, SceneArgs::NEW_BEST, m_newBest);
}

Routine AppSceneResult::OnLoad() {
    GameObject* main = CreateScreen("Result/ResultMain", Layer::Main);
    m_main = main ? main->GetComponent<ResultMain>() : nullptr;
    if (ResultMain* m = m_main.Get()) co_await m->SetUp(m_level, m_score);
    // Coming from the pile the same track already plays, and goes on without a break.
    if (AppSoundManager* sound = AppSoundManager::Instance()) {
        m_bgm = sound->GetBGM(AppSoundBGM::RESULT);
        m_bgm->Loop(true);
        m_bgm->Play(1.0f);
    }
}

void AppSceneResult::OnStart() {
    ResultMain* m = m_main.Get();
    if (!m) return;
    m->OnStart();
    // Once the board is in view, so the player sees the burst rather than its last sparkles.
    if (m_newBest == 1) m->ShowNewBest();
}

}  // namespace mirabelto::game
