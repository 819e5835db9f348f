// Controller of the Home scene.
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

class AppSceneHome : public AppSceneSingleton<AppSceneHome> {
    MIRABELTO_COMPONENT(AppSceneHome)
public:
    std::string Tag() const override { return "AppSceneHome"; }
    // The screens OnLoad made, in creation order.
    const std::vector<Ref<GameObject>>& Screens() const { return m_screens; }

protected:
    void OnFrom(const SceneArgsPtr& args_) override;
    Routine OnLoad() override;
    void OnStart() override;

private:
    std::vector<Ref<GameObject>> m_screens;
};

}  // namespace mirabelto::game
