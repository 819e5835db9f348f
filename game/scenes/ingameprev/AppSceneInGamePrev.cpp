#include "game/scenes/ingameprev/AppSceneInGamePrev.h"

#include "game/services/AppResourceManager.h"

namespace mirabelto::game {

void AppSceneInGamePrev::OnFrom(const SceneArgsPtr& args_) {
    ReadArg(args_, SceneArgs::LEVEL, m_level);
}

Routine AppSceneInGamePrev::OnLoad() {
    if (AppResourceManager* resources = AppResourceManager::Instance()) {
        m_screens.emplace_back(resources->CreatePrefab("InGamePrev/InGamePrevMain", GetCanvas(Layer::Main)));
        m_screens.emplace_back(resources->CreatePrefab("InGamePrev/InGamePrevDialog", GetCanvas(Layer::UI)));
    }
    co_await NextFrame();
}

void AppSceneInGamePrev::OnStart() {}

}  // namespace mirabelto::game
