/*
 * Exercises the preference store against real files in temporary folders. Most tests follow one
 * path: prepare the folder, construct a store (which loads and, if needed, repairs the file),
 * change values, save, then construct another store or parse the file to see what reached the
 * disk. Stderr is captured where a log line is expected, because the number of lines is part of
 * what is checked. Some tests skip the disk and call `Serialize` and `Parse` directly. The step
 * hook used by the repair test is shared by the whole process and has to be cleared after use.
 */
#include "platform/prefs/FilePreferenceStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ostream>

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <functional>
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

// Binary mode keeps the bytes exactly as stored. A file that cannot be opened also gives an empty
// string, so a comparison with "" would not prove that the file exists.
std::string readFile(const fs::path& path_) {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The unnamed stream is flushed and closed at the end of the statement, so a store constructed on
// the next line sees the whole text.
void writeFile(const fs::path& path_, const std::string& text_) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << text_;
}

// Counts newline characters, so a last line without one is not counted.
int countLines(const std::string& text_) {
    return int(std::count(text_.begin(), text_.end(), '\n'));
}

// Directory iteration has no fixed order; sorting lets callers compare the result with a literal
// list.
std::vector<std::string> folderNames(const fs::path& folder_) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Floats by their bits, so 0 and -0, or two NaNs, are told apart where it matters.
bool sameBits(const Value& a_, const Value& b_) {
    // Must come first: `std::get<float>` below throws if `b_` holds another type. It also keeps
    // the int 1 and the float 1.0 apart.
    if (a_.index() != b_.index()) return false;
    if (const float* fa = std::get_if<float>(&a_)) {
        const float fb = std::get<float>(b_);
        // A NaN never equals itself under ==, so a NaN is matched by kind, and its payload bits
        // are not compared.
        if (std::isnan(*fa)) return std::isnan(fb);
        // 0.0f == -0.0f is true, but their bits differ (0x00000000 and 0x80000000), so a lost sign
        // is noticed.
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(fb);
    }
    return a_ == b_;
}

TEST(FilePreferenceStore, TypedValuesSurviveAReopen) {
    constexpr float Inf = std::numeric_limits<float>::infinity();
    // The extremes sit at the edge of each type, and infinities and NaN are included because JSON
    // has no number literal for them.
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
                    // The setter is picked from the type held in the variant. A type matching none
                    // of the three branches would be skipped silently here, and the size check
                    // after reopening would then fail.
                    if constexpr (std::is_same_v<T, std::int32_t>) store.SetInt(k, v);
                    if constexpr (std::is_same_v<T, float>) store.SetFloat(k, v);
                    if constexpr (std::is_same_v<T, std::string>) store.SetString(k, v);
                },
                value);
        ASSERT_TRUE(store.Save());
    }
    // The first store is already destroyed, so these values can only come from the file.
    FilePreferenceStore reopened(folder.Path());
    EXPECT_TRUE(reopened.Loaded().fileFound);
    EXPECT_FALSE(reopened.Loaded().damaged) << reopened.Loaded().problem;
    EXPECT_EQ(reopened.AllEntries().size(), std::size(cases));
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        const auto it = reopened.AllEntries().find(key);
        // Has to be an ASSERT, since the next line dereferences the iterator.
        ASSERT_NE(it, reopened.AllEntries().end());
        EXPECT_TRUE(sameBits(it->second, value));
    }
    EXPECT_EQ(reopened.GetString("Text_Unicode"), "ミラベルト ✓ 🍑 Ünïcödé");
    // Exact equality is intended: the decimal in the file must lead back to the very same float.
    EXPECT_EQ(reopened.GetFloat("Float_Tenth"), 0.1f);
}

