// Holder of the difficulty: it selects the character table of a round.
#pragma once

namespace mirabelto::game {

class AppGame {
  public:
    enum class Level : int { Easy = 1, Normal = 2 };
};

}  // namespace mirabelto::game
