// A player's phone can kill the game at any instruction. A child process saves ever-increasing
// scores as fast as it can and is killed with SIGKILL at random moments; after every kill the file
// must parse and hold a score the child had really written.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "platform/prefs/FilePreferenceStore.h"
#include "support/TempDir.h"

namespace mirabelto {
namespace {
namespace fs = std::filesystem;

constexpr const char* ScoreKey = "HighScore";

std::string slurp(const fs::path& path_) {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs in the child: continues from whatever the file holds. Each score is reported through the
// pipe before its save starts, so the parent knows an upper bound, and every report before the last
// one marks a save that has finished.
[[noreturn]] void saveForever(const fs::path& folder_, int reportFd_) {
    FilePreferenceStore store(folder_);
    std::int32_t score = store.GetInt(ScoreKey, 0);
    for (;;) {
        ++score;
        if (::write(reportFd_, &score, sizeof score) != sizeof score) ::_exit(3);
        store.SetInt(ScoreKey, score).SetString("Name", "round " + std::to_string(score));
        if (!store.Save()) ::_exit(4);
    }
}

// Reads whole reports until the child's end closes or `timeout_` passes with nothing to read.
int readReports(int fd_, std::vector<std::int32_t>& into_, std::chrono::milliseconds timeout_,
                size_t stopAfter_) {
    std::int32_t v = 0;
    size_t have = 0;
    while (into_.size() < stopAfter_) {
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, int(timeout_.count()));
        if (r == 0) return -1;  // timed out
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        const ssize_t n = ::read(fd_, reinterpret_cast<char*>(&v) + have, sizeof v - have);
        if (n == 0) return 0;  // child gone and pipe drained
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        have += size_t(n);
        if (have == sizeof v) {
            into_.push_back(v);
            have = 0;
        }
    }
    return 1;
}

TEST(FilePreferenceStore, EveryKillLeavesAScoreTheChildWrote) {
    test::TempDir folder;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 4000);

    std::int32_t previous = 0;  // what the file held after the last round (nothing yet: 0)
    int rounds = 0, roundsWithProgress = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (; rounds < 50 && std::chrono::steady_clock::now() < deadline; ++rounds) {
        SCOPED_TRACE("round " + std::to_string(rounds));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            saveForever(folder.Path(), fds[1]);
        }
        ::close(fds[1]);

        std::vector<std::int32_t> reports;
        // One round in five is killed at once, while the child may still be reading the file;
        // the others once it is saving.
        const bool early = rounds % 5 == 4;
        const int waited = early ? 1 : readReports(fds[0], reports, std::chrono::seconds(10), 1);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng) / (early ? 8 : 1)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const int drained = readReports(fds[0], reports, std::chrono::seconds(10), SIZE_MAX);
        ::close(fds[0]);
        ASSERT_EQ(waited, 1) << "the child never started saving";
        ASSERT_EQ(drained, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child stopped by itself, status " << status;

        FilePreferenceStore after(folder.Path());
        ASSERT_FALSE(after.Loaded().damaged) << after.Loaded().problem;
        const std::int32_t score = after.GetInt(ScoreKey, 0);
        // Reports continue from the file's score, so they are consecutive from previous + 1.
        const std::int32_t lastReported = reports.empty() ? previous : reports.back();
        const std::int32_t lastFinished = reports.size() >= 2 ? reports[reports.size() - 2] : previous;
        EXPECT_LE(score, lastReported);
        EXPECT_GE(score, lastFinished);
        EXPECT_GE(score, previous);
        if (score > 0) {
            EXPECT_EQ(after.GetString("Name"), "round " + std::to_string(score));
        }
        if (score > previous) ++roundsWithProgress;
        previous = score;
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GE(rounds, 10) << "too few rounds ran before the time limit to mean much";
    EXPECT_GT(roundsWithProgress, 0);
    for (const auto& e : fs::directory_iterator(folder.Path()))
        EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
}

// Kills land anywhere in the repair of a damaged file, fsyncs included: after every one there must be
// a prefs.json holding every entry that could be read, and the damaged bytes must still exist.
TEST(FilePreferenceStore, EveryKillDuringARepairLeavesTheReadableEntries) {
    PreferenceStore::Entries kept{{"A_Score", 11}, {"B_Name", "Mira"}, {"C_Best", 900},
                                  {"D_Level", 3},  {"E_Volume", 0.5f}, {"F_Last", "end"}};
    std::string damaged = FilePreferenceStore::Serialize(kept);
    damaged.replace(damaged.find("\"type\"", damaged.find("\"C_Best\"")), 6, "\"ty\xffpe\"");
    kept.erase("C_Best");

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 2500);
    int rounds = 0, killedMidway = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (; rounds < 300 && std::chrono::steady_clock::now() < deadline; ++rounds) {
        SCOPED_TRACE("round " + std::to_string(rounds));
        test::TempDir folder;
        const fs::path file = folder / FilePreferenceStore::FileName;
        std::ofstream(file, std::ios::binary) << damaged;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(STDERR_FILENO);  // the repair's log line is not this test's output
            { FilePreferenceStore repairing(folder.Path()); }
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (WIFSIGNALED(status)) ++killedMidway;

        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << "no prefs.json after the kill";
        bool bytesKept = false;
        for (const auto& e : fs::directory_iterator(folder.Path()))
            if (e.path().filename().string().find(".tmp") == std::string::npos)
                bytesKept = bytesKept || slurp(e.path()) == damaged;
        EXPECT_TRUE(bytesKept) << "the damaged bytes are gone";
        ::testing::internal::CaptureStderr();
        FilePreferenceStore after(folder.Path());
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(after.AllEntries(), kept);
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GE(rounds, 50) << "too few rounds ran before the time limit to mean much";
    EXPECT_GT(killedMidway, 0) << "no kill landed before the repair ended";
}

}  // namespace
}  // namespace mirabelto