TEST(FilePreferenceStore, EveryFloatBitPatternReadsBackExactly) {
    // Random bit patterns cover every exponent, including the ranges where the shortest decimal is
    // long and where double rounding would bite.
    std::mt19937 rng(20240611);
    // The generator's seed is fixed, so a failing key such as "F123" names the same float on the
    // next run.
    Entries entries;
    for (int i = 0; i < 20000; ++i) {
        // The generator's result type may be wider than 32 bits; the cast gives `bit_cast` a
        // source of the same size as a float.
        const float f = std::bit_cast<float>(std::uint32_t(rng()));
        // NaN patterns are left out, but infinities stay in. Keys use the loop index, so skipped
        // patterns leave gaps in the numbering.
        if (!std::isnan(f)) entries.emplace("F" + std::to_string(i), f);
    }
    Entries back;
    FilePreferenceStore::LoadReport report;
    FilePreferenceStore::Parse(FilePreferenceStore::Serialize(entries), back, report);
    EXPECT_FALSE(report.damaged) << report.problem;
    ASSERT_EQ(back.size(), entries.size());
    int mismatches = 0;
    // The increment sits behind the && so that it runs for each mismatch, while only the first
    // five are printed. A broken conversion thus gives a short report and still a full count.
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
    // `parse` throws on invalid JSON, which fails the test before any field is looked at.
    const auto doc = nlohmann::json::parse(text);
    EXPECT_EQ(doc["version"], 1);
    // Comparing the whole object also catches an extra or missing field, which checking "value"
    // alone would not.
    EXPECT_EQ(doc["entries"]["HighScore"], (nlohmann::json{{"type", "int"}, {"value", 42}}));
    EXPECT_EQ(doc["entries"]["Name"], (nlohmann::json{{"type", "string"}, {"value", "Mira"}}));
    // 0.1f widened to double is about 0.10000000149, so comparing the parsed number with 0.1 would
    // fail. The search in the raw text below checks the shortest form instead, and with it the
    // compact spacing and "value" as the last field.
    EXPECT_EQ(doc["entries"]["Sound_Volume_SE"]["type"], "float");
    // A player editing the file by hand should see 0.1, not the float's full binary expansion.
    EXPECT_NE(text.find(R"("value":0.1})"), std::string::npos) << text;
    // The exact list also shows that no prefs.json.tmp stays behind after a successful save.
    EXPECT_EQ(folderNames(folder.Path()), std::vector<std::string>{"prefs.json"});
}

// 0xFF can never occur in UTF-8, and 0xC3 opens a two-byte sequence that the key's end cuts off.
// Each becomes U+FFFD, the bytes EF BF BD. Keys are changed like values, so after a reopen the
// entry is found only under the replaced key. The neighbouring int shows that bad text does not
// cost the rest of the save.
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
    // Nothing to write counts as success, so a caller may flush each frame and treat false as a
    // real failure.
    EXPECT_TRUE(store.Flush());
    // Setting the value already held must not mark the store dirty; the change to 2 further down
    // must.
    store.SetInt("Score", 1);
    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(fs::exists(store.FilePath()));

    store.SetInt("Score", 2);
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(FilePreferenceStore(folder.Path()).GetInt("Score"), 2);
}

// The damage cases cut this text at positions found by searching, so the order A, B, C matters:
// cutting at "B" leaves A complete, and cutting at "cee" leaves A and B.
const std::string GoodFile =
    R"({"version":1,"entries":{"A":{"type":"int","value":5},"B":{"type":"float","value":0.5},)"
    R"("C":{"type":"string","value":"cee"}}})";

// `dropped` counts entries that could be delimited but not used, such as an int holding "five". An
// entry cut off by the end of the text is not counted, so the truncated cases expect 0 even though
// something was lost.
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

// Loading and a flush both happen while stderr is captured, so a second report from either would
// break the count of one line. The constructor alone has to do the repair; nothing is set on the
// store.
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
    // A second start must find a clean file. The folder listing below then shows that it set
    // nothing more aside.
    FilePreferenceStore reopened(folder.Path());
    EXPECT_FALSE(reopened.Loaded().damaged) << reopened.Loaded().problem;
    EXPECT_EQ(reopened.AllEntries(), c.kept);
    EXPECT_EQ(folderNames(folder.Path()), (std::vector<std::string>{"prefs.json", "prefs.json.corrupt-1"}));
}

