/*
 * Keeps the count as a number and writes the label's text afresh from it after each change, so the
 * count stays right even when the label is missing.
 */
#include "game/scenes/ingameend/InGameEndScore.h"

#include <string>

#include "engine/scene/FieldReader.h"
#include "engine/ui/Text.h"
#include "game/app/App.h"

namespace mirabelto::game {

void InGameEndScore::Deserialize(FieldReader& fields_, const char* key_) {
    fields_.Reference(key_, m_score);
}

void InGameEndScore::Setup() {
    m_myScore = 0;
    show();
}

void InGameEndScore::Add(int score_) {
    m_myScore += score_;
    App::Log("Score :" + std::to_string(m_myScore), "000000");
    show();
}

void InGameEndScore::show() {
    if (Text* label = m_score.Get()) label->SetText(std::to_string(m_myScore));
}

}  // namespace mirabelto::game
