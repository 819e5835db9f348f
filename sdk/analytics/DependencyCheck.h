// The analytics stand-in's dependency check, shaped like the mobile SDK's: the app asks once at
// start-up whether the SDK's dependencies are usable and gets the answer later, on a worker thread.
// Standalone: standard library and threads only.
#pragma once

#include <chrono>
#include <functional>

namespace mirabelto::sdk::analytics {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};

// The enumerator's name, e.g. "UnavailableMissing"; "Unknown" for a value outside the enum.
const char* ToString(DependencyStatus status_);

// What the next checks report, and after how long; a setting so tests and the --headless runs can
// exercise the failure paths. Thread-safe; applies to checks started after the call.
struct DependencySettings {
    DependencyStatus result = DependencyStatus::Available;
    std::chrono::milliseconds delay{0};
};
void SetDependencySettings(const DependencySettings& settings_);
DependencySettings GetDependencySettings();

// Returns at once. A worker thread waits the configured delay, then calls `continuation_` once with
// the configured status, on that worker thread (never on the caller's): the app must hand the result
// to its own thread itself. An empty continuation is allowed; the check still runs.
void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation_);

// Blocks until every check started so far has called its continuation. For tests and shutdown; the
// worker threads are also joined when the program exits. Never call it from a continuation.
void WaitForDependencyChecks();

}  // namespace mirabelto::sdk::analytics