// The parameter type tells the compiler to read each inner brace as a key and a value, so the
// table can list entries tersely.
Entries entries(std::initializer_list<Entries::value_type> list_) {
    return Entries(list_);
}

// The numeric cases sit just past the limits: 2147483648 is one above the largest int32 and
// -2147483649 one below the smallest, while -2147483648 still fits and is kept. 1e39 is a valid
// double but exceeds the largest float, about 3.4e38. With trailing junk the three entries are
// kept and none is dropped, yet the file still counts as damaged.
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

// With corrupt-1 already taken, the first repair must choose corrupt-2 and the second corrupt-3.
// Reading the three files at the end shows that none was replaced, so older damage stays
// available.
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
    // A path below a regular file can be neither opened nor created as a folder.
    const fs::path folder = root / "file" / "sub";

    ::testing::internal::CaptureStderr();
    FilePreferenceStore store(folder);
    store.SetInt("HighScore", 99).SetString("Name", "Mira");
    EXPECT_FALSE(store.Save());
    // Set after a failed save, so the later write must carry both the values that failed to go out
    // and this newer one.
    store.SetFloat("Volume", 0.75f);
    // Each flush has to try again and report failure, but the log must not grow by a line per
    // frame: construction, one save and three flushes give a single line in all.
    for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(store.Flush());
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(countLines(log), 1) << log;
    EXPECT_TRUE(store.Dirty());
    EXPECT_EQ(store.GetInt("HighScore"), 99);
    EXPECT_EQ(store.GetFloat("Volume"), 0.75f);

    fs::remove(root / "file");
    // No setter runs between removing the obstacle and this flush; the store must have stayed
    // dirty through the failures for anything to be written.
    EXPECT_TRUE(store.Flush());
    EXPECT_FALSE(store.Dirty());
    FilePreferenceStore reopened(folder);
    EXPECT_EQ(reopened.GetInt("HighScore"), 99);
    EXPECT_EQ(reopened.GetString("Name"), "Mira");
    EXPECT_EQ(reopened.GetFloat("Volume"), 0.75f);
}

namespace hostile {

// Six entries, written the way the game writes them: one a line.
Entries sixEntries() {
    return entries({{"A_Score", 11},
                    {"B_Name", "Mira"},
                    {"C_Volume", 0.25f},
                    {"D_Best", 900},
                    {"E_Level", 3},
                    {"F_Last", "end"}});
}

// The line of `text_` holding `key_`, for damaging one entry in place.
std::size_t lineOf(const std::string& text_, const std::string& key_) {
    // Gives the offset of the quoted key, not of the line's start, or npos if the key is missing.
    // A search begun there finds the first "type" or "value" after that key, which belongs to its
    // entry.
    return text_.find("\"" + key_ + "\"");
}

struct EntryDamage {
    const char* name;
    std::string from, to;  // replaced in the damaged entry's line
};

}  // namespace hostile

// Every complete entry survives a bad byte anywhere else: the reading resumes at the next line.
TEST(FilePreferenceStore, DamageInOneEntryCostsOnlyThatEntry) {
    using namespace hostile;
    // The NUL case passes its length, 7, because a plain literal would end at the NUL. 1e400
    // exceeds the largest double, about 1.8e308, and the added "was" field takes over the old
    // value so that the line stays well formed otherwise. The last case never closes its string,
    // so quotes no longer pair up and reading can only recover at the line break.
    const EntryDamage damages[] = {
        {"Nul", "\"type\"", std::string("\"ty\0pe\"", 7)},
        {"InvalidUtf8", "\"type\"", "\"ty\xffpe\""},
        {"LoneSurrogate", "\"type\"", "\"ty\\ud800pe\""},
        {"ControlCharacter", "\"type\"", "\"ty\x01pe\""},
        {"NumberBeyondDouble", "\"value\":", "\"value\":1e400,\"was\":"},
        {"CutShort", "\"type\"", "\"ty"},
    };
    const Entries all = sixEntries();
    const std::string clean = FilePreferenceStore::Serialize(all);
    for (const auto& d : damages) {
        // First, middle and last entry: the first follows the file's opening, and the last has no
        // further entry after it at which reading could resume.
        for (const char* victim : {"A_Score", "C_Volume", "F_Last"}) {
            SCOPED_TRACE(std::string(d.name) + " in " + victim);
            std::string text = clean;
            const std::size_t at = text.find(d.from, lineOf(text, victim));
            // Without a match, `replace` would throw on npos, and the test would say nothing about
            // which text was not found.
            ASSERT_NE(at, std::string::npos);
            text.replace(at, d.from.size(), d.to);
            Entries expected = all;
            expected.erase(victim);

            Entries got;
            FilePreferenceStore::LoadReport report;
            FilePreferenceStore::Parse(text, got, report);
            EXPECT_TRUE(report.damaged);
            EXPECT_EQ(got, expected);
            // Six entries less the victim: the damaged one must be counted as dropped, not just be
            // absent.
            EXPECT_EQ(report.entriesKept, 5);
            EXPECT_EQ(report.entriesDropped, 1);
        }
    }
}

