// The analytics milestones still to be reported, in the order they will be reached. Stored as the
// list wrapper's JSON text; until anything is stored the list is every milestone
// (AppFirebaseManager::DefaultAchievement).
//
// Stored text that is not a list of ints (damaged, or of another type) reads as the full default
// list, so no milestone is ever skipped; one log line names the bad text, and the text is left as
// it is until the next RemoveAchiev writes a good list over it.
#pragma once

#include <string>
#include <vector>

#include "game/services/AppSave.h"

namespace mirabelto::game {

class AppSaveFirebase final : public AppSave {
  public:
    static constexpr const char* ACHIEV_LIST = "AchievList";

    // The milestones left, read afresh on every call.
    std::vector<int> GetAchievment() const;
    // Takes the first milestone equal to value_ off the list (if any) and stores the list; it is
    // written even when nothing was removed.
    void RemoveAchiev(int value_);
    void DeleteAll() override;

  protected:
    std::string_view GroupKey() const override { return "Firebase"; }

  private:
    mutable std::string m_reportedBadText;  // the damaged text last logged, so it is logged once
};

}  // namespace mirabelto::game
