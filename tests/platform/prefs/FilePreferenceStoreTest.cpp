#include "platform/prefs/FilePreferenceStore.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/TempDir.h"

namespace mirabelto {
namespace {
namespace fs = std::filesystem;
using Value = PreferenceStore::Value;
using Entries = PreferenceStore::Entries;

std::string readFile(const fs::path& path_) {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path_, const std::string& text_) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << text_;
}

int countLines(const std::string& text_) {
    return int(std::count(text_.begin(), text_.end(), '\n'));
}

std::vector<std::string> folderNames(const fs::path& folder_) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Floats by their bits, so 0 and -0, or two NaNs, are told apart where it matters.
bool sameBits(const Value& a_, const Value& b_) {
    if (a_.index() != b_.index()) return false;
    if (const float* fa = std::get_if<float>(&a_)) {
        const float fb = std::get<float>(b_);
        if (std::isnan(*fa)) return std::isnan(fb);
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(fb);
    }
    return a_ == b_;
}

TEST(FilePreferenceStore, TypedValuesSurviveAReopen) {
    constexpr float Inf = std::numeric_limits<float>::infinity();
    const std::pair<const char*, Value> cases[] = {
        {"Int_Zero", 0},
        {"Int_Negative", -17},
        {"Int_Min", std::numeric_limits<std::int32_t>::min()},
        {"Int_Max", std::numeric_limits<std::int32_t>::max()},
        {"Float_Tenth", 0.1f},
        {"Float_Third", 1.0f / 3.0f},
        {"Float_Negative", -1234.5678f},
        {"Float_MinusZero", -0.0f},
        {"Float_Denormal", std::numeric_limits<float>::denorm_min()},
        {"Float_Max", std::numeric_limits<float>::max()},
        {"Float_Lowest", std::numeric_limits<float>::lowest()},
        {"Float_Inf", Inf},
        {"Float_MinusInf", -Inf},
        {"Float_NaN", std::numeric_limits<float>::quiet_NaN()},
        {"Text_Empty", ""},
        {"Text_Unicode", "ミラベルト ✓ 🍑 Ünïcödé"},
        {"Text_Escapes", "quote \" backslash \\ newline \n tab \t end"},
        {"Key with spaces / ключ", 1},
    };
    test::TempDir folder;
    {
        FilePreferenceStore store(folder.Path());
        EXPECT_FALSE(store.Loaded().fileFound);
        for (const auto& [key, value] : cases)
            std::visit(
                [&, k = key](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::int32_t>) store.SetInt(k, v);
                    if constexpr (std::is_same_v<T, float>) store.SetFloat(k, v);
                    if constexpr (std::is_same_v<T, std::string>) store.SetString(k, v);
                },
                value);
        ASSERT_TRUE(store.Save());
    }
    FilePreferenceStore reopened(folder.Path());
    EXPECT_TRUE(reopened.Loaded().fileFound);
    EXPECT_FALSE(reopened.Loaded().damaged) << reopened.Loaded().problem;
    EXPECT_EQ(reopened.AllEntries().size(), std::size(cases));
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        const auto it = reopened.AllEntries().find(key);
        ASSERT_NE(it, reopened.AllEntries().end());
        EXPECT_TRUE(sameBits(it->second, value));
    }
    EXPECT_EQ(reopened.GetString("Text_Unicode"), "ミラベルト ✓ 🍑 Ünïcödé");
    EXPECT_EQ(reopened.GetFloat("Float_Tenth"), 0.1f);
}

TEST(FilePreferenceStore, EveryFloatBitPatternReadsBackExactly) {
    // Random bit patterns cover every exponent, including the ranges where the shortest decimal is
    // long and where double rounding would bite.
    std::mt19937 rng(20240611);
    Entries entries;
    for (int i = 0; i < 20000; ++i) {
        const float f = std::bit_cast<float>(std::uint32_t(rng()));
        if (!std::isnan(f)) entries.emplace("F" + std::to_string(i), f);
    }
    Entries back;
    FilePreferenceStore::LoadReport report;
    FilePreferenceStore::Parse(FilePreferenceStore::Serialize(entries), back, report);
    EXPECT_FALSE(report.damaged) << report.problem;
    ASSERT_EQ(back.size(), entries.size());
    int mismatches = 0;
    for (const auto& [key, value] : entries)
        if (!sameBits(back.at(key), value) && ++mismatches <= 5)
            ADD_FAILURE() << key << ": wrote " << std::get<float>(value) << " read "
                          << std::get<float>(back.at(key));
    EXPECT_EQ(mismatches, 0);
}

