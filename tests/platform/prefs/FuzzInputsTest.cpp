// The save-file fuzzer's seeds and the crashes it found, through the store: each loads without a
// crash, keeps what can be read, leaves a clean file that reads back as exactly that, and sets a
// damaged file aside byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "platform/prefs/FilePreferenceStore.h"
#include "support/CaptureStderr.h"
#include "support/FuzzInputs.h"
#include "support/TempDir.h"

namespace mirabelto {
namespace {

// What the harness checks, for one input; the report of the store's own reading.
FilePreferenceStore::LoadReport checkInput(const std::string& text_) {
    PreferenceStore::Entries entries;
    FilePreferenceStore::LoadReport report;
    FilePreferenceStore::Extras extras;
    // The store does not read a file past its size limit at all.
    if (text_.size() <= std::size_t(FilePreferenceStore::MaxFileBytes))
        FilePreferenceStore::Parse(text_, entries, report, &extras);
    else
        report.damaged = true;
    const std::string clean = FilePreferenceStore::Serialize(entries, extras);

    test::TempDir dir;
    dir.Write(FilePreferenceStore::FileName, text_);
    test::CaptureStderr err;
    FilePreferenceStore store(dir.Path());
    EXPECT_EQ(store.Loaded().damaged, report.damaged);
    EXPECT_EQ(FilePreferenceStore::Serialize(store.AllEntries(), extras), clean);
    if (report.damaged) {
        EXPECT_EQ(test::ReadBytes(store.Loaded().setAsidePath), text_);
        EXPECT_NE(err.Text().find("could not be read fully"), std::string::npos);
    }
    FilePreferenceStore reopened(dir.Path());
    EXPECT_FALSE(reopened.Loaded().damaged) << reopened.Loaded().problem;
    EXPECT_EQ(FilePreferenceStore::Serialize(reopened.AllEntries(), extras), clean);
    return store.Loaded();
}

TEST(PrefsFuzzInputs, EveryInputLoadsKeepsWhatItCanAndLeavesACleanFile) {
    const auto inputs = test::FuzzInputs("prefs");
    ASSERT_FALSE(inputs.empty());
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        checkInput(test::ReadBytes(input));
    }
}

// Well-formed JSON nested tens of thousands of levels deep once overflowed the stack when the
// store wrote the unread part back out, at every start. Made here rather than kept as files.
TEST(PrefsFuzzInputs, DeepNestingIsSetAsideAndTheEntriesBeforeItKept) {
    const std::string entries = R"({"version":2,"entries":{)"
                                "\n"
                                R"("InGame_PlayCount":{"type":"int","value":3})";
    auto nest = [](int levels_) {
        return std::string(size_t(levels_), '[') + std::string(size_t(levels_), ']');
    };
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        // The file as found: 140 KB, well-formed.
        {"UnknownFieldAsFound", entries + "\n},\"future\":" + nest(70000) + "}\n"},
        // Within the size limit, so the depth limit is what stops it.
        {"UnknownFieldWithinTheSizeLimit", entries + "\n},\"future\":" + nest(30000) + "}\n"},
        {"NewerKindOfEntry",
         entries + ",\n\"Future_Thing\":{\"type\":\"blob\",\"value\":" + nest(30000) + "}\n}}\n"},
        {"JustPastTheDepthLimit", entries + "\n},\"future\":" + nest(FilePreferenceStore::MaxDepth) + "}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FilePreferenceStore::LoadReport loaded = checkInput(c.text);
        EXPECT_TRUE(loaded.damaged);
        EXPECT_FALSE(loaded.setAsidePath.empty());
        if (c.text.size() <= size_t(FilePreferenceStore::MaxFileBytes)) {
            EXPECT_EQ(loaded.entriesKept, 1) << loaded.problem;
        }
    }
    // One level less than the limit is a newer game's field, kept as it was.
    const std::string fine = entries + "\n},\"future\":" + nest(FilePreferenceStore::MaxDepth - 1) + "}\n";
    EXPECT_FALSE(checkInput(fine).damaged);
}

}  // namespace
}  // namespace mirabelto
