#include "sdk/analytics/DependencyCheck.h"

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace mirabelto::sdk::analytics {
namespace {

// Joinable workers rather than detached ones: a continuation still running while the program tears
// down its statics would touch freed memory.
class Workers {
  public:
    ~Workers() { JoinAll(); }

    void Start(std::function<void()> job_) {
        std::lock_guard lock(m_mutex);
        m_threads.emplace_back(std::move(job_));
    }
    void JoinAll() {
        // Joined outside the lock: a continuation may itself start another check.
        for (;;) {
            std::vector<std::thread> threads;
            {
                std::lock_guard lock(m_mutex);
                threads.swap(m_threads);
            }
            if (threads.empty()) return;
            for (auto& t : threads)
                if (t.joinable()) t.join();
        }
    }

  private:
    std::mutex m_mutex;
    std::vector<std::thread> m_threads;
};

std::mutex g_settingsMutex;
DependencySettings g_settings;

Workers& workers() {
    static Workers w;
    return w;
}

}  // namespace

const char* ToString(DependencyStatus status_) {
    switch (status_) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "Unknown";
}

void SetDependencySettings(const DependencySettings& settings_) {
    std::lock_guard lock(g_settingsMutex);
    g_settings = settings_;
}

DependencySettings GetDependencySettings() {
    std::lock_guard lock(g_settingsMutex);
    return g_settings;
}

void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation_) {
    // The settings are read now, so a test that changes them afterwards does not race this check.
    const DependencySettings settings = GetDependencySettings();
    workers().Start([settings, continuation = std::move(continuation_)] {
        if (settings.delay.count() > 0) std::this_thread::sleep_for(settings.delay);
        if (continuation) continuation(settings.result);
    });
}

void WaitForDependencyChecks() {
    workers().JoinAll();
}

}  // namespace mirabelto::sdk::analytics
