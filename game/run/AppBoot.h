// The boot object, the one object of the Boot scene. At its creation it builds the persistent
// services on "Statics" (and "Sound" under it); in its first frame it adds the Common scene and
// then moves to Home.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"

namespace mirabelto::game {

class AppBoot : public Behaviour {
    MIRABELTO_COMPONENT(AppBoot)
  protected:
    void Awake() override;
    void Start() override;
};

}  // namespace mirabelto::game
