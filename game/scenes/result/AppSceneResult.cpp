#include "game/scenes/result/AppSceneResult.h"

namespace mirabelto::game {

void AppSceneResult::OnFrom(const SceneArgsPtr& args_) {
    ReadArg(args_, SceneArgs::LEVEL, m_level);
    ReadArg(args_, SceneArgs::SCORE, m_score);
}

Routine AppSceneResult::OnLoad() {
    CreateScreen("Result/ResultMain", Layer::Main);
    co_await NextFrame();
}

void AppSceneResult::OnStart() {}

}  // namespace mirabelto::game
