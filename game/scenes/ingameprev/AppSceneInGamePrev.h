// Controller of the InGamePrev scene: the demonstration screen on the Main canvas and its dialog
// on the UI canvas, for the level received in "level" (the zero value when none came). The title
// music carries on from Home without a restart.
#pragma once

#include <memory>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "game/flow/AppSceneSingleton.h"

namespace mirabelto::game {

class AppSoundBGM;
class InGamePrevDialog;
class InGamePrevMain;

class AppSceneInGamePrev : public AppSceneSingleton<AppSceneInGamePrev> {
    MIRABELTO_COMPONENT(AppSceneInGamePrev)
  public:
    std::string Tag() const override { return "AppSceneInGamePrev"; }
    AppGame::Level Level() const { return m_level; }
    // The screens, from the end of loading on (nullptr when a template did not build).
    InGamePrevMain* Main() const { return m_main.Get(); }
    InGamePrevDialog* Dialog() const { return m_dialog.Get(); }
    // The music player of this scene.
    std::shared_ptr<AppSoundBGM> BGM;

  protected:
    void OnFrom(const SceneArgsPtr& args_) override;
    Routine OnLoad() override;
    void OnStart() override;

  private:
    Ref<InGamePrevMain> m_main;
    Ref<InGamePrevDialog> m_dialog;
    AppGame::Level m_level{};
};

}  // namespace mirabelto::game
