// The round's score: the count of right calls and the records of the characters sorted right, in
// the order sorted. A plain object held by the round's main component, which binds the label
// (template field "m_score"). The count always equals the length of the list; a wrong call takes
// nothing away.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "game/app/InGameCharacterParam.h"

namespace mirabelto {
class FieldReader;
class GameObject;
class Text;
}  // namespace mirabelto

namespace mirabelto::game {

class InGameScore {
  public:
    // Binds the label from the owner's template node ("m_score": a node with a Text).
    void Deserialize(FieldReader& fields_);
    InGameScore& SetLabel(Text* score_);

    // Count 0, a new empty list; the label shows "0".
    void Setup();
    // Appends the record, counts it and shows the new count.
    void Add(const InGameCharacterParam& param_);

    int MyScore() const { return m_myScore; }
    // The list itself, which the round hands to the end-of-round scene.
    const std::vector<InGameCharacterParam>& ScoreParam() const { return m_scoreParam; }
    Text* label() const { return m_score.Get(); }

  private:
    void show();

    Ref<Text> m_score;
    Ref<GameObject> m_plus;  // the "+1" that rises from the count on each right call; optional
    int m_myScore = 0;
    std::vector<InGameCharacterParam> m_scoreParam;
};

}  // namespace mirabelto::game
