// The counter of the end-of-round screen, a plain object inside the overlay's component: the
// label (the object "EndScore") and the count it shows.
#pragma once

#include "engine/core/Ref.h"

namespace mirabelto {
class FieldReader;
class Text;
}  // namespace mirabelto

namespace mirabelto::game {

class InGameEndScore {
  public:
    // The count becomes 0 and the label shows it.
    void Setup();
    // Adds score_ to the count, logs it and shows it.
    void Add(int score_);
    int score() const { return m_myScore; }

    // The overlay's Deserialize hands its reader over: key_ names the label's node.
    void Deserialize(FieldReader& fields_, const char* key_);

  private:
    void show();

    Ref<Text> m_score;
    int m_myScore = 0;
};

}  // namespace mirabelto::game
