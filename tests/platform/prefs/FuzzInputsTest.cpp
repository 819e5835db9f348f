// The save-file fuzzer's seeds and the crashes it found, through the store: each loads without a
// crash, keeps what can be read, leaves a clean file that reads back as exactly that, and sets a
// damaged file aside byte for byte.
#include <gtest/gtest.h>

#include "platform/prefs/FilePreferenceStore.h"
#include "support/CaptureStderr.h"
#include "support/FuzzInputs.h"
#include "support/TempDir.h"

namespace mirabelto {
namespace {

TEST(PrefsFuzzInputs, EveryInputLoadsKeepsWhatItCanAndLeavesACleanFile) {
    const auto inputs = test::FuzzInputs("prefs");
    ASSERT_FALSE(inputs.empty());
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        const std::string text = test::ReadBytes(input);
        PreferenceStore::Entries entries;
        FilePreferenceStore::LoadReport report;
        FilePreferenceStore::Extras extras;
        FilePreferenceStore::Parse(text, entries, report, &extras);
        const std::string clean = FilePreferenceStore::Serialize(entries, extras);

        test::TempDir dir;
        dir.Write(FilePreferenceStore::FileName, text);
        test::CaptureStderr err;
        FilePreferenceStore store(dir.Path());
        EXPECT_EQ(store.Loaded().damaged, report.damaged);
        EXPECT_EQ(FilePreferenceStore::Serialize(store.AllEntries(), extras), clean);
        if (report.damaged) {
            EXPECT_EQ(test::ReadBytes(store.Loaded().setAsidePath), text);
            EXPECT_NE(err.Text().find("could not be read fully"), std::string::npos);
        }
        FilePreferenceStore reopened(dir.Path());
        EXPECT_FALSE(reopened.Loaded().damaged) << reopened.Loaded().problem;
        EXPECT_EQ(FilePreferenceStore::Serialize(reopened.AllEntries(), extras), clean);
    }
}

}  // namespace
}  // namespace mirabelto
