// Controller of the InGamePrev scene.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/app/AppSceneSingleton.h"

namespace mirabelto {
class GameObject;
}

namespace mirabelto::game {

class AppSceneInGamePrev : public AppSceneSingleton<AppSceneInGamePrev> {
    MIRABELTO_COMPONENT(AppSceneInGamePrev)
public:
    std::string Tag() const override { return "AppSceneInGamePrev"; }
    AppGame::Level Level() const { return m_level; }
    // The screens OnLoad made, in creation order.
    const std::vector<Ref<GameObject>>& Screens() const { return m_screens; }

protected:
    void OnFrom(const SceneArgsPtr& args_) override;
    Routine OnLoad() override;
    void OnStart() override;

private:
    AppGame::Level m_level{};
    std::vector<Ref<GameObject>> m_screens;
};

}  // namespace mirabelto::game
