// Controller of the Result scene.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/ComponentRegistry.h"
#include "game/app/AppSceneSingleton.h"

namespace mirabelto::game {

class AppSceneResult : public AppSceneSingleton<AppSceneResult> {
    MIRABELTO_COMPONENT(AppSceneResult)
  public:
    std::string Tag() const override { return "AppSceneResult"; }
    AppGame::Level Level() const { return m_level; }
    std::int32_t Score() const { return m_score; }

  protected:
    void OnFrom(const SceneArgsPtr& args_) override;
    Routine OnLoad() override;
    void OnStart() override;

  private:
    AppGame::Level m_level{};
    std::int32_t m_score = 0;
};

}  // namespace mirabelto::game
