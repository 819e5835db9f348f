/*
 * Checks what the save groups read, write and log through the preference store: sound, score, play
 * count and the list of milestones left to report. The fixture registers an in-memory store, and
 * the tests look both at its entries and at the "pref" lines in the trace, which show whether a
 * call wrote at all. Much of it is about what a group makes of entries that are absent, damaged,
 * out of range or of another type. The last test runs with no store registered.
 */
#include <gtest/gtest.h>

#include <limits>

#include <climits>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/services/AppFirebaseManager.h"
#include "game/services/AppSaveManager.h"
#include "mirabelto/BuildConfig.h"
#include "support/CaptureStderr.h"

using namespace mirabelto;
using namespace mirabelto::game;

namespace {

// Also the default: what the milestone group returns when there is no readable entry.
const std::vector<int> Milestones = {1,  2,  3,  4,  5,  6,  7,   8,   9,   10,  20, 30,
                                     40, 50, 60, 70, 80, 90, 100, 150, 200, 250, 300};
// The full list without 1, as exact compact text, since the tests compare the stored string and
// not the parsed list.
const char* const AfterFirstRound =
    R"({"m_list":[2,3,4,5,6,7,8,9,10,20,30,40,50,60,70,80,90,100,150,200,250,300]})";
const char* const FullList =
    R"({"m_list":[1,2,3,4,5,6,7,8,9,10,20,30,40,50,60,70,80,90,100,150,200,250,300]})";

// A group of our own, to reach the base's typed operations.
class ProbeSave final : public AppSave {
  public:
    using AppSave::Add;
    using AppSave::Get;
    using AppSave::Set;
    using AppSave::Sub;
    // The base leaves deletion to each group; this one uses the single key "k".
    void DeleteAll() override { Delete("k"); }

  protected:
    // The group key and the entry's name are joined by an underscore, so "k" is stored as
    // "Probe_k", the key the test seeds directly.
    std::string_view GroupKey() const override { return "Probe"; }
};

class SaveStore : public ::testing::Test {
  protected:
    void SetUp() override {
        Trace::OpenStream(&trace);
        engine.SetService<PreferenceStore>(&prefs);
        save = engine.CreateObject("Statics")->AddComponent<AppSaveManager>();
    }
    void TearDown() override {
        Trace::Close();
        // The switch is static, not part of the engine, so a test that turned logging on must not
        // leave it on for the next.
        Log::SetEnabled(false);
    }

    // Every `pref` write so far, as "key=value".
    std::vector<std::string> writes() const {
        // Parses the whole trace again on each call and keeps no position, so the tests compare
        // sizes before and after a step. Strings are taken as they are, because dump() would put
        // quotes around them and escape the ones inside.
        std::vector<std::string> out;
        std::istringstream in(trace.str());
        for (std::string line; std::getline(in, line);) {
            const auto j = nlohmann::json::parse(line);
            if (j["ev"] == "pref") {
                const auto& v = j["value"];
                out.push_back(j["key"].get<std::string>() + "=" +
                              (v.is_string() ? v.get<std::string>() : v.dump()));
            }
        }
        return out;
    }
    // The texts of the "log" lines in the order they were logged; other trace lines are passed
    // over.
    std::vector<std::string> logTexts() const {
        std::vector<std::string> out;
        std::istringstream in(trace.str());
        for (std::string line; std::getline(in, line);) {
            const auto j = nlohmann::json::parse(line);
            if (j["ev"] == "log") out.push_back(j["text"]);
        }
        return out;
    }

