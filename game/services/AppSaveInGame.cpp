/*
 * Reads and advances the count of started rounds, treating a negative stored value as 0.
 */
#include "game/services/AppSaveInGame.h"

#include <algorithm>
#include <limits>

namespace mirabelto::game {

int AppSaveInGame::PlayCount() const {
    return std::max(Get(PLAY_COUNT, 0), 0);
}

int AppSaveInGame::AddPlayCount() {
    const int count = PlayCount();
    // A stored -7 gives 1 here; the check avoids signed overflow at the limit.
    const int next = count == std::numeric_limits<int>::max() ? count : count + 1;
    Set(PLAY_COUNT, next);
    return next;
}

void AppSaveInGame::DeleteAll() {
    Delete(PLAY_COUNT);
}

}  // namespace mirabelto::game
