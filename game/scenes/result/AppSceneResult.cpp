#include "game/scenes/result/AppSceneResult.h"

#include "game/services/AppResourceManager.h"

namespace mirabelto::game {

void AppSceneResult::OnFrom(const SceneArgsPtr& args_) {
    ReadArg(args_, SceneArgs::LEVEL, m_level);
    ReadArg(args_, SceneArgs::SCORE, m_score);
}

Routine AppSceneResult::OnLoad() {
    if (AppResourceManager* resources = AppResourceManager::Instance()) {
        m_screens.emplace_back(resources->CreatePrefab("Result/ResultMain", GetCanvas(Layer::Main)));
    }
    co_await NextFrame();
}

void AppSceneResult::OnStart() {}

}  // namespace mirabelto::game
