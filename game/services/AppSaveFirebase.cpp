/*
 * Keeps the unreported milestones as one JSON text that is parsed on each read and rewritten whole
 * on each removal.
 */
#include "game/services/AppSaveFirebase.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/services/AppFirebaseManager.h"
#include "game/services/JsonHelper.h"

namespace mirabelto::game {

std::vector<int> AppSaveFirebase::GetAchievment() const {
    const std::vector<int>& defaults = AppFirebaseManager::DefaultAchievement();
    // The defaults go in as JSON, so a missing entry takes the same parsing path as a stored one.
    const std::string text = Get(ACHIEV_LIST, JsonHelper::ToJson(defaults));
    if (auto list = JsonHelper::TryFromJson<int>(text)) return std::move(*list);
    // Re-reporting a milestone beats never reporting one; the bad text stays for a look until
    // RemoveAchiev replaces it.
    if (text != m_reportedBadText) {
        // Only the latest bad text is remembered: repeated reads stay quiet, but a different bad
        // text is logged again.
        m_reportedBadText = text;
        Log::Error("save: " + StoredKey(ACHIEV_LIST) +
                   " is not a milestone list, using every milestone: " + jsonhelper::LogExcerpt(text));
    }
    return defaults;
}

void AppSaveFirebase::RemoveAchiev(int value_) {
    std::vector<int> list = GetAchievment();
    if (auto it = std::find(list.begin(), list.end(), value_); it != list.end()) list.erase(it);
    Set(ACHIEV_LIST, JsonHelper::ToJson(list));
}

void AppSaveFirebase::DeleteAll() {
    Delete(ACHIEV_LIST);
}

}  // namespace mirabelto::game
