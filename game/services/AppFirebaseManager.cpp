#include "game/services/AppFirebaseManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Trace.h"
#include "game/app/App.h"
#include "game/services/AppSaveManager.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/analytics/DependencyCheck.h"

namespace mirabelto::game {

namespace analytics = sdk::analytics;

// Main thread only. The SDK's worker holds it weakly: once the manager is gone, a late answer is
// dropped.
struct AppFirebaseManager::DependencyCheck {
    bool reported = false;
};

const std::vector<int>& AppFirebaseManager::DefaultAchievement() {
    static const std::vector<int> milestones = {1,  2,  3,  4,  5,  6,  7,   8,   9,   10,  20, 30,
                                                40, 50, 60, 70, 80, 90, 100, 150, 200, 250, 300};
    return milestones;
}

AppFirebaseManager::AppFirebaseManager()
    : Achievement(DefaultAchievement()),
      PlayCounts{1, 30, 100, 300},
      PlayCountNames{"first_1", "light_30", "middle_100", "heavy_300"} {}

AppFirebaseManager::~AppFirebaseManager() = default;

void AppFirebaseManager::OnAwake() {
    m_dependencyCheck = std::make_shared<DependencyCheck>();
    if (!Engine::Exists()) return;
    // The answer comes on the SDK's worker thread and goes through the main-thread queue to the
    // frame loop. Both handles are weak: the worker may finish after the manager or the engine
    // has gone.
    std::weak_ptr<MainThreadQueue> queue = Engine::Get().mainThreadHandle();
    std::weak_ptr<DependencyCheck> check = m_dependencyCheck;
    analytics::CheckAndFixDependenciesAsync([queue, check](analytics::DependencyStatus status_) {
        auto q = queue.lock();
        if (!q) return;
        // Out of memory here would end the program from the worker's thread: the frame loop
        // gets it instead, as it would its own.
        try {
            q->Post([check, status_] {
                if (auto c = check.lock()) reportDependencies(*c, status_);
            });
        } catch (...) {
            q->Throw(std::current_exception());
        }
    });
}

void AppFirebaseManager::reportDependencies(DependencyCheck& check_, analytics::DependencyStatus status_) {
    if (check_.reported) return;
    check_.reported = true;
    if (status_ != analytics::DependencyStatus::Available)
        Log::Error(std::string("Could not resolve all Firebase dependencies: ") +
                   analytics::ToString(status_));
}

void AppFirebaseManager::AddPlayCount(int count_) {
    for (std::size_t i = PlayCounts.size(); i-- > 0;) {
        if (count_ >= PlayCounts[i]) {
            logEvent(EVENT_PLAY_COUNT, PlayCountNames[i], 1);
            return;
        }
    }
}

void AppFirebaseManager::AddAchievement(int count_) {
    AppSaveManager* save = AppSaveManager::Instance();
    if (!save) {
        App::Log("AppFirebaseManager: no save manager, milestones are not tracked", "ff0000");
        return;
    }
    AppSaveFirebase& firebase = save->Firebase();
    const std::vector<int> list = firebase.GetAchievment();
    if (!isAchievement(count_, list)) return;
    const int milestone = list.front();
    logEvent(EVENT_CUSTOM, PARAM_SEGMENT_COUNT, milestone);
    firebase.RemoveAchiev(milestone);
}

bool AppFirebaseManager::isAchievement(int count_, const std::vector<int>& list_) const {
    return !list_.empty() && count_ >= list_.front();
}

void AppFirebaseManager::logEvent(std::string_view name_, std::string_view param_, int value_) {
    if (Trace::Enabled())
        Trace::Emit("analytics",
                    {{"name", std::string(name_)}, {"param", std::string(param_)}, {"value", value_}});
    if (Engine::Exists())
        if (auto* sdk = Engine::Get().GetService<analytics::Analytics>())
            sdk->LogEvent(name_, param_, value_);
}

}  // namespace mirabelto::game
