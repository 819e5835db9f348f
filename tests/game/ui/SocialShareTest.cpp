/*
 * Checks the text and screenshot that get shared and when the callback runs, then the helpers that
 * make and empty folders and name weekdays. The share fixture uses an engine that isn't booted,
 * with a temporary data folder and a render device that writes its captures to files. Device and
 * folder must be set before the component is added, because creating it already makes its
 * "SocialShare" folder. A screenshot share deletes the old file, requests a new one and calls back
 * in a later frame, once the file is there or has failed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/text/Localization.h"
#include "game/ui/DateTimeExtensions.h"
#include "game/ui/DirUtils.h"
#include "game/ui/SocialShare.h"
#include "mirabelto/GameBuildConfig.h"
#include "support/FileRenderDevice.h"
#include "support/GameHarness.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

using namespace mirabelto;
using namespace mirabelto::game;
namespace fs = std::filesystem;

namespace {
// Reads the bytes unchanged. A missing file gives an empty string, so a comparison with it fails
// without an exception.
std::string contents(const fs::path& file_) {
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Share : ::testing::Test {
    // Declared before game and therefore destroyed after it, so the folder outlasts the engine
    // that writes into it.
    test::TempDir data;
    test::GameHarness game;
    test::FileRenderDevice device;
    SocialShare* share = nullptr;
    void SetUp() override {
        game.engine.SetService<RenderDevice>(&device);
        game.engine.SetPersistentDataPath(data.str());
        share = game.engine.CreateObject("Share")->AddComponent<SocialShare>();
    }
    fs::path shot() const { return data / "SocialShare" / "screenshot.png"; }
};
}  // namespace

TEST_F(Share, TheTextIsFixedAndEndsWithTheLinkAndASpace) {
    // The hashtags follow the language current at the time of the call, so it is switched before
    // each ShareText.
    ASSERT_TRUE(SwitchLanguage(game.engine, "ja"));
    EXPECT_EQ(SocialShare::ShareText(),
              std::string("#Mirabelto #アプリ #ゲーム ") + game::build::ShareUrl + " ");
    ASSERT_TRUE(SwitchLanguage(game.engine, "en"));
    EXPECT_EQ(SocialShare::ShareText(), std::string("#Mirabelto #app #game ") + game::build::ShareUrl + " ");
    EXPECT_TRUE(fs::is_directory(data / "SocialShare"));  // made when the component was
    EXPECT_EQ(share->ImgPathScreenShot(), (data / "SocialShare" / "screenshot.png").string());
}

TEST_F(Share, TextOnlyCallsBackOnTheNextFrame) {
    int calls = 0;
    share->OnPostShare([&] { ++calls; });
    // The callback must not run inside OnPostShare itself; it comes with the next frame, and once
    // only.
    EXPECT_EQ(calls, 0);
    game.Frame();
    EXPECT_EQ(calls, 1);
    game.Frames(3);
    EXPECT_EQ(calls, 1);
    share->OnPostShare();  // no callback: runs all the same
    game.Frames(2);
}

TEST_F(Share, AnOldScreenshotIsDeletedFirstAndTheCallbackWaitsForTheNewOne) {
    {
        // The inner block closes the stream, so the old file is complete on disk before the share
        // starts.
        std::ofstream old(shot());
        old << "old capture";
    }
    bool called = false, fileAtCallback = false;
    share->OnPostShareScreenShot([&] {
        called = true;
        // Comparing the content, not just looking for a file, shows that the new capture is fully
        // written when the callback runs.
        fileAtCallback = contents(shot()) == "new capture";
    });
    EXPECT_FALSE(fs::exists(shot()));  // gone before the capture is written
    EXPECT_FALSE(called);
    ASSERT_TRUE(game.RunUntil([&] { return called; }, 5));
    EXPECT_TRUE(fileAtCallback);
}

// The data folder is a file: nothing can be written under it. The share says so and calls back.
TEST_F(Share, AnUnwritableDataFolderLogsAndStillCallsBack) {
    const fs::path blocked = data / "blocked";
    {
        std::ofstream f(blocked);
        f << "not a folder";
    }
    game.engine.SetPersistentDataPath(blocked.string());
    test::LogLines log;
    // A second component is needed, since the fixture's own one made its folder under the good
    // path when it was created.
    SocialShare* other = game.engine.CreateObject("Share2")->AddComponent<SocialShare>();
    bool called = false;
    other->OnPostShareScreenShot([&] { called = true; });
    ASSERT_TRUE(game.RunUntil([&] { return called; }, 5));
    EXPECT_FALSE(fs::exists(blocked / "SocialShare" / "screenshot.png"));
    bool said = false;
    for (const std::string& line : log.Errors())
        said = said || line.find("no screenshot could be written") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST(DirUtils, CreateMakesMissingFoldersAndLeavesExistingOnes) {
    test::TempDir dir;
    const fs::path deep = dir / "a/b/c";
    // The result is set only if the folder had to be made; the second call below, on the existing
    // folder, returns an empty one and leaves its file alone.
    auto made = DirUtils::Create(deep.string());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->path(), deep);
    EXPECT_TRUE(fs::is_directory(deep));
    {
        std::ofstream f(deep / "keep.txt");
        f << "x";
    }
    EXPECT_FALSE(DirUtils::Create(deep.string()));
    EXPECT_TRUE(fs::exists(deep / "keep.txt"));
}

TEST(DirUtils, DeleteAllEmptiesATreeAndKeepsItsFolders) {
    test::TempDir dir;
    const fs::path top = dir / "top", mid = top / "mid", low = mid / "low";
    fs::create_directories(low);
    for (const fs::path& f : {top / "1.png", mid / "2.txt", low / "3.bin", low / "4"}) {
        std::ofstream out(f);
        out << "data";
    }
    // The write protection must not keep this file from being deleted with the others.
    fs::permissions(low / "3.bin", fs::perms::owner_read, fs::perm_options::replace);  // read-only
    DirUtils::DeleteAll(top.string());
    for (const fs::path& folder : {top, mid, low}) {
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_TRUE(entry.is_directory()) << entry.path();
    }
    // A folder that doesn't exist is neither an error nor created.
    DirUtils::DeleteAll((dir / "missing").string());
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(DateTimeExtensions, ToWeekNamesEveryDay) {
    using namespace std::chrono;
    const char* names[] = {"日", "月", "火", "水", "木", "金", "土"};
    const sys_days sunday = year{2026} / December / 20;  // a Sunday
    // names starts with Sunday, matching the C encoding of weekday, where 0 is Sunday; so the same
    // i checks the overload for dates and the one for weekdays.
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(DateTimeExtensions::ToWeek(sunday + days{i}), names[i]);
        EXPECT_EQ(DateTimeExtensions::ToWeek(weekday{unsigned(i)}), names[i]);
    }
    EXPECT_EQ(DateTimeExtensions::ToWeek(year{2000} / January / 1), "土");
    // 9 is no valid weekday; the answer is an empty string, not a read past the seven names.
    EXPECT_EQ(DateTimeExtensions::ToWeek(weekday{9}), "");
}
