// The game's analytics: one play-count tier event every round and one event per play-count
// milestone reached, each with a single int parameter:
//   "user_layer_play_count"  <tier name> = 1             tiers first_1, light_30, middle_100, heavy_300
//   "CustomEvents"           "user_segment_count" = <m>  m the milestone reached
// Events go to the host's analytics SDK service when there is one and, when the trace is on, to
// the trace as `analytics` {name, param, value}.
//
// On waking it asks the SDK to check its dependencies. The answer arrives on a worker thread, which
// posts it to the engine's main-thread queue; on the next frame a status other than Available is
// logged as an error, once. An answer that comes after the manager or the engine is gone is dropped.
//
// Main thread only. The milestones still to be reported live in AppSaveManager's Firebase group.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "game/app/MonoSingleton.h"
#include "sdk/analytics/DependencyCheck.h"

namespace mirabelto::game {

class AppFirebaseManager final : public MonoSingleton<AppFirebaseManager> {
    MIRABELTO_COMPONENT(AppFirebaseManager)

  public:
    static constexpr const char* EVENT_PLAY_COUNT = "user_layer_play_count";
    static constexpr const char* EVENT_CUSTOM = "CustomEvents";
    static constexpr const char* PARAM_SEGMENT_COUNT = "user_segment_count";

    // The play-count milestones, ascending: 1..10, 20..100 by ten, 150..300 by fifty.
    static const std::vector<int>& DefaultAchievement();

    AppFirebaseManager();
    ~AppFirebaseManager() override;

    const std::vector<int> Achievement;
    const std::vector<int> PlayCounts;  // tier thresholds, ascending, one per name below
    const std::vector<std::string> PlayCountNames;

    // Sends the highest tier whose threshold count_ reaches; nothing below the first tier.
    void AddPlayCount(int count_);
    // Sends the next stored milestone when count_ reached it and takes it off the stored list. At
    // most one milestone a call, so a player far past several catches up one round at a time.
    void AddAchievement(int count_);

  protected:
    void OnAwake() override;

  private:
    struct DependencyCheck;

    bool isAchievement(int count_, const std::vector<int>& list_) const;
    void logEvent(std::string_view name_, std::string_view param_, int value_);
    static void reportDependencies(DependencyCheck& check_, sdk::analytics::DependencyStatus status_);

    std::shared_ptr<DependencyCheck> m_dependencyCheck;  // shared with the SDK's worker thread
};

}  // namespace mirabelto::game
