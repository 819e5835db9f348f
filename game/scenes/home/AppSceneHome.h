// Controller of the Home scene.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/ComponentRegistry.h"
#include "game/app/AppSceneSingleton.h"

namespace mirabelto::game {

class AppSceneHome : public AppSceneSingleton<AppSceneHome> {
    MIRABELTO_COMPONENT(AppSceneHome)
  public:
    std::string Tag() const override { return "AppSceneHome"; }

  protected:
    void OnFrom(const SceneArgsPtr& args_) override;
    Routine OnLoad() override;
    void OnStart() override;

  private:
};

}  // namespace mirabelto::game
