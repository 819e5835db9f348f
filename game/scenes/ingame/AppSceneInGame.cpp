#include "game/scenes/ingame/AppSceneInGame.h"

namespace mirabelto::game {

void AppSceneInGame::OnFrom(const SceneArgsPtr& args_) {
    ReadArg(args_, SceneArgs::LEVEL, m_level);
}

Routine AppSceneInGame::OnLoad() {
    CreateScreen("InGame/InGameUIMain", Layer::UI);
    CreateScreen("InGame/InGameMain", Layer::Main);
    co_await NextFrame();
}

void AppSceneInGame::OnStart() {}

}  // namespace mirabelto::game
