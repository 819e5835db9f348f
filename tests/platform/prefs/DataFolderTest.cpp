/*
 * Checks how the data folder is chosen and then created. A table of cases hands `Resolve` an
 * override and a made-up environment, so the expected path never depends on the machine running
 * the tests. A separate test lets `Ensure` work on real folders below a temporary root, including
 * a path blocked by a regular file.
 */
#include "platform/prefs/DataFolder.h"

#include <gtest/gtest.h>

#include <ostream>

#include <fstream>
#include <map>

#include "support/TempDir.h"

namespace mirabelto {
namespace {
namespace fs = std::filesystem;

// A name absent from `env` counts as unset, while one mapped to "" is set but empty; the cases use
// both.
struct ResolveCase {
    const char* name;
    std::string override;
    std::map<std::string, std::string> env;
    fs::path expected;
};
// Short names in test listings.
[[maybe_unused]] void PrintTo(const ResolveCase& c_, std::ostream* os_) {
    *os_ << c_.name;
}

class DataFolderResolve : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(DataFolderResolve, PicksTheFirstUsableSource) {
    const ResolveCase& c = GetParam();
    // Stands in for getenv: null for an unset name, otherwise a pointer into the case's own map,
    // which outlives the call.
    const auto env = [&](const char* name_) -> const char* {
        const auto it = c.env.find(name_);
        return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(DataFolder::Resolve(c.override, env), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    DataFolder, DataFolderResolve,
    ::testing::Values(
        ResolveCase{
            "OverrideWins", "/tmp/run-1", {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}}, "/tmp/run-1"},
        ResolveCase{"XdgDataHome", "", {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}}, "/xdg/mirabelto"},
        // The XDG rules say a relative value is invalid and must be ignored.
        ResolveCase{"RelativeXdgIsIgnored",
                    "",
                    {{"XDG_DATA_HOME", "rel/dir"}, {"HOME", "/home/p"}},
                    "/home/p/.local/share/mirabelto"},
        ResolveCase{"EmptyXdgIsIgnored",
                    "",
                    {{"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}},
                    "/home/p/.local/share/mirabelto"},
        ResolveCase{"HomeOnly", "", {{"HOME", "/home/p"}}, "/home/p/.local/share/mirabelto"},
        ResolveCase{"Nothing", "", {}, ""}),
    [](const ::testing::TestParamInfo<ResolveCase>& info_) { return std::string(info_.param.name); });

TEST(DataFolder, EnsureCreatesNestedFoldersAndRefusesAFileInTheWay) {
    test::TempDir root;
    const fs::path nested = root / "a" / "b" / "mirabelto";
    std::string error;
    EXPECT_TRUE(DataFolder::Ensure(nested, &error)) << error;
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_TRUE(DataFolder::Ensure(nested)) << "an existing folder is fine";

    // The unnamed stream closes at the end of the statement, so the file is complete before
    // `Ensure` meets it.
    std::ofstream(root / "file") << "x";
    EXPECT_FALSE(DataFolder::Ensure(root / "file", &error));
    EXPECT_FALSE(DataFolder::Ensure(root / "file" / "sub", &error));
    EXPECT_NE(error.find("file"), std::string::npos) << error;
    // An empty path is what `Resolve` gives in the "Nothing" case, so it must be refused here.
    EXPECT_FALSE(DataFolder::Ensure({}, &error));
}

}  // namespace
}  // namespace mirabelto
