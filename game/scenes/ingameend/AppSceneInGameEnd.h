// Controller of the InGameEnd scene.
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

class AppSceneInGameEnd : public AppSceneSingleton<AppSceneInGameEnd> {
    MIRABELTO_COMPONENT(AppSceneInGameEnd)
public:
    std::string Tag() const override { return "AppSceneInGameEnd"; }
    AppGame::Level Level() const { return m_level; }
    const std::vector<InGameCharacterParam>& ScoreParams() const { return m_scoreParams; }
    // The screens OnLoad made, in creation order.
    const std::vector<Ref<GameObject>>& Screens() const { return m_screens; }

protected:
    void OnFrom(const SceneArgsPtr& args_) override;
    Routine OnLoad() override;
    void OnStart() override;

private:
    AppGame::Level m_level{};
    std::vector<InGameCharacterParam> m_scoreParams;
    std::vector<Ref<GameObject>> m_screens;
};

}  // namespace mirabelto::game
