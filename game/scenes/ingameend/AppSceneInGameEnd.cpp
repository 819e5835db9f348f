#include "game/scenes/ingameend/AppSceneInGameEnd.h"

namespace mirabelto::game {

void AppSceneInGameEnd::OnFrom(const SceneArgsPtr& args_) {
    ReadArg(args_, SceneArgs::LEVEL, m_level);
    ReadArg(args_, SceneArgs::SCORE_PARAMS, m_scoreParams);
}

Routine AppSceneInGameEnd::OnLoad() {
    CreateScreen("InGameEnd/InGameEndMain", Layer::Main);
    CreateScreen("InGameEnd/InGameEndUIMain", Layer::UI);
    co_await NextFrame();
}

void AppSceneInGameEnd::OnStart() {}

}  // namespace mirabelto::game
