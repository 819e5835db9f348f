/*
 * Checks how play counts become analytics events, and how the answer of the dependency check
 * travels from its worker thread to the log. The fixture puts the save and analytics managers on
 * one object, backed by an in-memory preference store, and reads events back out of the JSON trace
 * stream. A round raises the saved play count and passes the new number to both reporting calls;
 * the milestones still to report live in the preference store, so tests seed and inspect them
 * there. The dependency tests build their own engine, since they must set the check's answer first
 * and choose when the engine goes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/services/AppFirebaseManager.h"
#include "game/services/AppSaveManager.h"
#include "game/services/JsonHelper.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/analytics/DependencyCheck.h"
#include "support/CaptureStderr.h"
#include "support/TempDir.h"

using namespace mirabelto;
using namespace mirabelto::game;
namespace analytics = mirabelto::sdk::analytics;

namespace {

// Ascending, because the tests compare the reporting order with it: 1 to 10, tens up to 100, then
// steps of 50 up to 300.
const std::vector<int> Milestones = {1,  2,  3,  4,  5,  6,  7,   8,   9,   10,  20, 30,
                                     40, 50, 60, 70, 80, 90, 100, 150, 200, 250, 300};

// The tier is the parameter name and the value stays 1, so tier("light_30") is
// "user_layer_play_count/light_30=1", the form takeEvents() builds.
std::string tier(const char* name_) {
    return std::string("user_layer_play_count/") + name_ + "=1";
}
// Here the value carries the count: milestone(20) ends in "=20".
std::string milestone(int m_) {
    return "CustomEvents/user_segment_count=" + std::to_string(m_);
}

// Shared by the event tests. Members are destroyed in reverse order, so the engine goes before the
// store and the stream it was given.
class FirebaseManager : public ::testing::Test {
  protected:
    void SetUp() override {
        // Opened before the managers exist, so whatever they trace while being added lands in the
        // stream too.
        Trace::OpenStream(&trace);
        engine.SetService<PreferenceStore>(&prefs);
        GameObject* statics = engine.CreateObject("Statics");
        save = statics->AddComponent<AppSaveManager>();
        firebase = statics->AddComponent<AppFirebaseManager>();
    }
    void TearDown() override {
        Trace::Close();
        // Adding the manager starts a check on a worker; it has to finish before the settings are
        // put back, or it would run on into the next test.
        analytics::WaitForDependencyChecks();
        analytics::SetDependencySettings({});
    }

    // The analytics events traced since the last call, as "name/param=value".
    std::vector<std::string> takeEvents() {
        // Reads from m_read to the end and then moves m_read there, so a second call with nothing
        // new gives an empty list. Lines of other kinds are skipped but still count as read.
        std::vector<std::string> out;
        std::istringstream in(trace.str().substr(m_read));
        m_read = trace.str().size();
        for (std::string line; std::getline(in, line);) {
            const auto j = nlohmann::json::parse(line);
            if (j["ev"] == "analytics")
                out.push_back(j["name"].get<std::string>() + "/" + j["param"].get<std::string>() + "=" +
                              j["value"].dump());
        }
        return out;
    }
    // One round's bookkeeping as the end of a round does it.
    std::vector<std::string> round() {
        // The save group counts first and both reports get that same number. The tier goes out
        // before the milestone, an order the 300-round test relies on when it takes events[1] as
        // the milestone.
        const int count = save->InGame().AddPlayCount();
        firebase->AddPlayCount(count);
        firebase->AddAchievement(count);
        return takeEvents();
    }

    std::ostringstream trace;
    // An offset in characters into the trace text, not a number of events.
    std::size_t m_read = 0;
    MemoryPreferenceStore prefs;
    Engine engine;
    AppSaveManager* save = nullptr;
    AppFirebaseManager* firebase = nullptr;
};

TEST_F(FirebaseManager, TiersAndMilestonesOverThreeHundredRounds) {
    EXPECT_EQ(firebase->Achievement, Milestones);
    EXPECT_EQ(firebase->PlayCounts, (std::vector<int>{1, 30, 100, 300}));
    EXPECT_EQ(firebase->PlayCountNames,
              (std::vector<std::string>{"first_1", "light_30", "middle_100", "heavy_300"}));

    // Rounds on both sides of each change. The tier is the highest threshold not above the count:
    // 29 is still first_1, 30 is light_30, 299 is middle_100. A milestone event comes only in a
    // round whose count is in the list, so 11 and 19 have just the tier.
    const std::map<int, std::vector<std::string>> expected = {
        {1, {tier("first_1"), milestone(1)}},
        {2, {tier("first_1"), milestone(2)}},
        {10, {tier("first_1"), milestone(10)}},
        {11, {tier("first_1")}},
        {19, {tier("first_1")}},
        {20, {tier("first_1"), milestone(20)}},
        {29, {tier("first_1")}},
        {30, {tier("light_30"), milestone(30)}},
        {31, {tier("light_30")}},
        {99, {tier("light_30")}},
        {100, {tier("middle_100"), milestone(100)}},
        {101, {tier("middle_100")}},
        {150, {tier("middle_100"), milestone(150)}},
        {299, {tier("middle_100")}},
        {300, {tier("heavy_300"), milestone(300)}},
        {301, {tier("heavy_300")}},
    };
    std::vector<int> reported;
    for (int r = 1; r <= 301; ++r) {
        const std::vector<std::string> events = round();
        if (const auto it = expected.find(r); it != expected.end()) {
            EXPECT_EQ(events, it->second) << "round " << r;
        }
        // Covers the rounds that are not in the table: a tier event is due every time. ASSERT
        // stops the loop at the first round without one.
        ASSERT_GE(events.size(), 1u) << "round " << r;
        // "CustomEvents/user_segment_count=20" gives 20. A round with three events would not be
        // collected here, so its milestone would be missing from the final comparison.
        if (events.size() == 2) reported.push_back(std::stoi(events[1].substr(events[1].find('=') + 1)));
        if (r == 1) {
            // Reporting 1 took it off the stored list at once, so the progress is in the store
            // after the very first round.
            EXPECT_EQ(prefs.GetString("Firebase_AchievList"),
                      R"({"m_list":[2,3,4,5,6,7,8,9,10,20,30,40,50,60,70,80,90,100,150,200,250,300]})");
        }
    }
    // Every milestone exactly once, in order, and nothing left to report.
    EXPECT_EQ(reported, Milestones);
    EXPECT_EQ(prefs.GetString("Firebase_AchievList"), R"({"m_list":[]})");
}

TEST_F(FirebaseManager, APlayerPastSeveralMilestonesCatchesUpOneACall) {
    // Skips the first four milestones, so the stored list starts at 5, as if 1 to 4 had been
    // reported.
    prefs.SetString("Firebase_AchievList",
                    JsonHelper::ToJson(std::vector<int>(Milestones.begin() + 4, Milestones.end())));
    // With a count of 40, everything from 5 to 40 is due, yet one call sends only the front of the
    // list. The second call sends 6, and 7 is then next.
    firebase->AddAchievement(40);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{milestone(5)}));
    firebase->AddAchievement(40);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{milestone(6)}));
    EXPECT_EQ(save->Firebase().GetAchievment().front(), 7);
}

TEST_F(FirebaseManager, CountsBelowTheFirstTierOrMilestoneSendNothing) {
    // One count just below the first threshold and one negative; neither may reach a tier or a
    // milestone.
    for (int count : {0, -1}) {
        SCOPED_TRACE(count);
        firebase->AddPlayCount(count);
        firebase->AddAchievement(count);
        EXPECT_TRUE(takeEvents().empty());
    }
    // A milestone list used up sends nothing more.
    prefs.SetString("Firebase_AchievList", R"({"m_list":[]})");
    // 1000 is past the last milestone, 300, so it is the empty list and not the count that keeps
    // this quiet.
    firebase->AddAchievement(1000);
    EXPECT_TRUE(takeEvents().empty());
    // The manager's AddPlayCount() reports a number it is given; the stored count is raised by the
    // save group's method of the same name, which this test does not call.
    EXPECT_FALSE(prefs.HasKey("InGame_PlayCount"));
}

TEST_F(FirebaseManager, EventsReachTheAnalyticsServiceAsTraced) {
    test::TempDir dir;
    analytics::Analytics sdk;
    ASSERT_TRUE(sdk.Initialize(dir.Path()));
    engine.SetService<analytics::Analytics>(&sdk);
    std::vector<std::string> traced;
    for (int r = 1; r <= 31; ++r)
        for (const std::string& e : round()) traced.push_back(e);
    // Shut down before the file is opened below, so that it is read in its finished state.
    sdk.Shutdown();
    // The sdk is local to this test while the engine belongs to the fixture and outlives it, so
    // the engine must let go of the pointer here.
    engine.SetService<analytics::Analytics>(nullptr);

    std::vector<std::string> written;
    std::ifstream in(dir.Path() / analytics::Analytics::FileName);
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line);
        written.push_back(j["name"].get<std::string>() + "/" + j["param"].get<std::string>() + "=" +
                          j["value"].dump());
    }
    // Compares order as well as content: the service's file must match the trace event for event.
    EXPECT_EQ(written, traced);
    EXPECT_EQ(traced.size(), 31u + 12u);  // a tier every round, milestones 1-10, 20 and 30
}

}  // namespace

// The check's answer comes on a worker thread; it reaches the frame loop through the main-thread
// queue and is logged from there, once, never from that thread.
TEST(FirebaseDependencyCheck, AFailedCheckIsLoggedOnceFromTheMainThread) {
    // One answer of the check and the error it must log; a null line means nothing about Firebase
    // may be logged.
    struct Case {
        analytics::DependencyStatus status;
        const char* line;
    };
    const Case cases[] = {
        {analytics::DependencyStatus::UnavailableMissing,
         "Could not resolve all Firebase dependencies: UnavailableMissing"},
        {analytics::DependencyStatus::UnavailableUpdating,
         "Could not resolve all Firebase dependencies: UnavailableUpdating"},
        {analytics::DependencyStatus::Available, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(analytics::ToString(c.status));
        // Set before the manager is added, since adding it starts the check. With no delay the
        // answer comes as soon as the worker runs.
        analytics::SetDependencySettings({c.status, std::chrono::milliseconds(0)});
        std::ostringstream trace;
        Trace::OpenStream(&trace);
        test::CaptureStderr err;
        {
            // The scope ends the engine before the trace is closed and the captured text is read,
            // so messages from its shutdown are covered too.
            MemoryPreferenceStore prefs;
            Engine engine;
            engine.SetService<PreferenceStore>(&prefs);
            GameObject* statics = engine.CreateObject("Statics");
            statics->AddComponent<AppSaveManager>();
            statics->AddComponent<AppFirebaseManager>();
            analytics::WaitForDependencyChecks();
            // The answer is in, waiting in the queue: only the frame loop may say so.
            EXPECT_EQ(trace.str().find("Firebase"), std::string::npos) << trace.str();
            EXPECT_EQ(engine.mainThread().Pending(), 1u);
            // One frame is enough to drain the queue; the other two would show a message that
            // repeats.
            for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60.0f);
            EXPECT_EQ(engine.mainThread().Pending(), 0u);
        }
        Trace::Close();
        const std::string logged = err.Text();
        if (!c.line) {
            EXPECT_EQ(logged.find("Firebase"), std::string::npos) << logged;
            continue;
        }
        const auto at = logged.find(c.line);
        ASSERT_NE(at, std::string::npos) << logged;
        // First and last match at the same place means the line was logged exactly once.
        EXPECT_EQ(at, logged.rfind(c.line)) << logged;
        // An error line, logged on the first frame: it is in the trace with that frame, marked as one.
        const std::string expectedLine =
            std::string(R"("ev":"log","text":")") + c.line + R"(","level":"error"})";
        const auto traced = trace.str().find(expectedLine);
        ASSERT_NE(traced, std::string::npos) << trace.str();
        // Goes back to the newline before the match to find the start of the line. On the very
        // first line rfind gives npos, and npos + 1 wraps to 0, which is the right start there
        // too.
        const std::string tracedLine = trace.str().substr(trace.str().rfind('\n', traced) + 1);
        // rfind with position 0 can match only at the start, so this asks whether the line begins
        // with frame 1.
        EXPECT_EQ(tracedLine.rfind(R"({"frame":1,)", 0), 0u) << tracedLine;
    }
    analytics::SetDependencySettings({});
}

// The worker may answer after the manager, or the whole engine, has gone: the answer is dropped
// and nothing dangles (the sanitizer builds check the latter).
TEST(FirebaseDependencyCheck, ALateAnswerAfterTheManagerOrTheEngineIsGoneIsDropped) {
    // The 30 ms delay is there so the worker is still waiting when the manager or the engine is
    // destroyed below.
    analytics::SetDependencySettings(
        {analytics::DependencyStatus::UnavailableMissing, std::chrono::milliseconds(30)});
    test::CaptureStderr err;
    for (bool engineGoes : {false, true}) {
        SCOPED_TRACE(engineGoes ? "engine gone" : "manager gone");
        {
            MemoryPreferenceStore prefs;
            Engine engine;
            engine.SetService<PreferenceStore>(&prefs);
            GameObject* statics = engine.CreateObject("Statics");
            statics->AddComponent<AppSaveManager>();
            AppFirebaseManager* firebase = statics->AddComponent<AppFirebaseManager>();
            if (!engineGoes) {
                // The frame after Destroy() runs while the answer is still due. Then the worker is
                // waited for and more frames run, so an answer that had been queued would get its
                // chance to be logged.
                engine.Destroy(firebase);
                engine.Frame(1.0f / 60.0f);
                analytics::WaitForDependencyChecks();
                for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60.0f);
                EXPECT_EQ(engine.mainThread().Pending(), 0u);
            }
        }
        // In the second pass the engine and the store are already destroyed here, so the worker
        // answers with nobody left to take it.
        analytics::WaitForDependencyChecks();
    }
    // The capture was opened before the loop, so this one check covers both passes.
    EXPECT_EQ(err.Text().find("Firebase"), std::string::npos) << err.Text();
    analytics::SetDependencySettings({});
}
