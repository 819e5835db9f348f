#include "game/scenes/ingame/AppSceneInGame.h"

#include "game/services/AppResourceManager.h"

namespace mirabelto::game {

void AppSceneInGame::OnFrom(const SceneArgsPtr& args_) {
    ReadArg(args_, SceneArgs::LEVEL, m_level);
}

Routine AppSceneInGame::OnLoad() {
    if (AppResourceManager* resources = AppResourceManager::Instance()) {
        m_screens.emplace_back(resources->CreatePrefab("InGame/InGameUIMain", GetCanvas(Layer::UI)));
        m_screens.emplace_back(resources->CreatePrefab("InGame/InGameMain", GetCanvas(Layer::Main)));
    }
    co_await NextFrame();
}

void AppSceneInGame::OnStart() {}

}  // namespace mirabelto::game
