// The best round score and the sum of all rounds. Both only ever grow: a write that would not raise
// the stored value is refused (false, nothing written).
#pragma once

#include "game/services/AppSave.h"

namespace mirabelto::game {

class AppSaveScore final : public AppSave {
  public:
    static constexpr const char* HIGH_SCORE = "HighScore";
    static constexpr const char* TOTAL_SCORE = "TotalScore";

    // Stores score_ as the high score when it beats the stored one.
    bool SetHigh(int score_);
    // Adds score_ to the total; a round that scored nothing (or less) writes nothing and gives false.
    // The sum saturates at the 32-bit limit.
    bool SetTotal(int score_);
    // Never below 0, whatever the file says: the game only ever writes counts from 0 up.
    int GetHigh() const;
    int GetTotal() const;
    void DeleteAll() override;

  protected:
    std::string_view GroupKey() const override { return "Score"; }

  private:
    bool setScore(int score_, std::string_view key_);
};

}  // namespace mirabelto::game
