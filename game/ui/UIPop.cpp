#include "game/ui/UIPop.h"

#include "engine/core/GameObject.h"
#include "game/services/AnimatorHelper.h"

namespace mirabelto::game {

void PreparePop(GameObject* object_) {
    if (object_) AnimatorHelper::Get(object_);
}

void PlayPop(GameObject* object_, const char* state_) {
    if (!object_) return;
    // Active first: a routine cannot start on an inactive object.
    object_->SetActive(true);
    if (AnimatorHelper* helper = AnimatorHelper::Get(object_)) helper->Play(state_);
}

}  // namespace mirabelto::game
