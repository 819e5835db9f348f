// Controller of the InGame scene: builds the overlay screen (countdown, shutter) under the UI
// canvas and the play screen under the Main canvas, sets the round up for the level it was given
// ("level"; without one the level keeps its value) and holds the round's music, which the round
// starts after its countdown.
#pragma once

#include <memory>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "game/flow/AppSceneSingleton.h"

namespace mirabelto::game {

class AppSoundBGM;
class InGameMain;

class AppSceneInGame : public AppSceneSingleton<AppSceneInGame> {
    MIRABELTO_COMPONENT(AppSceneInGame)
  public:
    std::string Tag() const override { return "AppSceneInGame"; }
    AppGame::Level Level() const { return m_level; }
    // The round, once loading has built it (nullptr without its template).
    InGameMain* Main() const { return m_main.Get(); }
    // The scene's music player ("BGM_InGame01", looping), set during loading.
    const std::shared_ptr<AppSoundBGM>& BGM() const { return m_bgm; }
    void SetBGM(std::shared_ptr<AppSoundBGM> bgm_) { m_bgm = std::move(bgm_); }

  protected:
    void OnFrom(const SceneArgsPtr& args_) override;
    Routine OnLoad() override;
    void OnStart() override;

  private:
    Ref<InGameMain> m_main;
    std::shared_ptr<AppSoundBGM> m_bgm;
    AppGame::Level m_level{};
};

}  // namespace mirabelto::game
