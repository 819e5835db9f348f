// Round bookkeeping: how many rounds the player has started.
#pragma once

#include "game/services/AppSave.h"

namespace mirabelto::game {

class AppSaveInGame final : public AppSave {
  public:
    static constexpr const char* PLAY_COUNT = "PlayCount";

    // Never below 0, whatever the file says.
    int PlayCount() const;
    // Counts one more round and returns the new count (1 for the first round), from the count as
    // PlayCount reads it; it stops at the 32-bit limit.
    int AddPlayCount();
    void DeleteAll() override;

  protected:
    std::string_view GroupKey() const override { return "InGame"; }
};

}  // namespace mirabelto::game
