#include "engine/scene/ComponentRegistry.h"

#include "engine/anim/Animator.h"

namespace mirabelto {

// One line per engine component type; the folders that define them add theirs here.
void RegisterEngineComponents(ComponentRegistry& registry_) {
    (void)registry_;
    registry_.Register<Animator>();
}

}  // namespace mirabelto
