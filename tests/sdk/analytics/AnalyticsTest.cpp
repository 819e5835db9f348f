#include "sdk/analytics/Analytics.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <map>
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

TEST(Analytics, LogEventDoesNotWaitForTheDisk) {
    TempDir folder;
    // A FIFO with no reader: the writer's open blocks until the test reads, like a disk that hangs.
    const fs::path fifo = folder.Path() / Analytics::FileName;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Analytics analytics;
    analytics.Initialize(folder.Path());
    auto logging = std::async(std::launch::async, [&] {
        for (int i = 0; i < 200; ++i) analytics.LogEvent("Stalled", "i", i);
    });
    const bool returned = logging.wait_for(10s) == std::future_status::ready;

    auto reader = std::async(std::launch::async, [&] { return readLines(fifo); });
    analytics.Shutdown();
    const auto lines = reader.get();
    EXPECT_TRUE(returned) << "LogEvent waited for the writer";
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_EQ(lines.back()["value"], 199);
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
