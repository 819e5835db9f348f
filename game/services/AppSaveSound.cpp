/*
 * Init stores both default volumes and leaves the language alone; DeleteAll removes all three
 * entries.
 */
#include "game/services/AppSaveSound.h"

namespace mirabelto::game {

void AppSaveSound::Init() {
    SetVolumeSE(DEFAULT_VOLUME);
    SetVolumeBGM(DEFAULT_VOLUME);
}

void AppSaveSound::DeleteAll() {
    Delete(VOLUME_SE);
    Delete(VOLUME_BGM);
    Delete(LANGUAGE);
}

}  // namespace mirabelto::game