// A kill may land between any two steps of the repair; at each of them a prefs.json must exist that
// holds at least what could be read, and the damaged bytes must never be lost.
TEST(FilePreferenceStore, RepairLeavesAReadablePrefsFileAtEveryStep) {
    using namespace hostile;
    Entries kept = sixEntries();
    std::string damaged = FilePreferenceStore::Serialize(kept);
    // The replacement has the same six bytes as "type" in quotes, with a NUL in place of the y;
    // the explicit length keeps the part after the NUL.
    damaged.replace(damaged.find("\"type\"", lineOf(damaged, "B_Name")), 6, std::string("\"t\0pe\"", 6));
    kept.erase("B_Name");

    // Each name stops the repair before that step. The empty string matches none of the three
    // names, so the last round lets the repair run through.
    for (const char* stopAt : {"temp", "aside", "rename", ""}) {
        SCOPED_TRACE(std::string("killed before step \"") + stopAt + "\"");
        test::TempDir folder;
        writeFile(folder / FilePreferenceStore::FileName, damaged);
        ::testing::internal::CaptureStderr();
        // Returning false takes the place of a kill at that step. The lambda refers to the loop
        // variable, so it must not stay installed beyond this round.
        FilePreferenceStore::SetStepHookForTests([&](std::string_view step_) { return step_ != stopAt; });
        { FilePreferenceStore killed(folder.Path()); }
        // The hook is static and would also stop the repair that the next store has to finish.
        FilePreferenceStore::SetStepHookForTests({});

        ASSERT_TRUE(fs::is_regular_file(folder / FilePreferenceStore::FileName));
        {
            // This start finds either the damaged file or an already repaired one, depending on
            // the step, and must offer the same five entries in both cases. `at` throws if one is
            // missing.
            FilePreferenceStore next(folder.Path());
            for (const auto& [key, value] : kept)
                EXPECT_TRUE(sameBits(next.AllEntries().at(key), value)) << key;
        }
        ::testing::internal::GetCapturedStderr();
        // Whichever start repaired it, the damaged bytes sit aside untouched.
        EXPECT_EQ(readFile(folder / "prefs.json.corrupt-1"), damaged);
        // By the third start nothing may be left to repair, wherever the first one stopped.
        const FilePreferenceStore last(folder.Path());
        EXPECT_FALSE(last.Loaded().damaged) << last.Loaded().problem;
        EXPECT_EQ(last.AllEntries(), kept);
    }
}

