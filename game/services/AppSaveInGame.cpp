#include "game/services/AppSaveInGame.h"

namespace mirabelto::game {

void AppSaveInGame::DeleteAll() {
    Delete(PLAY_COUNT);
}

}  // namespace mirabelto::game
