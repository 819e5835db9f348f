// Controller of the Result scene. Arguments: "level" (handed on by retry) and "score" (this
// round's, 0 when absent).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "game/flow/AppSceneSingleton.h"
#include "game/services/AppSound.h"

namespace mirabelto::game {

class ResultMain;

class AppSceneResult : public AppSceneSingleton<AppSceneResult> {
    MIRABELTO_COMPONENT(AppSceneResult)
  public:
    std::string Tag() const override { return "AppSceneResult"; }
    AppGame::Level Level() const { return m_level; }
    std::int32_t Score() const { return m_score; }
    ResultMain* Main() const { return m_main.Get(); }
    const std::shared_ptr<AppSoundBGM>& BGM() const { return m_bgm; }

  protected:
    void OnFrom(const SceneArgsPtr& args_) override;
    Routine OnLoad() override;
    void OnStart() override;

  private:
    Ref<ResultMain> m_main;
    std::shared_ptr<AppSoundBGM> m_bgm;
    AppGame::Level m_level = AppGame::Level::Easy;
    std::int32_t m_score = 0;
    std::int32_t m_newBest = 0;  // 1 when the round before raised the high score
};

}  // namespace mirabelto::game
