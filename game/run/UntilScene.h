// Ends the run once a scene has stood for a while (--until-scene NAME[+SECONDS]): the first time
// scene NAME is the current one with its move over (faded in, started) and has stayed so for
// SECONDS of game time (0 when not given), the engine is asked to quit, so the run's screenshot,
// dump and trace show that screen. Leaving the scene earlier starts the wait again on its next
// visit. Game time only: a seeded headless run stops on the same frame every time.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "game/flow/AppScene.h"

namespace mirabelto::game {

class UntilScene final : public EngineSystem {
  public:
    struct Target {
        AppScene::SceneType scene = AppScene::SceneType::None;
        double seconds = 0;
    };

    // "Result" or "InGame+12.5": a scene the game moves to (Home, InGamePrev, InGame, InGameEnd,
    // Result) and a wait of 0 to 3600 s. Nothing for anything else.
    static std::optional<Target> Parse(const std::string& text_);

    explicit UntilScene(Target target_) : m_target(target_) {}

    void OnLateFrame() override;

  private:
    Target m_target;
    std::optional<double> m_standingSince;
};

}  // namespace mirabelto::game
