// Round bookkeeping: how many rounds the player has started.
#pragma once

#include "game/services/AppSave.h"

namespace mirabelto::game {

class AppSaveInGame final : public AppSave {
  public:
    static constexpr const char* PLAY_COUNT = "PlayCount";

    int PlayCount() const { return Get(PLAY_COUNT, 0); }
    // Counts one more round and returns the new count (1 for the first round).
    int AddPlayCount() { return Add(PLAY_COUNT, 1); }
    void DeleteAll() override;

  protected:
    std::string_view GroupKey() const override { return "InGame"; }
};

}  // namespace mirabelto::game
