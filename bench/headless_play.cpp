// How many times faster than real time a whole headless play runs: the program itself, launch to
// exit, on `--headless --autoplay right --until-scene Result+0.5` (Home, pre-game, a round, the pile
// and half a second of the result board). With --game, another build is run in turn with this
// one, so that a busy machine weighs on both alike.
//
//   bench_headless_play [--runs N] [--game BINARY]
//
// Prints the median wall time of N runs, the game time the play covered (the trace's last `t`) and
// their ratio.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v_) {
    if (v_.empty()) return 0;
    std::sort(v_.begin(), v_.end());
    return v_[v_.size() / 2];
}

// The game time of the trace's last line, or 0 when there is none.
double lastTime(const std::filesystem::path& trace_) {
    std::ifstream in(trace_);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    const std::size_t at = last.find("\"t\":");
    return at == std::string::npos ? 0 : std::atof(last.c_str() + at + 4);
}

// Seconds from launch to exit; negative when the run failed.
double play(const std::string& binary_, const std::filesystem::path& dir_, double* gameTime_) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    const std::string trace = (dir_ / "trace.jsonl").string(), data = (dir_ / "data").string();
    std::vector<std::string> args = {binary_,      "--headless", "--autoplay", "right",   "--until-scene",
                                     "Result+0.5", "--data-dir", data,         "--trace", trace};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto t0 = Clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    *gameTime_ = lastTime(trace);
    return s;
}

}  // namespace

int main(int argc_, char** argv_) {
    int runs = 9;
    std::vector<std::string> binaries = {MIRABELTO_BINARY};
    for (int i = 1; i < argc_; ++i) {
        const std::string a = argv_[i];
        if (a == "--runs" && i + 1 < argc_) {
            runs = std::max(1, std::atoi(argv_[++i]));
        } else if (a == "--game" && i + 1 < argc_) {
            binaries.push_back(argv_[++i]);
        } else {
            std::fprintf(stderr, "usage: bench_headless_play [--runs N] [--game BINARY]\n");
            return 2;
        }
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("mirabelto-play-" + std::to_string(::getpid()));
    std::vector<std::vector<double>> walls(binaries.size());
    std::vector<double> gameTimes(binaries.size(), 0);
    for (int r = 0; r < runs; ++r)
        for (std::size_t b = 0; b < binaries.size(); ++b) {
            const double s = play(binaries[b], dir, &gameTimes[b]);
            if (s < 0) {
                std::fprintf(stderr, "bench_headless_play: %s failed\n", binaries[b].c_str());
                return 1;
            }
            walls[b].push_back(s);
        }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::printf("headless play, median of %d runs   wall (s)  game (s)  x real time\n", runs);
    for (std::size_t b = 0; b < binaries.size(); ++b) {
        const double w = median(walls[b]);
        std::printf("%-34s %8.3f %9.2f %10.0fx\n", b == 0 ? "this build" : binaries[b].c_str(), w,
                    gameTimes[b], w > 0 ? gameTimes[b] / w : 0);
    }
    return 0;
}
