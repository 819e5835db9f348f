/*
 * Brings the overlay to its opening state by passing setup on to the countdown and hiding the
 * shutter, skipping a part that is unbound.
 */
#include "game/scenes/ingame/InGameUIMain.h"

#include "engine/scene/FieldReader.h"

namespace mirabelto::game {

void InGameUIMain::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_start", m_start);
    fields_.Reference("m_shutter", m_shutter);
}

void InGameUIMain::Setup() {
    if (InGameStart* start = m_start.Get()) start->Setup();
    if (ShutterMain* shutter = m_shutter.Get()) shutter->Active(false);
}

}  // namespace mirabelto::game
