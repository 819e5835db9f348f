// Controller of the Home scene: the title screen on the Main canvas over the shared background,
// with the title music. Every move to Home carries no arguments.
#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "game/flow/AppSceneSingleton.h"

namespace mirabelto::game {

class HomeMain;

class AppSceneHome : public AppSceneSingleton<AppSceneHome> {
    MIRABELTO_COMPONENT(AppSceneHome)
  public:
    std::string Tag() const override { return "AppSceneHome"; }
    // The title screen, from the end of loading on (nullptr when its template did not build).
    HomeMain* Main() const { return m_main.Get(); }

  protected:
    void OnFrom(const SceneArgsPtr& args_) override;
    Routine OnLoad() override;
    void OnStart() override;

  private:
    Ref<HomeMain> m_main;
};

}  // namespace mirabelto::game
