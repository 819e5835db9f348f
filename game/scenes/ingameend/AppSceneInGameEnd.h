// Controller of the InGameEnd scene: the pile of the characters sorted right, then the result.
// Arguments: "level" and "scoreParams" (the round's list of right calls); a move without the list
// shows an empty pile and says so in the log.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "game/flow/AppSceneSingleton.h"
#include "game/services/AppSound.h"

namespace mirabelto::game {

class InGameEndMain;

class AppSceneInGameEnd : public AppSceneSingleton<AppSceneInGameEnd> {
    MIRABELTO_COMPONENT(AppSceneInGameEnd)
  public:
    std::string Tag() const override { return "AppSceneInGameEnd"; }
    AppGame::Level Level() const { return m_level; }
    const std::vector<InGameCharacterParam>& ScoreParams() const { return m_scoreParams; }
    InGameEndMain* Main() const { return m_main.Get(); }
    const std::shared_ptr<AppSoundBGM>& BGM() const { return m_bgm; }

  protected:
    void OnFrom(const SceneArgsPtr& args_) override;
    Routine OnLoad() override;
    void OnStart() override;

  private:
    Ref<InGameEndMain> m_main;
    std::shared_ptr<AppSoundBGM> m_bgm;
    AppGame::Level m_level = AppGame::Level::Easy;
    std::vector<InGameCharacterParam> m_scoreParams;
};

}  // namespace mirabelto::game