TEST(FilePreferenceStore, WritesTheDocumentedFormatAndNoLeftovers) {
    test::TempDir folder;
    FilePreferenceStore store(folder.Path());
    store.SetInt("HighScore", 42).SetFloat("Sound_Volume_SE", 0.1f).SetString("Name", "Mira");
    ASSERT_TRUE(store.Save());

    const std::string text = readFile(store.FilePath());
    const auto doc = nlohmann::json::parse(text);
    EXPECT_EQ(doc["version"], 1);
    EXPECT_EQ(doc["entries"]["HighScore"], (nlohmann::json{{"type", "int"}, {"value", 42}}));
    EXPECT_EQ(doc["entries"]["Name"], (nlohmann::json{{"type", "string"}, {"value", "Mira"}}));
    EXPECT_EQ(doc["entries"]["Sound_Volume_SE"]["type"], "float");
    // A player editing the file by hand should see 0.1, not the float's full binary expansion.
    EXPECT_NE(text.find(R"("value":0.1})"), std::string::npos) << text;
    EXPECT_EQ(folderNames(folder.Path()), std::vector<std::string>{"prefs.json"});
}

TEST(FilePreferenceStore, TextThatIsNotUtf8IsSavedWithReplacementCharacters) {
    test::TempDir folder;
    {
        FilePreferenceStore store(folder.Path());
        store.SetString("Name", "Mi\xffra").SetString("Bad\xc3", "x").SetInt("HighScore", 7);
        ASSERT_TRUE(store.Save());
    }
    FilePreferenceStore reopened(folder.Path());
    EXPECT_FALSE(reopened.Loaded().damaged) << reopened.Loaded().problem;
    EXPECT_EQ(reopened.GetString("Name"), "Mi\xEF\xBF\xBDra");
    EXPECT_EQ(reopened.GetString("Bad\xEF\xBF\xBD"), "x");
    EXPECT_EQ(reopened.GetInt("HighScore"), 7);
}

TEST(FilePreferenceStore, FlushWritesOnlyWhenDirty) {
    test::TempDir folder;
    FilePreferenceStore store(folder.Path());
    store.SetInt("Score", 1);
    ASSERT_TRUE(store.Flush());
    ASSERT_TRUE(fs::exists(store.FilePath()));

    // With the file gone, any write would bring it back: its absence shows that no write happened.
    fs::remove(store.FilePath());
    EXPECT_TRUE(store.Flush());
    store.SetInt("Score", 1);
    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(fs::exists(store.FilePath()));

    store.SetInt("Score", 2);
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(FilePreferenceStore(folder.Path()).GetInt("Score"), 2);
}

const std::string GoodFile =
    R"({"version":1,"entries":{"A":{"type":"int","value":5},"B":{"type":"float","value":0.5},)"
    R"("C":{"type":"string","value":"cee"}}})";

struct DamagedCase {
    const char* name;
    std::string text;
    Entries kept;
    int dropped;
};
// Short names in test listings.
[[maybe_unused]] void PrintTo(const DamagedCase& c_, std::ostream* os_) {
    *os_ << c_.name;
}

class DamagedFile : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedFile, KeepsWhatCanBeReadSetsTheFileAsideAndLogsOnce) {
    const DamagedCase& c = GetParam();
    test::TempDir folder;
    writeFile(folder / FilePreferenceStore::FileName, c.text);

    ::testing::internal::CaptureStderr();
    FilePreferenceStore store(folder.Path());
    store.Flush();
    const std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_TRUE(store.Loaded().damaged);
    EXPECT_FALSE(store.Loaded().problem.empty());
    EXPECT_EQ(store.AllEntries(), c.kept);
    EXPECT_EQ(store.Loaded().entriesDropped, c.dropped);
    EXPECT_EQ(countLines(log), 1) << log;
    EXPECT_NE(log.find("prefs.json.corrupt-1"), std::string::npos) << log;

    // The damaged bytes are kept as they were, beside a clean file holding what was readable.
    const fs::path aside = folder / "prefs.json.corrupt-1";
    EXPECT_EQ(store.Loaded().setAsidePath, aside);
    EXPECT_EQ(readFile(aside), c.text);
    FilePreferenceStore reopened(folder.Path());
    EXPECT_FALSE(reopened.Loaded().damaged) << reopened.Loaded().problem;
    EXPECT_EQ(reopened.AllEntries(), c.kept);
    EXPECT_EQ(folderNames(folder.Path()), (std::vector<std::string>{"prefs.json", "prefs.json.corrupt-1"}));
}

Entries entries(std::initializer_list<Entries::value_type> list_) {
    return Entries(list_);
}

