#include "game/scenes/ingameend/AppSceneInGameEnd.h"

#include "game/services/AppResourceManager.h"

namespace mirabelto::game {

void AppSceneInGameEnd::OnFrom(const SceneArgsPtr& args_) {
    ReadArg(args_, SceneArgs::LEVEL, m_level);
    ReadArg(args_, SceneArgs::SCORE_PARAMS, m_scoreParams);
}

Routine AppSceneInGameEnd::OnLoad() {
    if (AppResourceManager* resources = AppResourceManager::Instance()) {
        m_screens.emplace_back(resources->CreatePrefab("InGameEnd/InGameEndMain", GetCanvas(Layer::Main)));
        m_screens.emplace_back(resources->CreatePrefab("InGameEnd/InGameEndUIMain", GetCanvas(Layer::UI)));
    }
    co_await NextFrame();
}

void AppSceneInGameEnd::OnStart() {}

}  // namespace mirabelto::game
