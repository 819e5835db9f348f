// Controller of the InGame scene.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/ComponentRegistry.h"
#include "game/app/AppSceneSingleton.h"

namespace mirabelto::game {

class AppSceneInGame : public AppSceneSingleton<AppSceneInGame> {
    MIRABELTO_COMPONENT(AppSceneInGame)
  public:
    std::string Tag() const override { return "AppSceneInGame"; }
    AppGame::Level Level() const { return m_level; }

  protected:
    void OnFrom(const SceneArgsPtr& args_) override;
    Routine OnLoad() override;
    void OnStart() override;

  private:
    AppGame::Level m_level{};
};

}  // namespace mirabelto::game
