#include "game/scenes/home/AppSceneHome.h"

#include "game/services/AppResourceManager.h"

namespace mirabelto::game {

void AppSceneHome::OnFrom(const SceneArgsPtr&) {
}

Routine AppSceneHome::OnLoad() {
    if (AppResourceManager* resources = AppResourceManager::Instance()) {
        m_screens.emplace_back(resources->CreatePrefab("Home/HomeMain", GetCanvas(Layer::Main)));
    }
    co_await NextFrame();
}

void AppSceneHome::OnStart() {}

}  // namespace mirabelto::game
