// The store's contract, run against both backends: what the save layer sees must not depend on
// whether the entries end up on disk.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"
#include "engine/prefs/PreferenceStore.h"
#include "platform/prefs/FilePreferenceStore.h"
#include "support/TempDir.h"

namespace mirabelto {
namespace {

struct MemoryBackend {
    std::unique_ptr<PreferenceStore> Open() { return std::make_unique<MemoryPreferenceStore>(); }
};

struct FileBackend {
    test::TempDir folder;
    std::unique_ptr<PreferenceStore> Open() { return std::make_unique<FilePreferenceStore>(folder.Path()); }
};

template <class Backend>
class PreferenceStoreContract : public ::testing::Test {
  protected:
    Backend m_backend;
};

using Backends = ::testing::Types<MemoryBackend, FileBackend>;
TYPED_TEST_SUITE(PreferenceStoreContract, Backends);

TYPED_TEST(PreferenceStoreContract, GetGivesTheDefaultForMissingKeysAndOtherTypes) {
    auto store = this->m_backend.Open();
    store->SetInt("Int", 7).SetFloat("Float", 0.25f).SetString("Text", "seven");

    EXPECT_EQ(store->GetInt("Int", -1), 7);
    EXPECT_EQ(store->GetFloat("Float", -1.0f), 0.25f);
    EXPECT_EQ(store->GetString("Text", "none"), "seven");

    // A stored int is not a float: a key-value preference store never converts between types.
    EXPECT_EQ(store->GetFloat("Int", -1.0f), -1.0f);
    EXPECT_EQ(store->GetString("Int", "none"), "none");
    EXPECT_EQ(store->GetInt("Float", -1), -1);
    EXPECT_EQ(store->GetString("Float", "none"), "none");
    EXPECT_EQ(store->GetInt("Text", -1), -1);
    EXPECT_EQ(store->GetFloat("Text", -1.0f), -1.0f);
    EXPECT_EQ(store->GetInt("Missing", 3), 3);
    EXPECT_FALSE(store->HasKey("Missing"));
    EXPECT_TRUE(store->HasKey("Text"));

    // Setting another type replaces the entry.
    store->SetString("Int", "now text");
    EXPECT_EQ(store->GetInt("Int", -1), -1);
    EXPECT_EQ(store->GetString("Int"), "now text");
}

TYPED_TEST(PreferenceStoreContract, DirtyOnlyWhenAnEntryReallyChanges) {
    auto store = this->m_backend.Open();
    struct Step {
        const char* what;
        std::function<void(PreferenceStore&)> apply;
        bool dirtyAfter;
    };
    const Step steps[] = {
        {"new int", [](PreferenceStore& s) { s.SetInt("A", 1); }, true},
        {"same int again", [](PreferenceStore& s) { s.SetInt("A", 1); }, false},
        {"other int", [](PreferenceStore& s) { s.SetInt("A", 2); }, true},
        {"same value, other type", [](PreferenceStore& s) { s.SetFloat("A", 2.0f); }, true},
        {"same float again", [](PreferenceStore& s) { s.SetFloat("A", 2.0f); }, false},
        {"NaN", [](PreferenceStore& s) { s.SetFloat("N", std::nanf("")); }, true},
        {"NaN again", [](PreferenceStore& s) { s.SetFloat("N", std::nanf("")); }, false},
        {"zero", [](PreferenceStore& s) { s.SetFloat("Z", 0.0f); }, true},
        {"minus zero", [](PreferenceStore& s) { s.SetFloat("Z", -0.0f); }, true},
        {"delete missing key", [](PreferenceStore& s) { s.DeleteKey("Nope"); }, false},
        {"delete key", [](PreferenceStore& s) { s.DeleteKey("A"); }, true},
        {"text", [](PreferenceStore& s) { s.SetString("T", "x"); }, true},
        {"same text", [](PreferenceStore& s) { s.SetString("T", "x"); }, false},
        {"delete all", [](PreferenceStore& s) { s.DeleteAll(); }, true},
        {"delete all of nothing", [](PreferenceStore& s) { s.DeleteAll(); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.apply(*store);
        EXPECT_EQ(store->Dirty(), step.dirtyAfter);
        ASSERT_TRUE(store->Flush());
        EXPECT_FALSE(store->Dirty());
    }
}

TYPED_TEST(PreferenceStoreContract, DeleteAllForgetsEverythingAcrossAReopen) {
    {
        auto store = this->m_backend.Open();
        store->SetInt("A", 1).SetString("B", "b");
        ASSERT_TRUE(store->Save());
        store->DeleteAll();
        EXPECT_FALSE(store->HasKey("A"));
        ASSERT_TRUE(store->Flush());
    }
    if constexpr (std::is_same_v<TypeParam, FileBackend>) {
        auto reopened = this->m_backend.Open();
        EXPECT_TRUE(reopened->AllEntries().empty());
    }
}

TEST(PreferenceStore, EverySetIsAPrefTraceEvent) {
    std::ostringstream out;
    Trace::OpenStream(&out);
    MemoryPreferenceStore store;
    store.SetInt("HighScore", 12).SetFloat("Volume", 0.5f).SetString("Name", "Mira");
    // The trace writer refuses bad UTF-8; the store must hand it something it can write.
    store.SetString("Bad\xff", "a\xc3").SetString("Overlong", "\xc0\x80 \xed\xa0\x80");
    Trace::Close();

    std::istringstream lines(out.str());
    std::vector<nlohmann::json> events;
    for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(events.size(), 5u);
    for (const auto& e : events) EXPECT_EQ(e["ev"], "pref");
    EXPECT_EQ(events[0]["key"], "HighScore");
    EXPECT_EQ(events[0]["value"], 12);
    EXPECT_EQ(events[1]["value"], 0.5);
    EXPECT_EQ(events[2]["value"], "Mira");
    EXPECT_EQ(events[3]["key"], "Bad\xEF\xBF\xBD");
    EXPECT_EQ(store.GetString("Bad\xff"), "a\xc3") << "only the trace is cleaned, never the value";
}

TEST(MemoryPreferenceStore, FlushWritesOnlyWhenDirty) {
    MemoryPreferenceStore store;
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(store.WriteCount(), 0);

    store.SetInt("Score", 10);
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(store.WriteCount(), 1);
    EXPECT_EQ(store.Stored().at("Score"), PreferenceStore::Value(10));

    // End-of-frame flushes with nothing new must not touch the backend.
    for (int frame = 0; frame < 5; ++frame) EXPECT_TRUE(store.Flush());
    EXPECT_EQ(store.WriteCount(), 1);

    // Save writes even when clean: it is the explicit "write now".
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(store.WriteCount(), 2);
}

TEST(MemoryPreferenceStore, FailedWriteKeepsValuesAndRetriesOnTheNextFlush) {
    MemoryPreferenceStore store;
    store.SetFailWrites(true);
    store.SetInt("Score", 42).SetFloat("Volume", 0.5f);
    EXPECT_FALSE(store.Flush());
    EXPECT_TRUE(store.Dirty());
    EXPECT_EQ(store.GetInt("Score"), 42);
    EXPECT_TRUE(store.Stored().empty());

    store.SetFailWrites(false);
    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(store.Dirty());
    EXPECT_EQ(store.Stored().size(), 2u);
    EXPECT_EQ(store.WriteCount(), 2);
}

// A volume dragged for four seconds sets the store every frame; the frame-end flush writes a few
// times a second, and the last value lands once the drag is over.
TEST(MemoryPreferenceStore, FrameEndFlushesCoalesceAChangeEveryFrame) {
    MemoryPreferenceStore store;
    const double dt = 1.0 / 60;
    int frame = 0;
    for (; frame < 240; ++frame) {
        store.SetFloat("Sound_Volume_BGM", float(frame) / 240);
        EXPECT_TRUE(store.FlushDue(frame * dt));
    }
    const int duringDrag = store.WriteCount();
    EXPECT_GE(duringDrag, 4);
    EXPECT_LE(duringDrag, int(4.0 / PreferenceStore::MinWriteGap) + 1);
    EXPECT_NE(store.Stored().at("Sound_Volume_BGM"), PreferenceStore::Value(239.0f / 240));
    for (int end = frame + 60; frame < end; ++frame) EXPECT_TRUE(store.FlushDue(frame * dt));
    EXPECT_EQ(store.WriteCount(), duringDrag + 1);
    EXPECT_EQ(store.Stored().at("Sound_Volume_BGM"), PreferenceStore::Value(239.0f / 240));
    EXPECT_FALSE(store.Dirty());

    // A lone change after a quiet spell is written at once.
    store.SetInt("Score_HighScore", 7);
    EXPECT_TRUE(store.FlushDue(frame * dt));
    EXPECT_EQ(store.Stored().at("Score_HighScore"), PreferenceStore::Value(7));
}

// A full disk: the frame-end flush tries again when something changed, not every frame; the values
// stay in memory, and the exit's Flush always tries.
TEST(MemoryPreferenceStore, AFailedWriteIsRetriedAtTheNextChange) {
    MemoryPreferenceStore store;
    store.SetFailWrites(true);
    store.SetInt("InGame_PlayCount", 2);
    double t = 0;
    EXPECT_FALSE(store.FlushDue(t));
    for (int frame = 0; frame < 120; ++frame) store.FlushDue(t += 1.0 / 60);
    EXPECT_EQ(store.WriteCount(), 1);
    EXPECT_TRUE(store.Dirty());

    store.SetInt("InGame_PlayCount", 3);
    store.FlushDue(t += 1.0 / 60);
    EXPECT_EQ(store.WriteCount(), 2);
    store.SetInt("InGame_PlayCount", 3);  // the same value is no change
    store.FlushDue(t += 1);
    EXPECT_EQ(store.WriteCount(), 2);
    EXPECT_EQ(store.GetInt("InGame_PlayCount"), 3);

    store.SetFailWrites(false);
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(store.Stored().at("InGame_PlayCount"), PreferenceStore::Value(3));
}

}  // namespace
}  // namespace mirabelto