INSTANTIATE_TEST_SUITE_P(
    FilePreferenceStore, DamagedFile,
    ::testing::Values(
        DamagedCase{"CutInsideTheLastEntry", GoodFile.substr(0, GoodFile.find("\"cee\"")),
                    entries({{"A", 5}, {"B", 0.5f}}), 0},
        // "value":12 may be the start of 1234: an entry that never closed is not trusted.
        DamagedCase{"CutInsideANumber",
                    R"({"version":1,"entries":{"A":{"type":"int","value":5},)"
                    R"("Big":{"type":"int","value":12)",
                    entries({{"A", 5}}), 0},
        DamagedCase{"CutBetweenEntries", GoodFile.substr(0, GoodFile.find("\"B\"")), entries({{"A", 5}}), 0},
        DamagedCase{"Empty", "", {}, 0}, DamagedCase{"NotJson", "\x89PNG\r\n\x1a\n binary junk", {}, 0},
        DamagedCase{"TopLevelArray", "[1, 2, 3]", {}, 0},
        DamagedCase{"EntriesNotAnObject", R"({"version":1,"entries":[{"type":"int","value":5}]})", {}, 0},
        DamagedCase{"ValuesOfTheWrongType",
                    R"({"version":1,"entries":{"A":{"type":"int","value":"five"},"B":{"type":"float",)"
                    R"("value":"half"},"C":{"type":"string","value":3},"D":{"type":"int","value":2.5},)"
                    R"("E":{"type":"int","value":8}}})",
                    entries({{"E", 8}}), 4},
        DamagedCase{"EntriesOfTheWrongShape",
                    R"({"version":1,"entries":{"A":{"type":"bool","value":true},"B":{"value":1},)"
                    R"("C":{"type":"int"},"D":7,"E":{"type":"string","value":"ok"}}})",
                    entries({{"E", "ok"}}), 4},
        DamagedCase{"NumbersOutOfRange",
                    R"({"version":1,"entries":{"A":{"type":"int","value":2147483648},)"
                    R"("B":{"type":"int","value":-2147483649},"C":{"type":"float","value":1e39},)"
                    R"("D":{"type":"int","value":-2147483648}}})",
                    entries({{"D", std::numeric_limits<std::int32_t>::min()}}), 3},
        DamagedCase{"TrailingJunk", GoodFile + "}}garbage", entries({{"A", 5}, {"B", 0.5f}, {"C", "cee"}}),
                    0}),
    [](const ::testing::TestParamInfo<DamagedCase>& info_) { return std::string(info_.param.name); });

TEST(FilePreferenceStore, SetAsideNeverOverwritesAnEarlierOne) {
    test::TempDir folder;
    writeFile(folder / "prefs.json.corrupt-1", "older damage");
    writeFile(folder / FilePreferenceStore::FileName, "not json 1");
    ::testing::internal::CaptureStderr();
    {
        FilePreferenceStore store(folder.Path());
        EXPECT_EQ(store.Loaded().setAsidePath, folder / "prefs.json.corrupt-2");
    }
    writeFile(folder / FilePreferenceStore::FileName, "not json 2");
    { FilePreferenceStore store(folder.Path()); }
    ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(readFile(folder / "prefs.json.corrupt-1"), "older damage");
    EXPECT_EQ(readFile(folder / "prefs.json.corrupt-2"), "not json 1");
    EXPECT_EQ(readFile(folder / "prefs.json.corrupt-3"), "not json 2");
}

TEST(FilePreferenceStore, UnwritableFolderKeepsValuesUntilAWriteSucceeds) {
    test::TempDir root;
    // The tests run as root, which ignores permission bits; a regular file in the way of the folder
    // makes creating it fail for everyone.
    writeFile(root / "file", "in the way");
    const fs::path folder = root / "file" / "sub";

    ::testing::internal::CaptureStderr();
    FilePreferenceStore store(folder);
    store.SetInt("HighScore", 99).SetString("Name", "Mira");
    EXPECT_FALSE(store.Save());
    store.SetFloat("Volume", 0.75f);
    for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(store.Flush());
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(countLines(log), 1) << log;
    EXPECT_TRUE(store.Dirty());
    EXPECT_EQ(store.GetInt("HighScore"), 99);
    EXPECT_EQ(store.GetFloat("Volume"), 0.75f);

    fs::remove(root / "file");
    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(store.Dirty());
    FilePreferenceStore reopened(folder);
    EXPECT_EQ(reopened.GetInt("HighScore"), 99);
    EXPECT_EQ(reopened.GetString("Name"), "Mira");
    EXPECT_EQ(reopened.GetFloat("Volume"), 0.75f);
}

}  // namespace
}  // namespace mirabelto
