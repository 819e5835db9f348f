/*
 * Binds a number label from the layout's fields and writes a score into it; with no label, setup
 * does nothing.
 */
#include "game/scenes/result/ResultScore.h"

#include <string>

#include "engine/scene/FieldReader.h"
#include "engine/ui/Text.h"

namespace mirabelto::game {

void ResultScore::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_number", m_number);
}

void ResultScore::Setup(std::int32_t score_) {
    if (Text* label = m_number.Get()) label->SetText(std::to_string(score_));
}

}  // namespace mirabelto::game
