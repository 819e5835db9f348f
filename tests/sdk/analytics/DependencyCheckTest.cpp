/*
 * Checks that a dependency check answers with the configured status, from another thread and no
 * sooner than the configured delay. Each test stores its settings, starts a check and gets the
 * answer back through a promise, waiting on the future with a limit so that a lost continuation
 * fails an assertion. The fixture then waits for running checks and restores the default settings,
 * which the next test relies on.
 */
#include "sdk/analytics/DependencyCheck.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

namespace mirabelto::sdk::analytics {
namespace {
using namespace std::chrono_literals;

// The settings are process-wide; every test leaves them as it found them.
class DependencyCheck : public ::testing::Test {
  protected:
    // Waits before resetting, so that no check of this test is still under way when the next one
    // starts.
    void TearDown() override {
        WaitForDependencyChecks();
        SetDependencySettings({});
    }
};

TEST_F(DependencyCheck, ContinuationRunsOnAWorkerThreadWithTheConfiguredStatus) {
    const std::pair<DependencyStatus, std::string> cases[] = {
        {DependencyStatus::Available, "Available"},
        {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
        {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
        {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
        {DependencyStatus::UnavailablePermission, "UnavailablePermission"},
        {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
        {DependencyStatus::UnavailableUpdaterequired, "UnavailableUpdaterequired"},
        {DependencyStatus::UnavailableOther, "UnavailableOther"},
    };
    for (const auto& [status, name] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ToString(status), name);
        SetDependencySettings({status, 0ms});

        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::promise<std::pair<DependencyStatus, std::thread::id>> result;
        auto got = result.get_future();
        // A plain bool is enough: it is written before result.set_value and read after got.get(),
        // and the promise orders the two.
        bool sawRelease = false;
        CheckAndFixDependenciesAsync([&](DependencyStatus s_) {
            // Only set once the call below has returned: a check that ran the continuation inline
            // would wait here in vain and report it.
            sawRelease = released.wait_for(5s) == std::future_status::ready;
            result.set_value({s_, std::this_thread::get_id()});
        });
        release.set_value();
        // These 10 s outlast the continuation's own 5 s wait, so a result still arrives when that
        // wait runs out and the checks below can tell what went wrong.
        ASSERT_EQ(got.wait_for(10s), std::future_status::ready);
        const auto [reported, thread] = got.get();
        EXPECT_EQ(reported, status);
        EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_TRUE(sawRelease) << "the continuation ran before CheckAndFixDependenciesAsync returned";
    }
}

TEST_F(DependencyCheck, DefaultsToAvailableAfterTheDelay) {
    // Holds only while the settings are at their defaults, hence the reset in TearDown.
    EXPECT_EQ(GetDependencySettings().result, DependencyStatus::Available);
    SetDependencySettings({DependencyStatus::Available, 30ms});
    std::promise<DependencyStatus> result;
    auto got = result.get_future();
    // Taken before the call, so the whole delay is inside the measured time. Only a lower bound is
    // checked; a slow machine cannot break it.
    const auto start = std::chrono::steady_clock::now();
    CheckAndFixDependenciesAsync([&](DependencyStatus s_) { result.set_value(s_); });
    ASSERT_EQ(got.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(got.get(), DependencyStatus::Available);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

TEST_F(DependencyCheck, EmptyContinuationAndSettingsChangedMidCheckAreHarmless) {
    // The 20 ms keep the check pending while the settings change below.
    SetDependencySettings({DependencyStatus::UnavailableMissing, 20ms});
    std::promise<DependencyStatus> result;
    auto got = result.get_future();
    CheckAndFixDependenciesAsync([&](DependencyStatus s_) { result.set_value(s_); });
    CheckAndFixDependenciesAsync({});
    // A check reports what was configured when it started.
    SetDependencySettings({DependencyStatus::UnavailableOther, 0ms});
    ASSERT_EQ(got.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(got.get(), DependencyStatus::UnavailableMissing);
    // The check with the empty continuation has no future to wait on, so this is what sees it
    // through.
    WaitForDependencyChecks();
}

}  // namespace
}  // namespace mirabelto::sdk::analytics
