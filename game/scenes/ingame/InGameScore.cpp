/*
 * Counts the characters sorted right and keeps their records in the order they came; Setup clears
 * count and list together and Add grows both by one.
 */
#include "game/scenes/ingame/InGameScore.h"

#include <string>

#include "engine/scene/FieldReader.h"
#include "engine/ui/Text.h"
#include "game/ui/UIPop.h"

namespace mirabelto::game {

void InGameScore::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_score", m_score);
    fields_.Reference("m_scorePlus", m_plus);
}

InGameScore& InGameScore::SetLabel(Text* score_) {
    m_score = Ref<Text>(score_);
    return *this;
}

void InGameScore::Setup() {
    m_myScore = 0;
    m_scoreParam.clear();
    PreparePop(m_plus.Get());
    show();
}

void InGameScore::Add(const InGameCharacterParam& param_) {
    m_scoreParam.push_back(param_);
    ++m_myScore;
    show();
    PlayPop(m_plus.Get());
}

// Without a label the count still runs, it is just not drawn.
void InGameScore::show() {
    if (Text* label = m_score.Get()) label->SetText(std::to_string(m_myScore));
}

}  // namespace mirabelto::game
