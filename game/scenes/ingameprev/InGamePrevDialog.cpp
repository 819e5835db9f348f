/*
 * Hands the start button's clicks to a callback given from outside; Deserialize must have run
 * first, or ButtonEvent finds no button and drops the callback.
 */
#include "game/scenes/ingameprev/InGamePrevDialog.h"

#include <utility>

#include "engine/scene/FieldReader.h"
#include "engine/ui/Button.h"

namespace mirabelto::game {

void InGamePrevDialog::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_btnStart", m_btnStart);
}

void InGamePrevDialog::ButtonEvent(std::function<void()> act_) {
    Button* btn = m_btnStart.Get();
    if (!btn || !act_) return;
    btn->AddListener([act = std::move(act_)] { act(); });
}

}  // namespace mirabelto::game
