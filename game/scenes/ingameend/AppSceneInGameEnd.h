// Controller of the InGameEnd scene.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/ComponentRegistry.h"
#include "game/app/AppSceneSingleton.h"

namespace mirabelto::game {

class AppSceneInGameEnd : public AppSceneSingleton<AppSceneInGameEnd> {
    MIRABELTO_COMPONENT(AppSceneInGameEnd)
  public:
    std::string Tag() const override { return "AppSceneInGameEnd"; }
    AppGame::Level Level() const { return m_level; }
    const std::vector<InGameCharacterParam>& ScoreParams() const { return m_scoreParams; }

  protected:
    void OnFrom(const SceneArgsPtr& args_) override;
    Routine OnLoad() override;
    void OnStart() override;

  private:
    AppGame::Level m_level{};
    std::vector<InGameCharacterParam> m_scoreParams;
};

}  // namespace mirabelto::game
