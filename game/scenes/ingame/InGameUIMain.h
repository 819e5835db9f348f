// The round's overlay screen, on the UI layer above the play screen: the 3-2-1 countdown and the
// shutter that closes the round. Template fields: "m_start" (node with an InGameStart),
// "m_shutter" (node with a ShutterMain).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "game/scenes/ingame/InGameStart.h"
#include "game/scenes/ingame/ShutterMain.h"

namespace mirabelto::game {

class InGameUIMain final : public Behaviour {
    MIRABELTO_COMPONENT(InGameUIMain)
  public:
    // Countdown panel hidden, shutter hidden.
    void Setup();

    // nullptr when the template lacks the part.
    InGameStart* Start() const { return m_start.Get(); }
    ShutterMain* Shutter() const { return m_shutter.Get(); }

    void Deserialize(FieldReader& fields_) override;

  private:
    Ref<InGameStart> m_start;
    Ref<ShutterMain> m_shutter;
};

}  // namespace mirabelto::game
