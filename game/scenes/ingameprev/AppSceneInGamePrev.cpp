#include "game/scenes/ingameprev/AppSceneInGamePrev.h"

namespace mirabelto::game {

void AppSceneInGamePrev::OnFrom(const SceneArgsPtr& args_) {
    ReadArg(args_, SceneArgs::LEVEL, m_level);
}

Routine AppSceneInGamePrev::OnLoad() {
    CreateScreen("InGamePrev/InGamePrevMain", Layer::Main);
    CreateScreen("InGamePrev/InGamePrevDialog", Layer::UI);
    co_await NextFrame();
}

void AppSceneInGamePrev::OnStart() {}

}  // namespace mirabelto::game
