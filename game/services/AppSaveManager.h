// The save groups, one instance each for the whole run: Sound, Score, InGame and Firebase. Added to
// "Statics" at boot, right after the resource manager; later services may use it from their own
// start step. The groups read and write the engine's preference store on every call, so a store the
// host sets later is picked up. Without one, nothing is kept and this reports it once when it wakes.
#pragma once

#include <memory>

#include "engine/core/ComponentRegistry.h"
#include "game/app/MonoSingleton.h"
#include "game/services/AppSaveFirebase.h"
#include "game/services/AppSaveInGame.h"
#include "game/services/AppSaveScore.h"
#include "game/services/AppSaveSound.h"

namespace mirabelto::game {

class AppSaveManager final : public MonoSingleton<AppSaveManager> {
    MIRABELTO_COMPONENT(AppSaveManager)

  public:
    AppSaveManager();
    ~AppSaveManager() override;

    AppSaveSound& Sound() const { return *m_sound; }
    AppSaveScore& Score() const { return *m_score; }
    AppSaveInGame& InGame() const { return *m_inGame; }
    AppSaveFirebase& Firebase() const { return *m_firebase; }

  protected:
    void OnAwake() override;

  private:
    std::unique_ptr<AppSaveSound> m_sound;
    std::unique_ptr<AppSaveScore> m_score;
    std::unique_ptr<AppSaveInGame> m_inGame;
    std::unique_ptr<AppSaveFirebase> m_firebase;
};

}  // namespace mirabelto::game