    std::ostringstream trace;
    MemoryPreferenceStore prefs;  // outlives the engine, as the host's does
    Engine engine;
    AppSaveManager* save = nullptr;
};

// Reading a default must not store it, otherwise looking at a volume would already create an
// entry.
TEST_F(SaveStore, FirstRunReadsDefaultsAndWritesNothing) {
    ASSERT_EQ(AppSaveManager::Instance(), save);
    EXPECT_EQ(save->Sound().GetVolumeSE(), 0.5f);
    EXPECT_EQ(save->Sound().GetVolumeBGM(), 0.5f);
    EXPECT_EQ(save->Score().GetHigh(), 0);
    EXPECT_EQ(save->Score().GetTotal(), 0);
    EXPECT_EQ(save->InGame().PlayCount(), 0);
    EXPECT_EQ(save->Firebase().GetAchievment(), Milestones);
    EXPECT_EQ(AppFirebaseManager::DefaultAchievement(), Milestones);
    EXPECT_TRUE(prefs.AllEntries().empty());
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(prefs.WriteCount(), 0);
}

// A save may hold "nan" (the file format allows it for any float); a volume never becomes one.
TEST_F(SaveStore, VolumesThatAreNotFiniteReadAsTheDefaultAndAreNeverStored) {
    for (const float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        // Negating infinity gives the other infinity, and a negated NaN is still NaN, so both
        // volumes start from a value that is not finite.
        prefs.SetFloat("Sound_Volume_SE", bad).SetFloat("Sound_Volume_BGM", -bad);
        EXPECT_EQ(save->Sound().GetVolumeSE(), AppSaveSound::DEFAULT_VOLUME);
        EXPECT_EQ(save->Sound().GetVolumeBGM(), AppSaveSound::DEFAULT_VOLUME);
        // A good value first, then the bad one: 0.25 must survive, which shows that the bad one is
        // dropped and not replaced by the default.
        save->Sound().SetVolumeSE(0.25f);
        save->Sound().SetVolumeSE(bad);
        save->Sound().SetVolumeBGM(-bad);
        EXPECT_EQ(prefs.GetFloat("Sound_Volume_SE"), 0.25f);
        // No good value was ever set for this volume, so it still reads as the default.
        EXPECT_EQ(save->Sound().GetVolumeBGM(), AppSaveSound::DEFAULT_VOLUME);
    }
}

TEST_F(SaveStore, EachGroupStoresUnderItsOwnKeys) {
    save->Sound().SetVolumeSE(0.25f);
    save->Sound().SetVolumeBGM(0.75f);
    EXPECT_TRUE(save->Score().SetHigh(7));
    EXPECT_TRUE(save->Score().SetTotal(4));
    EXPECT_EQ(save->InGame().AddPlayCount(), 1);
    EXPECT_EQ(save->InGame().AddPlayCount(), 2);
    save->Firebase().RemoveAchiev(1);

    // An entry keeps its type, and an int is not equal to a float here, so the casts and the
    // std::string pick the exact type each group stores.
    const PreferenceStore::Entries expected = {
        {"Sound_Volume_SE", 0.25f},
        {"Sound_Volume_BGM", 0.75f},
        {"Score_HighScore", std::int32_t(7)},
        {"Score_TotalScore", std::int32_t(4)},
        {"InGame_PlayCount", std::int32_t(2)},
        {"Firebase_AchievList", std::string(AfterFirstRound)},
    };
    EXPECT_EQ(prefs.AllEntries(), expected);
    EXPECT_EQ(save->Sound().GetVolumeSE(), 0.25f);
    EXPECT_EQ(save->Sound().GetVolumeBGM(), 0.75f);
    EXPECT_EQ(save->InGame().PlayCount(), 2);

    // Each group deletes only its own entries.
    save->Sound().DeleteAll();
    EXPECT_FALSE(prefs.HasKey("Sound_Volume_SE"));
    EXPECT_FALSE(prefs.HasKey("Sound_Volume_BGM"));
    // Six entries less the two volumes. Score takes two more and the play count one, which leaves
    // just the milestone list.
    EXPECT_EQ(prefs.AllEntries().size(), 4u);
    save->Score().DeleteAll();
    save->InGame().DeleteAll();
    EXPECT_EQ(prefs.AllEntries().size(), 1u);
    save->Firebase().DeleteAll();
    EXPECT_TRUE(prefs.AllEntries().empty());
    // With its entry deleted, the group is back to the full default list.
    EXPECT_EQ(save->Firebase().GetAchievment(), Milestones);

    save->Sound().Init();
    // Init() really stores the defaults: an absent entry would give the fallback of -1 instead of
    // 0.5.
    EXPECT_EQ(prefs.GetFloat("Sound_Volume_SE", -1), 0.5f);
    EXPECT_EQ(prefs.GetFloat("Sound_Volume_BGM", -1), 0.5f);
}

TEST_F(SaveStore, ScoresOnlyEverGrow) {
    // One call to SetHigh or SetTotal: the entry before it, the score, the expected answer and the
    // entry after it. The answer also says whether something was written.
    struct Case {
        const char* name;
        bool high;   // SetHigh, else SetTotal
        int stored;  // -1: no entry
        int score;
        bool result;
        int after;  // -1: still no entry
    };
    // A high score has to be beaten, so 5 against 5 is no record, and a first 0 does not beat the
    // 0 an absent entry reads as. The total grows by positive scores only: 10 and 3 give 13, 10
    // and -2 stay 10. At the top it stops at INT_MAX rather than overflowing, and once there a
    // further point changes nothing.
    const Case cases[] = {
        {"equal high is no record", true, 5, 5, false, 5},
        {"higher is a record", true, 5, 6, true, 6},
        {"lower is no record", true, 5, 4, false, 5},
        {"first round of 0", true, -1, 0, false, -1},
        {"first round of 1", true, -1, 1, true, 1},
        {"total adds", false, 10, 3, true, 13},
        {"round of 0 leaves the total", false, 10, 0, false, 10},
        {"negative round leaves the total", false, 10, -2, false, 10},
        {"first total of 0 stores nothing", false, -1, 0, false, -1},
        {"total saturates", false, INT_MAX - 1, 5, true, INT_MAX},
        {"saturated total stays", false, INT_MAX, 1, false, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* key = c.high ? "Score_HighScore" : "Score_TotalScore";
        // Each case starts from an empty store, so -1 in the table really means that there is no
        // entry.
        prefs.DeleteAll();
        if (c.stored >= 0) prefs.SetInt(key, c.stored);
        const std::size_t writesBefore = writes().size();
        const bool result = c.high ? save->Score().SetHigh(c.score) : save->Score().SetTotal(c.score);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(prefs.HasKey(key), c.after >= 0);
        if (c.after >= 0) {
            // The fallback of -99 is not in the table, so a missing or mistyped entry cannot pass
            // for a real score.
            EXPECT_EQ(prefs.GetInt(key, -99), c.after);
        }
        // A call that answers false must not even rewrite the same value.
        EXPECT_EQ(writes().size() - writesBefore, c.result ? 1u : 0u);
    }
}

// A save edited by hand (or damaged into a valid number) may hold a negative count; the board
// never shows one and the next round counts on from 0.
TEST_F(SaveStore, NegativeCountsAndScoresReadAsZero) {
    // INT_MIN as well as a small negative, since arithmetic on the raw entry would go wrong in
    // different ways for the two.
    for (const int bad : {INT_MIN, -2}) {
        SCOPED_TRACE(bad);
        prefs.SetInt("Score_HighScore", bad).SetInt("Score_TotalScore", bad).SetInt("InGame_PlayCount", bad);
        EXPECT_EQ(save->Score().GetHigh(), 0);
        EXPECT_EQ(save->Score().GetTotal(), 0);
        EXPECT_EQ(save->InGame().PlayCount(), 0);
        // The negative total reads as 0 and adding 0 is no gain, so nothing is stored and the bad
        // entry stays until a real score comes.
        EXPECT_FALSE(save->Score().SetTotal(0));
        EXPECT_EQ(save->InGame().AddPlayCount(), 1);
        EXPECT_TRUE(save->Score().SetHigh(116));
        // Adds to the 0 it reads, not to the raw entry: 116, where -2 would have given 114.
        EXPECT_TRUE(save->Score().SetTotal(116));
        EXPECT_EQ(save->Score().GetHigh(), 116);
        EXPECT_EQ(save->Score().GetTotal(), 116);
        EXPECT_EQ(prefs.GetInt("InGame_PlayCount"), 1);
    }
}

TEST_F(SaveStore, AddAndSubStartFromTheEntryOrNothing) {
    ProbeSave probe;
    // Seed and operation are functions so that int and float calls fit in one table; the result is
    // a store value, so its type is compared too.
    struct Case {
        const char* name;
        std::function<void()> seed;
        std::function<PreferenceStore::Value()> op;
        PreferenceStore::Value result;
    };
    // An absent entry counts as 0, so subtracting 2 stores -2. Stored ints stop at the ends of
    // their range: INT_MAX plus 1 stays INT_MAX, INT_MIN minus 1 stays INT_MIN.
    const Case cases[] = {
        {"sub on absent", [] {}, [&] { return probe.Sub("k", 2); }, std::int32_t(-2)},
        {"add on absent", [] {}, [&] { return probe.Add("k", 3); }, std::int32_t(3)},
        {"add on stored", [&] { prefs.SetInt("Probe_k", 4); }, [&] { return probe.Add("k", 3); },
         std::int32_t(7)},
        {"sub on stored", [&] { prefs.SetInt("Probe_k", 4); }, [&] { return probe.Sub("k", 6); },
         std::int32_t(-2)},
        {"add saturates", [&] { prefs.SetInt("Probe_k", INT_MAX); }, [&] { return probe.Add("k", 1); },
         std::int32_t(INT_MAX)},
        {"sub saturates", [&] { prefs.SetInt("Probe_k", INT_MIN); }, [&] { return probe.Sub("k", 1); },
         std::int32_t(INT_MIN)},
        {"float add on absent", [] {}, [&] { return probe.Add("k", 0.25f); }, 0.25f},
        {"float sub on absent", [] {}, [&] { return probe.Sub("k", 0.5f); }, -0.5f},
        {"float add on stored", [&] { prefs.SetFloat("Probe_k", 1.5f); },
         [&] { return probe.Add("k", 0.25f); }, 1.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.DeleteAll();
        c.seed();
        EXPECT_EQ(c.op(), c.result);
        const auto it = prefs.AllEntries().find("Probe_k");
        ASSERT_NE(it, prefs.AllEntries().end());
        // The returned value and the stored entry must agree, in type as well as in number.
        EXPECT_EQ(it->second, c.result);
    }
    // Set replaces an entry of another type.
    probe.Set("k", std::string_view("text"));
    EXPECT_EQ(probe.Get("k", std::string_view("none")), "text");
    // The entry is now text, so asking for an int gives the caller's fallback, here 9, and no
    // conversion is tried.
    EXPECT_EQ(probe.Get("k", 9), 9);
    probe.DeleteAll();
    EXPECT_FALSE(prefs.HasKey("Probe_k"));
}

TEST_F(SaveStore, EveryWriteIsLoggedWithItsStoredKey) {
    if (!build::DebugLog) GTEST_SKIP() << "the diagnostic log is compiled out";
    // Has to be switched on for this test; TearDown switches it off again.
    Log::SetEnabled(true);
    save->Sound().SetVolumeSE(0.25f);
    save->InGame().AddPlayCount();
    save->Score().SetHigh(3);
    save->Firebase().RemoveAchiev(1);
    // The keys are the stored ones, with their group in front. SetHigh logs its comparison, "now:3
    // high:0", before it writes, so that line comes ahead of the one for the entry.
    const std::vector<std::string> expected = {
        "<color=#ffff00>Save [Set]Sound_Volume_SE:0.25</color>",
        "<color=#ffff00>Save [Set]InGame_PlayCount:1</color>",
        "now:3  high:0",
        "<color=#ffff00>Save [Set]Score_HighScore:3</color>",
        std::string("<color=#ffff00>Save [Set]Firebase_AchievList:") + AfterFirstRound + "</color>",
    };
    // Compares the whole list, so an additional log line fails just as a missing one does.
    EXPECT_EQ(logTexts(), expected);
}

TEST_F(SaveStore, SaveAsksTheStoreToWriteNow) {
    save->Score().SetHigh(3);
    // Setting a value changes the entry but does not ask for a write; WriteCount() counts the
    // writes asked for through Save().
    EXPECT_EQ(prefs.WriteCount(), 0);
    EXPECT_TRUE(save->Score().Save());
    EXPECT_EQ(prefs.WriteCount(), 1);
    EXPECT_EQ(prefs.Stored().at("Score_HighScore"), PreferenceStore::Value(std::int32_t(3)));
    prefs.SetFailWrites(true);
    // A failed write is passed on as false by whichever group asked, and the values in memory stay
    // usable, as the next line shows.
    EXPECT_FALSE(save->Sound().Save());
    EXPECT_EQ(save->Score().GetHigh(), 3);
}

TEST_F(SaveStore, RemoveAchievTakesTheFirstMatchAndAlwaysWrites) {
    // The stored text, the value to remove, and the exact text expected afterwards.
    struct Case {
        const char* stored;  // nullptr: no entry
        int value;
        const char* after;
    };
    // With no entry the removal starts from the default list, so removing 999, which is not in it,
    // stores the full list. Of two equal values only the first goes: 3, 3, 4 becomes 3, 4. A list
    // emptied this way is stored as an empty list, not deleted, so it does not turn back into the
    // default.
    const Case cases[] = {
        {nullptr, 1, AfterFirstRound},
        {nullptr, 999, FullList},
        {AfterFirstRound, 1, AfterFirstRound},
        {R"({"m_list":[3,3,4]})", 3, R"({"m_list":[3,4]})"},
        {R"({"m_list":[5,6]})", 6, R"({"m_list":[5]})"},
        {R"({"m_list":[5]})", 5, R"({"m_list":[]})"},
        {R"({"m_list":[]})", 5, R"({"m_list":[]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "(none)") + " - " + std::to_string(c.value));
        prefs.DeleteAll();
        if (c.stored) prefs.SetString("Firebase_AchievList", c.stored);
        const std::size_t writesBefore = writes().size();
        save->Firebase().RemoveAchiev(c.value);
        EXPECT_EQ(prefs.GetString("Firebase_AchievList"), c.after);
        // Exactly one write even where the list did not change, as when 1 is removed from a list
        // that no longer has it.
        EXPECT_EQ(writes().size() - writesBefore, 1u);
    }
    // Each read is the caller's own list.
    std::vector<int> list = save->Firebase().GetAchievment();
    list.push_back(42);
    // The last case left an empty list in the store, and adding 42 to the returned copy must not
    // reach it.
    EXPECT_TRUE(save->Firebase().GetAchievment().empty());
}

TEST_F(SaveStore, DamagedMilestoneTextReadsAsEveryMilestoneUntilTheNextRemove) {
    // The trace is on: a text that is not even UTF-8 must not take the log line down with it.
    const char* damaged[] = {"garbage", R"({"m_list":"x"})", R"({"m_list":[1,"a"]})",
                             "",        R"({"list":[2]})",   "{\"m_list\":[1,\xff]}"};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        prefs.DeleteAll();
        prefs.SetString("Firebase_AchievList", text);
        // A new capture for each text, so the single report expected below has to come from this
        // text and not from one before it.
        test::CaptureStderr err;
        EXPECT_EQ(save->Firebase().GetAchievment(), Milestones);
        // The second read gives the same list but must add no second report, which the find and
        // rfind comparison checks.
        EXPECT_EQ(save->Firebase().GetAchievment(), Milestones);
        const std::string logged = err.Text();
        // Reported once, not on every read; the text is left for a look.
        const std::string line = "is not a milestone list, using every milestone";
        ASSERT_NE(logged.find(line), std::string::npos) << logged;
        EXPECT_EQ(logged.find(line), logged.rfind(line)) << logged;
        EXPECT_EQ(prefs.GetString("Firebase_AchievList"), text);
        // The removal works on the default list the damaged text was read as, and its result
        // replaces that text: everything but 1.
        save->Firebase().RemoveAchiev(1);
        EXPECT_EQ(prefs.GetString("Firebase_AchievList"), AfterFirstRound);
    }
    // An entry of another type is no text at all: the default list, and a remove stores a good one.
    prefs.DeleteAll();
    prefs.SetInt("Firebase_AchievList", 5);
    EXPECT_EQ(save->Firebase().GetAchievment(), Milestones);
    save->Firebase().RemoveAchiev(1);
    EXPECT_EQ(prefs.GetString("Firebase_AchievList"), AfterFirstRound);
}

TEST(SaveWithoutStore, KeepsNothingSaysSoOnceAndNeverCrashes) {
    // No preference store is registered here, so every group has nowhere to keep its values.
    Engine engine;
    test::CaptureStderr err;
    AppSaveManager* save = engine.CreateObject("Statics")->AddComponent<AppSaveManager>();
    save->Sound().SetVolumeSE(0.1f);
    EXPECT_EQ(save->Sound().GetVolumeSE(), 0.5f);
    // The answer comes from comparing with the high score read, which is 0 without a store, so 4
    // counts as a record although the next read gives 0 again.
    EXPECT_TRUE(save->Score().SetHigh(4));
    EXPECT_EQ(save->Score().GetHigh(), 0);
    EXPECT_EQ(save->InGame().AddPlayCount(), 1);
    // Still 1 and not 2: the first count was not kept, so this call also starts from 0.
    EXPECT_EQ(save->InGame().AddPlayCount(), 1);
    save->Firebase().RemoveAchiev(1);
    EXPECT_EQ(save->Firebase().GetAchievment(), Milestones);
    // Saving reports failure, since there is nothing to write to.
    EXPECT_FALSE(save->Score().Save());
    save->Score().DeleteAll();
    const std::string logged = err.Text();
    const std::string line = "no preference store";
    ASSERT_NE(logged.find(line), std::string::npos) << logged;
    // One message for the whole run, although several groups missed the store many times.
    EXPECT_EQ(logged.find(line), logged.rfind(line)) << logged;
}

}  // namespace
