#include "sdk/analytics/Analytics.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TempDir.h"

namespace mirabelto::sdk::analytics {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using test::TempDir;

std::vector<json> readLines(const fs::path& file_) {
    std::ifstream in(file_);
    std::vector<json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line, nullptr, false));
    return lines;
}

TEST(Analytics, EventsArriveInOrderAfterShutdown) {
    TempDir folder;
    Analytics analytics;
    ASSERT_TRUE(analytics.Initialize(folder.Path() / "data"));
    for (int i = 0; i < 1000; ++i) analytics.LogEvent("RoundEnd", "score", i * 3);
    analytics.Shutdown();

    const auto lines = readLines(folder.Path() / "data" / Analytics::FileName);
    ASSERT_EQ(lines.size(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i],
                  (json{{"name", "RoundEnd"}, {"param", "score"}, {"value", i * 3}, {"seq", i + 1}}));
    }
    // One JSON object a line, keys in the documented order.
    std::ifstream in(folder.Path() / "data" / Analytics::FileName);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, R"({"name":"RoundEnd","param":"score","value":0,"seq":1})");
}

TEST(Analytics, ThreadsKeepTheirOwnOrderAndSeqFollowsTheFile) {
    TempDir folder;
    Analytics analytics;
    ASSERT_TRUE(analytics.Initialize(folder.Path()));
    constexpr int Threads = 4, PerThread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i) analytics.LogEvent("T" + std::to_string(t), "i", i);
        });
    for (auto& th : threads) th.join();
    analytics.Shutdown();

    const auto lines = readLines(folder.Path() / Analytics::FileName);
    ASSERT_EQ(lines.size(), size_t(Threads * PerThread));
    std::map<std::string, int> next;
    for (size_t n = 0; n < lines.size(); ++n) {
        ASSERT_EQ(lines[n]["seq"], n + 1) << "line " << n;
        const std::string name = lines[n]["name"];
        EXPECT_EQ(lines[n]["value"], next[name]++) << name;
    }
    EXPECT_EQ(next.size(), size_t(Threads));
}

TEST(Analytics, DestructionFlushesAndALaterSessionAppends) {
    TempDir folder;
    {
        Analytics analytics;
        analytics.Initialize(folder.Path());
        analytics.LogEvent("Boot", "first", 1);
        analytics.LogEvent("Boot", "second", 2);
    }
    {
        Analytics analytics;
        analytics.Initialize(folder.Path());
        EXPECT_FALSE(analytics.Initialize(folder.Path())) << "already running";
        analytics.LogEvent("Boot", "again", 3);
        analytics.Shutdown();
        analytics.Shutdown();
        analytics.LogEvent("AfterShutdown", "dropped", 4);
        EXPECT_EQ(analytics.EventCount(), 1u);
    }
    const auto lines = readLines(folder.Path() / Analytics::FileName);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]["param"], "second");
    EXPECT_EQ(lines[2]["param"], "again");
    EXPECT_EQ(lines[2]["seq"], 1) << "seq counts this session's events";
}

// A writer held up on a disk that hangs (the hook stands in for a stuck write): LogEvent still
// returns at once, and Shutdown gives up on the writer after its wait, with one line, instead of
// hanging the game's exit. Released, the writer still finishes its work.
TEST(Analytics, NeitherLogEventNorShutdownWaitsForAHangingDisk) {
    TempDir folder;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    Analytics::SetWriteHookForTests([released] { released.wait(); });
    auto analytics = std::make_unique<Analytics>();
    analytics->Initialize(folder.Path());
    Analytics::SetWriteHookForTests(nullptr);
    auto logging = std::async(std::launch::async, [&] {
        for (int i = 0; i < 200; ++i) analytics->LogEvent("Stalled", "i", i);
    });
    const bool returned = logging.wait_for(10s) == std::future_status::ready;
    EXPECT_TRUE(returned) << "LogEvent waited for the writer";
    ::testing::internal::CaptureStderr();
    auto stopping = std::async(std::launch::async, [&] { analytics->Shutdown(100ms); });
    const bool stopped = stopping.wait_for(20s) == std::future_status::ready;
    release.set_value();
    stopping.wait();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(stopped) << "Shutdown waited for the hanging writer";
    EXPECT_NE(err.find("did not finish"), std::string::npos) << err;
    analytics.reset();  // the writer left behind outlives the object safely
    const fs::path file = folder.Path() / Analytics::FileName;
    for (int i = 0; i < 500 && readLines(file).size() < 200; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(readLines(file).size(), 200u);
}

// What sits at the file's name may not be a file: a FIFO nobody reads once held the writer in
// open() for ever, and the game's exit with it. Refused, like a device or a folder.
TEST(Analytics, OnlyARegularFileIsWritten) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"FifoWithoutReader", [](const fs::path& p_) { ASSERT_EQ(::mkfifo(p_.c_str(), 0600), 0); }},
        {"LinkToDevice", [](const fs::path& p_) { fs::create_symlink("/dev/null", p_); }},
        {"Folder", [](const fs::path& p_) { fs::create_directory(p_); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const fs::path file = folder.Path() / Analytics::FileName;
        c.make(file);
        ::testing::internal::CaptureStderr();
        auto done = std::async(std::launch::async, [&] {
            Analytics analytics;
            analytics.Initialize(folder.Path());
            analytics.LogEvent("Nowhere", "i", 1);
            analytics.Shutdown();
        });
        const bool finished = done.wait_for(20s) == std::future_status::ready;
        if (!finished) {
            // Let the stuck writer go, so the test can end and say what went wrong.
            const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
            done.wait();
            if (fd >= 0) ::close(fd);
        }
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(finished) << "the writer blocked on a file that is not one";
        EXPECT_NE(err.find("cannot open"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// Years of play stay within two files of the cap: the file moves aside to analytics.jsonl.1 when
// the next line would pass it, and the latest events are all there, in order.
TEST(Analytics, TheFileIsRotatedAtItsCapKeepingOneOldFile) {
    TempDir folder;
    constexpr std::uintmax_t cap = 2000;
    for (int session = 0; session < 2; ++session) {
        Analytics analytics;
        analytics.Initialize(folder.Path(), cap);
        for (int i = 0; i < 150; ++i) analytics.LogEvent("Round", "i", session * 1000 + i);
        analytics.Shutdown();
    }
    const fs::path file = folder.Path() / Analytics::FileName;
    const fs::path old = folder.Path() / Analytics::OldFileName;
    EXPECT_LE(fs::file_size(file), cap);
    EXPECT_LE(fs::file_size(old), cap);
    auto lines = readLines(old);
    const auto current = readLines(file);
    lines.insert(lines.end(), current.begin(), current.end());
    ASSERT_FALSE(lines.empty());
    EXPECT_GE(lines.size(), std::size_t(cap / 60));
    EXPECT_EQ(lines.back()["value"], 1149);
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i]["value"].get<int>(), lines[i - 1]["value"].get<int>() + 1)
            << "a gap at line " << i;
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder.Path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 2u);
}

TEST(Analytics, UnwritableFolderLogsOnceAndDropsEvents) {
    TempDir folder;
    // The tests run as root; a regular file in the way stops the folder being created for anyone.
    std::ofstream(folder.Path() / "file") << "in the way";
    ::testing::internal::CaptureStderr();
    {
        Analytics analytics;
        analytics.Initialize(folder.Path() / "file" / "sub");
        for (int i = 0; i < 50; ++i) analytics.LogEvent("Lost", "i", i);
        analytics.Shutdown();
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("analytics"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(folder.Path() / "file" / "sub"));
}

}  // namespace
}  // namespace mirabelto::sdk::analytics
