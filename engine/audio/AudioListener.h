// The ear of the scene. Sound is heard only while an AudioListener is active and enabled: the
// first one to become so sets the device's listener gain to 1, and when the last one stops being
// so it goes to 0. A device that never saw a listener keeps its own gain (1 on every device we
// have), so device-level code and tests without components are unaffected.
//
// The listener does not move or orient anything: all sounds are heard as they are mixed.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace mirabelto {

class AudioListener final : public Component {
    MIRABELTO_COMPONENT(AudioListener)

  public:
    // Listeners active and enabled right now.
    static int ActiveCount();

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace mirabelto
