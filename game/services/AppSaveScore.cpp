#include "game/services/AppSaveScore.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "game/app/App.h"

namespace mirabelto::game {

namespace {
// A hand-edited or damaged save may hold -2147483648; the board would then show a negative total
// and a round's score would be added to it.
int counted(int stored_) {
    return std::max(stored_, 0);
}
}  // namespace

int AppSaveScore::GetHigh() const {
    return counted(Get(HIGH_SCORE, 0));
}

int AppSaveScore::GetTotal() const {
    return counted(Get(TOTAL_SCORE, 0));
}

bool AppSaveScore::setScore(int score_, std::string_view key_) {
    const int current = counted(Get(key_, 0));
    App::Log("now:" + std::to_string(score_) + "  high:" + std::to_string(current));
    if (current >= score_) return false;
    Set(key_, score_);
    return true;
}

bool AppSaveScore::SetHigh(int score_) {
    return setScore(score_, HIGH_SCORE);
}

bool AppSaveScore::SetTotal(int score_) {
    // A long-lived total must not wrap round to a negative number.
    const std::int64_t sum = std::int64_t(score_) + GetTotal();
    const int total = int(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                   std::numeric_limits<std::int32_t>::max()));
    return setScore(total, TOTAL_SCORE);
}

void AppSaveScore::DeleteAll() {
    Delete(TOTAL_SCORE);
    Delete(HIGH_SCORE);
}

}  // namespace mirabelto::game