// What sits at prefs.json may not be a file at all: start-up must neither block nor read for ever.
TEST(FilePreferenceStore, OnlyARegularFileOfSaneSizeIsRead) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* problem;  // the reason given: each kind is refused by its own check
    };
    // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero never
    // reaches an end, so a plain read would hang in either case. /dev/null reads as empty and
    // would pass for an empty file, which is why the reason is compared too.
    const Case cases[] = {
        {"Fifo", [](const fs::path& p_) { ASSERT_EQ(::mkfifo(p_.c_str(), 0644), 0); }, "not a regular file"},
        {"LinkToDevice", [](const fs::path& p_) { fs::create_symlink("/dev/null", p_); },
         "not a regular file"},
        {"LinkToEndlessDevice", [](const fs::path& p_) { fs::create_symlink("/dev/zero", p_); },
         "not a regular file"},
        {"Folder", [](const fs::path& p_) { fs::create_directory(p_); }, "not a regular file"},
        {"Huge",
         [](const fs::path& p_) {
             // The text is valid before it is stretched to one byte over the limit. If the size
             // check were missing and the entry read, A would give 5 and not the -1 expected
             // below.
             writeFile(p_, R"({"version":1,"entries":{"A":{"type":"int","value":5}}})");
             fs::resize_file(p_, FilePreferenceStore::MaxFileBytes + 1);
         },
         "larger than 64 KiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        const fs::path file = folder / FilePreferenceStore::FileName;
        c.make(file);
        // `symlink_status` describes the link itself; `status` would follow it and report the
        // device.
        const auto before = fs::symlink_status(file).type();
        ::testing::internal::CaptureStderr();
        FilePreferenceStore store(folder.Path());
        store.SetInt("HighScore", 3);
        EXPECT_TRUE(store.Flush());
        const std::string log = ::testing::internal::GetCapturedStderr();

        EXPECT_TRUE(store.Loaded().damaged);
        EXPECT_EQ(store.Loaded().problem, c.problem);
        EXPECT_NE(log.find(std::string("(") + c.problem + ")"), std::string::npos) << log;
        EXPECT_EQ(store.GetInt("A", -1), -1);
        EXPECT_EQ(countLines(log), 1) << log;
        // Set aside as it was (a FIFO stays a FIFO, a link stays a link); a clean file in its place.
        EXPECT_EQ(fs::symlink_status(folder / "prefs.json.corrupt-1").type(), before);
        // Asked without following links, so a link left at prefs.json fails even if it leads to a
        // regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        EXPECT_EQ(FilePreferenceStore(folder.Path()).GetInt("HighScore"), 3);
    }
}

