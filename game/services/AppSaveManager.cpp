#include "game/services/AppSaveManager.h"

#include "engine/core/Log.h"

namespace mirabelto::game {

AppSaveManager::AppSaveManager()
    : m_sound(std::make_unique<AppSaveSound>()),
      m_score(std::make_unique<AppSaveScore>()),
      m_inGame(std::make_unique<AppSaveInGame>()),
      m_firebase(std::make_unique<AppSaveFirebase>()) {}

AppSaveManager::~AppSaveManager() = default;

void AppSaveManager::OnAwake() {
    // The game still plays without a store; the player just starts afresh next time.
    if (!AppSave::Store()) Log::Error("save: no preference store, nothing will be kept");
}

}  // namespace mirabelto::game
