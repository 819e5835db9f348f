// The one pointer dispatcher. The UiSystem delivers pointer input only while an EventSystem is
// active and enabled; with several, the first one in scene order is used. Switching its object off
// is how the game locks all input at once; a press in progress is dropped when that happens.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace mirabelto {

class EventSystem final : public Component {
    MIRABELTO_COMPONENT(EventSystem)
  public:
    // The active and enabled EventSystem that dispatches, or nullptr.
    static EventSystem* current();

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace mirabelto