// A planted prefs.json.tmp must never be followed: whatever it points at stays as it was.
TEST(FilePreferenceStore, WhateverIsInTheWayOfTheTemporaryFileIsNeverFollowed) {
    // The link targets live in a folder of their own, so any change there can only come from
    // following a link.
    test::TempDir outside;
    const fs::path victim = outside / "victim.txt";
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> plant;
        bool setAside;  // a regular leftover is ours (a write cut short) and simply goes
    };
    const Case cases[] = {
        {"LinkToAFile", [&](const fs::path& p_) { fs::create_symlink(victim, p_); }, true},
        {"DanglingLink", [&](const fs::path& p_) { fs::create_symlink(outside / "new.txt", p_); }, true},
        {"Folder",
         [&](const fs::path& p_) {
             // A folder with something in it cannot be removed by a simple delete, and its content
             // must survive being set aside.
             fs::create_directory(p_);
             writeFile(p_ / "inside", "keep");
         },
         true},
        {"LeftoverFromAKill", [&](const fs::path& p_) { writeFile(p_, "{\"version\":1,\"ent"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so a change made in one round cannot affect the next.
        writeFile(victim, "not yours");
        test::TempDir folder;
        const fs::path temp = folder / "prefs.json.tmp";
        c.plant(temp);
        const auto planted = fs::symlink_status(temp).type();
        ::testing::internal::CaptureStderr();
        FilePreferenceStore store(folder.Path());
        store.SetInt("HighScore", 77);
        EXPECT_TRUE(store.Save());
        ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(readFile(victim), "not yours");
        // Writing through the dangling link would have created this file.
        EXPECT_FALSE(fs::exists(outside / "new.txt"));
        EXPECT_EQ(FilePreferenceStore(folder.Path()).GetInt("HighScore"), 77);
        // The status is taken without following links; a plain `exists` would call a dangling link
        // absent although it is still there.
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
        if (c.setAside) {
            EXPECT_EQ(fs::symlink_status(folder / "prefs.json.tmp.corrupt-1").type(), planted);
            if (planted == fs::file_type::directory) {
                EXPECT_EQ(readFile(folder / "prefs.json.tmp.corrupt-1/inside"), "keep");
            }
        }
    }
}

// Without a data folder the store must not fall back on the working folder.
TEST(FilePreferenceStore, NoDataFolderKeepsSavesInMemoryAndTouchesNoFolder) {
    test::TempDir cwd;
    // A perfectly readable file as bait: an empty folder joined with the file name gives the
    // relative path prefs.json, which would resolve to this one.
    const std::string mine = R"({"version":1,"entries":{"HighScore":{"type":"int","value":5}}})";
    writeFile(cwd / "prefs.json", mine);
    const fs::path was = fs::current_path();
    // The working folder belongs to the whole process. It is put back below before `cwd` is
    // destroyed, and only EXPECTs stand in between, so a failed check cannot skip that.
    fs::current_path(cwd.Path());
    ::testing::internal::CaptureStderr();
    {
        FilePreferenceStore store({});
        EXPECT_EQ(store.GetInt("HighScore", -1), -1);
        store.SetInt("HighScore", 9);
        // Saving reports success although nothing reaches the disk, and the value stays readable
        // in memory.
        EXPECT_TRUE(store.Save());
        EXPECT_TRUE(store.Flush());
        EXPECT_EQ(store.GetInt("HighScore"), 9);
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    fs::current_path(was);
    EXPECT_EQ(countLines(log), 1) << log;
    EXPECT_EQ(folderNames(cwd.Path()), std::vector<std::string>{"prefs.json"});
    EXPECT_EQ(readFile(cwd / "prefs.json"), mine);
}

// A newer game's file: what this game does not understand is written back, not dropped.
TEST(FilePreferenceStore, KeepsANewerVersionAndFieldsItDoesNotKnow) {
    test::TempDir folder;
    writeFile(folder / FilePreferenceStore::FileName,
              R"({"version":3,"entries":{"A":{"type":"int","value":5},"Z":{"type":"color","value":"#ff0"}},)"
              R"("cloud":{"id":7,"tags":["x"]}})");
    {
        ::testing::internal::CaptureStderr();
        FilePreferenceStore store(folder.Path());
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(store.Loaded().damaged) << store.Loaded().problem;
        EXPECT_TRUE(log.empty()) << log;
        // Unknown content alone must not mark the store dirty, or merely starting this game would
        // rewrite the newer file.
        EXPECT_FALSE(store.Dirty());
        // The unknown entry Z has to be merged with known ones: in sorted order A and M come
        // before it and ZZ after it, so both sides of the merge are covered.
        store.SetInt("A", 6).SetInt("M", 1).SetInt("ZZ", 2);
        ASSERT_TRUE(store.Flush());
    }
    const auto doc = nlohmann::json::parse(readFile(folder / FilePreferenceStore::FileName));
    // The version found in the file is kept at 3, not lowered to the 1 that a fresh file gets.
    EXPECT_EQ(doc["version"], 3);
    EXPECT_EQ(doc["cloud"], (nlohmann::json{{"id", 7}, {"tags", {"x"}}}));
    EXPECT_EQ(doc["entries"]["Z"], (nlohmann::json{{"type", "color"}, {"value", "#ff0"}}));
    EXPECT_EQ(doc["entries"]["A"]["value"], 6);
    EXPECT_EQ(doc["entries"]["M"]["value"], 1);
    EXPECT_EQ(doc["entries"]["ZZ"]["value"], 2);
    // A key this game sets replaces the newer game's entry of that name.
    FilePreferenceStore again(folder.Path());
    // Z was loaded as an entry of unknown type. Were it written back as well, the key would appear
    // twice or the old entry could win, so the new string has to take its place.
    again.SetString("Z", "mine");
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(FilePreferenceStore(folder.Path()).GetString("Z"), "mine");
}

}  // namespace
}  // namespace mirabelto
