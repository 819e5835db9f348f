// Runs the real program headless and reads what it leaves behind: trace, dump, screenshot, exit
// codes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/ProgramRun.h"
#include "engine/core/ReferenceSize.h"
#include "mirabelto/BuildConfig.h"
#include "support/RoundTrace.h"
#include "support/TempDir.h"

using mirabelto::test::lines;
using mirabelto::test::Outcome;
using mirabelto::test::run;
using mirabelto::test::slurp;

TEST(Program, BootsToHomeWithInputOffDuringTheMove) {
    mirabelto::test::TempDir dir;
    Outcome r = run("--headless --seconds 2 --trace -", dir);
    ASSERT_EQ(r.code, 0) << slurp(dir.str() + "/stderr.txt");
    std::vector<std::string> seen;
    for (const auto& l : lines(r.out)) {
        const std::string ev = l["ev"];
        if (ev.rfind("scene.", 0) == 0 && ev != "scene.ready" && ev != "scene.leave")
            seen.push_back(ev + ":" + l["name"].get<std::string>());
        if (ev == "input") seen.push_back(std::string("input:") + (l["enabled"].get<bool>() ? "on" : "off"));
    }
    const std::vector<std::string> expected = {
        "scene.active:Boot",   "scene.loaded:Boot", "scene.loaded:Common", "scene.active:Common",
        "scene.start:Common",  "input:off",         "scene.loaded:Home",   "scene.active:Home",
        "scene.unloaded:Boot", "input:on",          "scene.start:Home"};
    EXPECT_EQ(seen, expected);
}

TEST(Program, DumpShowsTheLoadedScenesAndThePersistentServices) {
    mirabelto::test::TempDir dir;
    Outcome r = run("--headless --seconds 2 --dump " + dir.str() + "/dump.json", dir);
    ASSERT_EQ(r.code, 0) << slurp(dir.str() + "/stderr.txt");
    auto doc = nlohmann::json::parse(slurp(dir.str() + "/dump.json"));
    std::vector<std::string> scenes;
    for (auto& s : doc["scenes"]) scenes.push_back(s["name"]);
    EXPECT_EQ(scenes, (std::vector<std::string>{"Common", "Home"}));
    ASSERT_FALSE(doc["persistent"].empty());
    const auto& statics = doc["persistent"][0];
    EXPECT_EQ(statics["name"], "Statics");
    const std::vector<std::string> services = {"AppResourceManager", "AppSaveManager", "AppScreen",
                                               "AppSceneManager",    "AppFadeManager", "AppFirebaseManager"};
    EXPECT_EQ(statics["components"].get<std::vector<std::string>>(), services);
    std::vector<std::string> children;
    for (auto& c : statics["children"]) children.push_back(c["name"]);
    EXPECT_EQ(children, (std::vector<std::string>{"Sound", "Common", "Home"}));
}

// Every object's placement is in the dump, in the keys of content files, as it stands on the
// screen the run had: on a tall screen the layer canvases match the width and grow taller.
TEST(Program, DumpWritesPlacementsAndRects) {
    mirabelto::test::TempDir dir;
    Outcome r = run("--headless --seconds 2 --size 1080x2340 --dump " + dir.str() + "/dump.json", dir);
    ASSERT_EQ(r.code, 0) << slurp(dir.str() + "/stderr.txt");
    auto doc = nlohmann::json::parse(slurp(dir.str() + "/dump.json"));
    const nlohmann::json* canvas = nullptr;
    for (auto& s : doc["scenes"])
        if (s["name"] == "Home")
            for (auto& o : s["objects"])
                if (o["name"] == "MainCanvas") canvas = &o;
    ASSERT_NE(canvas, nullptr);
    const auto& rect = (*canvas)["rect"];
    EXPECT_EQ(rect["anchorMin"], nlohmann::json::array({0, 0}));
    EXPECT_EQ(rect["anchorMax"], nlohmann::json::array({1, 1}));
    EXPECT_EQ(rect["pivot"], nlohmann::json::array({0.5, 0.5}));
    EXPECT_EQ(rect["rectSize"][0], 640);
    EXPECT_NEAR(rect["rectSize"][1].get<double>(), 2340 / (1080.0 / 640), 1e-3);
    EXPECT_EQ((*canvas)["transform"]["scale"], nlohmann::json::array({1, 1, 1}));
    EXPECT_EQ((*canvas)["transform"]["rot"], 0);
    // Objects outside any canvas have a placement and no rect.
    const auto& statics = doc["persistent"][0];
    EXPECT_TRUE(statics.contains("transform"));
    EXPECT_FALSE(statics.contains("rect"));
}

// The autoplayer plays from Home on: round after round, each checked as a player would see it.
TEST(Program, AutoplayPlaysRoundsThatAreCheckedFromTheTrace) {
    mirabelto::test::TempDir dir;
    Outcome r = run("--headless --seed 4 --autoplay mixed --seconds 120 --trace -", dir);
    ASSERT_EQ(r.code, 0) << slurp(dir.str() + "/stderr.txt");
    const auto trace = lines(r.out);
    const auto rounds = mirabelto::test::CheckRounds(trace);
    if (rounds.empty()) {
        bool startButton = false;
        for (const auto& l : trace) startButton |= l["ev"] == "autoplay" && l["press"] == "BtnStart";
        ASSERT_FALSE(startButton) << "the start button was pressed but no round began";
        GTEST_SKIP() << "Home has no start button yet: the autoplayer cannot reach a round from Home";
    }
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        SCOPED_TRACE("round " + std::to_string(i + 1));
        std::string problems;
        for (const auto& p : rounds[i].problems) problems += p + "\n";
        EXPECT_TRUE(problems.empty()) << problems;
        if (rounds[i].ended) {  // the run may stop in mid-round
            EXPECT_GT(rounds[i].rights, 0);
        }
    }
    EXPECT_TRUE(rounds[0].ended);
    EXPECT_TRUE(rounds[0].movedOn);
}

namespace {
// One play read from a whole-play trace: from the round's start to the next round's start.
struct PlayTrace {
    int playCount = -1;  // InGame_PlayCount as the play began
    std::vector<long> fallFrames;
    std::vector<std::string> interstitial;     // the interstitial's ad ops, in order
    std::map<std::string, std::string> board;  // the result board's texts
    int high = -1, total = -1;                 // the saved scores as the result board started
    bool reachedResult = false;
};

std::vector<PlayTrace> readPlays(const std::vector<nlohmann::json>& trace_) {
    std::vector<PlayTrace> plays;
    int playCount = -1, high = -1, total = -1;
    bool dropping = false;
    for (const auto& l : trace_) {
        const std::string ev = l["ev"];
        if (ev == "pref" && l["key"] == "InGame_PlayCount") playCount = l["value"];
        if (ev == "pref" && l["key"] == "Score_HighScore") high = l["value"];
        if (ev == "pref" && l["key"] == "Score_TotalScore") total = l["value"];
        if (ev == "scene.start" && l["name"] == "InGame") {
            plays.emplace_back();
            plays.back().playCount = playCount;
        }
        if (plays.empty()) continue;
        PlayTrace& p = plays.back();
        if (ev == "scene.loaded") dropping = l["name"] == "InGameEnd";
        if (dropping && ev == "sound" && l["name"] == "SE_Fall01") p.fallFrames.push_back(l["frame"]);
        if (ev == "ad" && l["unit"].get<std::string>().find("interstitial") != std::string::npos)
            p.interstitial.push_back(l["op"]);
        if (ev == "text" && l["object"].get<std::string>().rfind("Result", 0) == 0)
            p.board[l["object"]] = l["text"];
        if (ev == "scene.start" && l["name"] == "Result") {
            p.reachedResult = true;
            p.high = high;
            p.total = total;
        }
    }
    return plays;
}

// Every press of a way-on button comes at least a second after the screen (or the interstitial)
// it leaves was first there to see. The presses are returned in order.
std::vector<std::string> wayOnPresses(const std::vector<nlohmann::json>& trace_, std::string* problems_) {
    std::vector<std::string> presses;
    double shownAt = 0;
    for (const auto& l : trace_) {
        const std::string ev = l["ev"];
        if (ev == "scene.start" || (ev == "ad" && l["op"] == "show" &&
                                    l["unit"].get<std::string>().find("interstitial") != std::string::npos))
            shownAt = l["t"];
        if (ev != "autoplay" || l["press"] == "BtnOji" || l["press"] == "BtnOba") continue;
        presses.push_back(l["press"]);
        if (l["t"].get<double>() - shownAt < 1.0 - 1e-3)
            *problems_ += l["press"].get<std::string>() + " pressed " +
                          std::to_string(l["t"].get<double>() - shownAt) + " s after it could be seen\n";
    }
    return presses;
}

std::vector<std::string> scenesStarted(const std::vector<nlohmann::json>& trace_) {
    std::vector<std::string> names;
    for (const auto& l : trace_)
        if (l["ev"] == "scene.start") names.push_back(l["name"]);
    return names;
}
}  // namespace

// Two whole plays under the autoplayer, from a first start on Home: each round as a player sees it,
// one drop and "SE_Fall01" per right call on every second frame, the scores saved and shown on the
// result board, the interstitial shown for a moment and closed, and a retry that goes straight to a
// new round and counts it. Seed 1 makes the second play better than the first, so the best score
// has to move.
TEST(Program, AutoplayPlaysTwoWholePlaysFromHome) {
    mirabelto::test::TempDir dir;
    Outcome r = run("--headless --seed 1 --autoplay mixed --seconds 100 --trace -", dir);
    ASSERT_EQ(r.code, 0) << slurp(dir.str() + "/stderr.txt");
    const auto trace = lines(r.out);

    const std::vector<std::string> scenes = scenesStarted(trace);
    const std::vector<std::string> twoPlays = {"Common", "Home",   "InGamePrev", "InGame", "InGameEnd",
                                               "Result", "InGame", "InGameEnd",  "Result"};
    ASSERT_GE(scenes.size(), twoPlays.size());
    EXPECT_EQ(std::vector<std::string>(scenes.begin(), scenes.begin() + twoPlays.size()), twoPlays)
        << "a retry goes straight to the round, without the pre-game screen";

    std::string lookProblems;
    const std::vector<std::string> presses = wayOnPresses(trace, &lookProblems);
    const std::vector<std::string> expectedPresses = {"BtnStart", "BtnStart", "BtnNext",    "BtnAdClose",
                                                      "BtnRetry", "BtnNext",  "BtnAdClose", "BtnRetry"};
    ASSERT_GE(presses.size(), expectedPresses.size());
    EXPECT_EQ(std::vector<std::string>(presses.begin(), presses.begin() + expectedPresses.size()),
              expectedPresses);
    EXPECT_EQ(lookProblems, "");

    const auto rounds = mirabelto::test::CheckRounds(trace);
    const auto plays = readPlays(trace);
    ASSERT_GE(rounds.size(), 2u);
    ASSERT_EQ(plays.size(), rounds.size());
    int best = 0, sum = 0;
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("play " + std::to_string(i + 1));
        const auto& round = rounds[i];
        const auto& play = plays[i];
        std::string problems;
        for (const auto& p : round.problems) problems += p + "\n";
        EXPECT_EQ(problems, "");
        ASSERT_TRUE(round.ended && round.movedOn && play.reachedResult);
        EXPECT_GT(round.rights, 0);
        EXPECT_GT(round.wrongs, 0);
        EXPECT_EQ(play.playCount, int(i) + 1);

        ASSERT_EQ(play.fallFrames.size(), std::size_t(round.rights));
        for (std::size_t f = 1; f < play.fallFrames.size(); ++f)
            ASSERT_EQ(play.fallFrames[f] - play.fallFrames[f - 1], 2) << "drop " << f;

        best = std::max(best, round.rights);
        sum += round.rights;
        EXPECT_EQ(play.high, best);
        EXPECT_EQ(play.total, sum);
        const std::map<std::string, std::string> board = {{"ResultScore", std::to_string(round.rights)},
                                                          {"ResultHigh", std::to_string(best)},
                                                          {"ResultTotal", std::to_string(sum)}};
        EXPECT_EQ(play.board, board);
        EXPECT_EQ(play.interstitial,
                  (std::vector<std::string>{"setup", "load", "loaded", "show", "close", "release"}));
    }
    EXPECT_GT(rounds[1].rights, rounds[0].rights) << "seed 1 no longer moves the best score: pick another";
}

// Without an ad to show, the end of round goes straight on to the result board; --until-scene ends
// the run half a second after the board stands.
TEST(Program, WithoutAnInterstitialTheEndOfRoundGoesStraightToTheResult) {
    mirabelto::test::TempDir dir;
    Outcome r =
        run("--headless --seed 1 --autoplay right --ads nofill --until-scene Result+0.5 --seconds 200 "
            "--trace -",
            dir);
    ASSERT_EQ(r.code, 0) << slurp(dir.str() + "/stderr.txt");
    const auto trace = lines(r.out);
    EXPECT_EQ(scenesStarted(trace),
              (std::vector<std::string>{"Common", "Home", "InGamePrev", "InGame", "InGameEnd", "Result"}));
    std::string lookProblems;
    EXPECT_EQ(wayOnPresses(trace, &lookProblems),
              (std::vector<std::string>{"BtnStart", "BtnStart", "BtnNext"}));
    EXPECT_EQ(lookProblems, "");
    const auto plays = readPlays(trace);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].interstitial, (std::vector<std::string>{"setup", "load", "failed", "release"}));
    EXPECT_TRUE(plays[0].reachedResult);
    ASSERT_FALSE(trace.empty());
    double resultAt = -1;
    for (const auto& l : trace)
        if (l["ev"] == "scene.start" && l["name"] == "Result") resultAt = l["t"];
    EXPECT_EQ(trace.back()["ev"], "run.end");
    EXPECT_NEAR(trace.back()["t"].get<double>() - resultAt, 0.5, 1e-3);
}

TEST(Program, HeadlessScreenshotIsAPortraitPng) {
    mirabelto::test::TempDir dir;
    const std::string shot = dir.str() + "/home.png";
    Outcome r = run("--headless --seconds 2 --screenshot " + shot, dir);
    ASSERT_EQ(r.code, 0) << slurp(dir.str() + "/stderr.txt");
    const std::string png = slurp(shot);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto be32 = [&](std::size_t at_) {
        return (unsigned(png[at_]) & 0xff) << 24 | (unsigned(png[at_ + 1]) & 0xff) << 16 |
               (unsigned(png[at_ + 2]) & 0xff) << 8 | (unsigned(png[at_ + 3]) & 0xff);
    };
    EXPECT_EQ(be32(16), std::uint32_t(mirabelto::REFERENCE_SIZE.w));
    EXPECT_EQ(be32(20), std::uint32_t(mirabelto::REFERENCE_SIZE.h));
}

TEST(Program, BadCommandLinesAndBadReplaysExitWithTwo) {
    mirabelto::test::TempDir dir;
    EXPECT_EQ(run("--bogus", dir).code, 2);
    EXPECT_EQ(run("--headless --frames nope", dir).code, 2);
    dir.Write("bad.jsonl", "{\"t\":1,\"press\":\"BtnStart\"}\n{oops\n");
    EXPECT_EQ(run("--headless --frames 5 --replay " + dir.str() + "/bad.jsonl", dir).code, 2);
    EXPECT_NE(slurp(dir.str() + "/stderr.txt").find("line 2"), std::string::npos);
}

TEST(Program, AUsageErrorIsOneLineAndAPointerToHelp) {
    mirabelto::test::TempDir dir;
    for (const char* args : {"--bogus", "--headless --dt 1e-300", "--seed=x", "--ads maybe"}) {
        EXPECT_EQ(run(args, dir).code, 2) << args;
        const std::string err = slurp(dir.str() + "/stderr.txt");
        const std::size_t firstEnd = err.find('\n');
        ASSERT_NE(firstEnd, std::string::npos) << args;
        EXPECT_EQ(err.rfind("mirabelto: ", 0), 0u) << err;
        EXPECT_EQ(err.substr(firstEnd + 1), "Try 'mirabelto --help'\n") << args;
    }
}

TEST(Program, FrameTimesOutsideAMillisecondToASecondAreRefused) {
    mirabelto::test::TempDir dir;
    // 1e-40 used to be taken and the run never ended; 1e-300 is a float zero.
    for (const char* dt : {"1e-40", "1e-300", "0.0005", "1.5", "0"})
        EXPECT_EQ(run(std::string("--headless --seconds 1 --dt ") + dt, dir).code, 2) << dt;
    Outcome r = run("--headless --seconds 3 --dt 1 --trace -", dir);
    ASSERT_EQ(r.code, 0) << slurp(dir.str() + "/stderr.txt");
    const auto trace = lines(r.out);
    ASSERT_FALSE(trace.empty());
    // A second a step, not clamped to less: three steps make three seconds.
    EXPECT_EQ(trace.back()["frame"], 3);
    EXPECT_NEAR(trace.back()["t"].get<double>(), 3.0, 1e-6);
}

TEST(Program, OptionsTakeTheirValueAfterAnEqualsSign) {
    mirabelto::test::TempDir dir;
    Outcome r = run("--headless --frames=7 --seed=5 --trace=- --ads=nofill", dir);
    ASSERT_EQ(r.code, 0) << slurp(dir.str() + "/stderr.txt");
    const auto trace = lines(r.out);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back()["ev"], "run.end");
    EXPECT_EQ(trace.back()["frame"], 7);
}

TEST(Program, AContentFolderWithoutScenesIsRefusedSayingWhatIsMissing) {
    mirabelto::test::TempDir dir;
    dir.Write("empty/readme.txt", "not content");
    dir.Write("noboot/Scenes/Home.json", "{}");
    const struct {
        std::string folder;
        std::string says;
    } cases[] = {{dir.str() + "/empty", "Scenes"},
                 {dir.str() + "/noboot", "Scenes/Boot.json"},
                 {dir.str() + "/absent", "not a folder"}};
    for (const auto& c : cases) {
        EXPECT_EQ(run("--headless --frames 2 --content " + c.folder, dir).code, 2) << c.folder;
        const std::string err = slurp(dir.str() + "/stderr.txt");
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_NE(err.find(c.folder), std::string::npos) << err;
    }
}

TEST(Program, AReplayedEscapeOnHomeQuitsBeforeTheTimeLimit) {
    mirabelto::test::TempDir dir;
    Outcome r = run(std::string("--headless --seconds 10 --trace - --replay ") + MIRABELTO_TEST_FIXTURES +
                        "/../e2e/replays/quit_from_home.jsonl",
                    dir);
    ASSERT_EQ(r.code, 0) << slurp(dir.str() + "/stderr.txt");
    const auto trace = lines(r.out);
    ASSERT_FALSE(trace.empty());
    const auto& last = trace.back();
    EXPECT_EQ(last["ev"], "run.end");
    EXPECT_EQ(last["reason"], "quit");
    EXPECT_NEAR(last["t"].get<double>(), 1.5, 0.05);  // Escape asked at t = 1 s, Return said yes at 1.5 s
}

TEST(Program, HelpAndVersionGoToStandardOutput) {
    mirabelto::test::TempDir dir;
    for (const char* asked : {"--help", "-h", "--hel"}) {
        Outcome help = run(asked, dir);
        EXPECT_EQ(help.code, 0) << asked;
        EXPECT_NE(help.out.find("--headless"), std::string::npos) << asked;
        // After the options: what the program reads from its environment, what its exit codes mean
        // and where a bug goes, in that order, the bug address last.
        const std::size_t env = help.out.find("\nEnvironment:\n"), status = help.out.find("\nExit status:\n"),
                          bugs = help.out.find("\nReport bugs at https://");
        EXPECT_NE(env, std::string::npos) << help.out;
        EXPECT_NE(help.out.find("XDG_DATA_HOME", env), std::string::npos);
        EXPECT_LT(env, status);
        EXPECT_NE(help.out.find("\n  2   ", status), std::string::npos) << help.out;
        EXPECT_LT(status, bugs);
        EXPECT_EQ(help.out.find('\n', bugs + 1), help.out.size() - 1) << "the bug address is the last line";
    }
    for (const char* asked : {"--version", "-V"}) {
        Outcome version = run(asked, dir);
        EXPECT_EQ(version.code, 0);
        EXPECT_EQ(version.out, std::string("mirabelto ") + mirabelto::build::Version + "\n");
    }
    // "--" ends the options and leaves the game to run; a word after it is an operand, refused.
    EXPECT_EQ(run("--headless --frames 2 --", dir).code, 0);
    EXPECT_EQ(run("--headless --frames 2 -- --help", dir).code, 2);
    EXPECT_NE(slurp(dir.str() + "/stderr.txt").find("unexpected argument '--help'"), std::string::npos);
}

TEST(Program, ACorruptSaveFileIsSetAsideAndTheGameStillRuns) {
    mirabelto::test::TempDir dir;
    dir.Write("data/prefs.json", "{\"version\":1,\"entries\":{\"Score_HighScore\":");
    Outcome r = run("--headless --seconds 1", dir);
    EXPECT_EQ(r.code, 0);
    bool setAside = false;
    for (auto& e : std::filesystem::directory_iterator(dir.Path() / "data"))
        if (e.path().filename().string().rfind("prefs.json.corrupt", 0) == 0) setAside = true;
    EXPECT_TRUE(setAside);
}

namespace {
// Runs a whole shell command line (for runs that need their own environment or folder).
int runShell(const std::string& cmd_) {
    const int status = std::system(cmd_.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

// Under a small memory limit the game either runs or stops with one line and exit 1; it used to
// abort (exit 134) on an exception from a thread it could not start, from a routine, or from a JSON
// value freed while unwinding, and to crash inside the Vorbis decoder. Swept across the limits at
// which start-up gives out in coarse steps, then in fine steps over the 1.5 MB just below the first
// limit that let it run, where the start's last allocations fail one by one (the first scenes, the
// music, the worker threads); the long label sweeps the whole range finely, whole plays too
// (memory_sweep.py). The lowest limits stop the loader or a library's constructor before the
// game's first line runs (127, or GLib's abort), which is not the game's doing.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MIRABELTO_CAP_ADDRESS_SPACE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MIRABELTO_CAP_ADDRESS_SPACE 0
#endif
#endif
#ifndef MIRABELTO_CAP_ADDRESS_SPACE
#define MIRABELTO_CAP_ADDRESS_SPACE 1
#endif
TEST(Program, UnderMemoryPressureStartUpFailsWithOneLineAndExitOne) {
    if (!MIRABELTO_CAP_ADDRESS_SPACE) GTEST_SKIP() << "the sanitizers need an uncapped address space";
    mirabelto::test::TempDir dir;
    int stopped = 0;
    // The exit code, or -1 when the program never reached its own code.
    const auto tryLimit = [&](int kb_) {
        SCOPED_TRACE(kb_);
        const std::string err = dir.str() + "/err" + std::to_string(kb_) + ".txt";
        const int code = runShell("ulimit -c 0; ulimit -v " + std::to_string(kb_) + "; " +
                                  MIRABELTO_TEST_BINARY + " --headless --frames 30 --data-dir " + dir.str() +
                                  "/data" + std::to_string(kb_) + " >/dev/null 2>" + err + "; exit $?");
        const std::string text = slurp(err);
        const bool loader =
            code == 127 && (text.find("error while loading shared libraries") != std::string::npos ||
                            text.find("cannot allocate TLS data structures") != std::string::npos ||
                            text.find("Fatal glibc error: cannot allocate memory") != std::string::npos);
        const bool constructor =
            code == 134 &&
            text.find("GLib (gthread-posix.c): Unexpected error from C library during 'malloc'") == 0;
        if (loader || constructor) return -1;
        EXPECT_TRUE(code == 0 || code == 1) << "exit " << code << ": " << text;
        if (code == 1) {
            ++stopped;
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
            EXPECT_EQ(text.rfind("mirabelto: ", 0), 0u) << text;
        }
        return code;
    };
    int firstRun = 0;
    for (int kb = 30000; kb <= 90000; kb += 3000)
        if (tryLimit(kb) == 0 && !firstRun) firstRun = kb;
    ASSERT_GT(firstRun, 0) << "no limit tried let the game start";
    for (int kb = firstRun - 1500; kb < firstRun; kb += 20) tryLimit(kb);
    EXPECT_GT(stopped, 0) << "no limit tried was tight enough to stop the start";
}

// Usage errors (what was asked for cannot be used as given) exit with 2, failed output with 1, each
// with a line on standard error.
TEST(Program, ExitCodesSayWhetherTheCommandLineOrTheOutputFailed) {
    mirabelto::test::TempDir dir;
    dir.Write("a-file", "not a folder");
    const std::string bin = MIRABELTO_TEST_BINARY;
    const std::string d = dir.str();
    const std::pair<std::string, int> cases[] = {
        {"--headless --seconds 1 --data-dir " + d + " --replay " + d, 2},
        {"--headless --seconds 1 --data-dir " + d + "/a-file", 2},
        {"--headless --seconds 1 --data-dir " + d + "/a-file/sub", 2},
        {"--headless --seconds 1 --data-dir " + d + "/data --trace /dev/full", 1},
        {"--headless --seconds 1 --data-dir " + d + "/data --screenshot /dev/full", 1},
        {"--headless --seconds 1 --data-dir " + d + "/data --trace " + d + "/no/such/folder/t.jsonl", 1},
        {"--headless --seconds 1 --data-dir " + d + "/data --screenshot=" + d + "/no/such/folder/x.png", 1},
        {"--headless --seconds 1 --data-dir " + d + "/data --dump " + d + "/no/such/folder/x.json", 1},
    };
    for (const auto& [args, code] : cases) {
        SCOPED_TRACE(args);
        EXPECT_EQ(runShell(bin + " " + args + " >/dev/null 2>" + d + "/err.txt"), code);
        // One line that says it all, not the program's line and a device's line about the same thing.
        const std::string err = slurp(d + "/err.txt");
        EXPECT_EQ(err.rfind("mirabelto: ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

// No HOME and no XDG_DATA_HOME: the game keeps its saves in memory and leaves the folder it was
// started from exactly as it was.
TEST(Program, WithoutADataFolderTheWorkingFolderIsNotTouched) {
    mirabelto::test::TempDir dir;
    const std::string mine = R"({"version":1,"entries":{"Score_HighScore":{"type":"int","value":5}}})";
    dir.Write("cwd/prefs.json", mine);
    const int code = runShell("cd " + dir.str() + "/cwd && env -u HOME -u XDG_DATA_HOME " +
                              MIRABELTO_TEST_BINARY + " --headless --seconds 1 >/dev/null 2>../err.txt");
    EXPECT_EQ(code, 0) << slurp(dir.str() + "/err.txt");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path() / "cwd"))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"prefs.json"});
    EXPECT_EQ(slurp(dir.str() + "/cwd/prefs.json"), mine);
    // One line says so, and nothing else complains about the missing folder.
    std::istringstream err(slurp(dir.str() + "/err.txt"));
    int mentions = 0;
    for (std::string line; std::getline(err, line);)
        mentions += line.find("data folder") != std::string::npos;
    EXPECT_EQ(mentions, 1) << slurp(dir.str() + "/err.txt");
}

// A run that changes no preference leaves the save file alone, down to its formatting: a newer
// game's file, or one edited by hand, is not rewritten by merely starting.
TEST(Program, ARunThatChangesNothingDoesNotRewriteTheSave) {
    mirabelto::test::TempDir dir;
    const std::string newer = "{ \"version\": 2,\n  \"entries\": {},\n  \"sync\": {\"at\": 17} }\n";
    dir.Write("data/prefs.json", newer);
    Outcome r = run("--headless --seconds 1", dir);
    EXPECT_EQ(r.code, 0) << slurp(dir.str() + "/stderr.txt");
    EXPECT_EQ(slurp(dir.str() + "/data/prefs.json"), newer);
}

// Files the game holds open while it runs (trace, recording, fonts, saves) must not reach the
// programs it starts, such as a browser for a link: every descriptor past the standard three is
// close-on-exec.
TEST(Program, EveryFileTheGameHoldsOpenIsCloseOnExec) {
    mirabelto::test::TempDir dir;
    const std::string trace = dir.str() + "/trace.jsonl";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::string data = dir.str() + "/data", record = dir.str() + "/rec.jsonl";
        ::freopen("/dev/null", "w", stdout);
        ::freopen("/dev/null", "w", stderr);
        // Only the game's own descriptors count, not what this test program holds.
        ::close_range(3, ~0u, 0);
        ::execl(MIRABELTO_TEST_BINARY, MIRABELTO_TEST_BINARY, "--headless", "--seconds", "100000",
                "--data-dir", data.c_str(), "--trace", trace.c_str(), "--record", record.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Wait until the game is in its frame loop: the trace shows the first scene.
    for (int i = 0; i < 500 && slurp(trace).find("\"scene.") == std::string::npos; ++i) ::usleep(10000);
    ::usleep(200000);
    std::vector<std::string> leaks;
    int seen = 0;
    const std::string proc = "/proc/" + std::to_string(pid);
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(proc + "/fd", ec)) {
        const std::string fd = e.path().filename().string();
        if (std::stoi(fd) <= 2) continue;
        std::ifstream info(proc + "/fdinfo/" + fd);
        std::string field;
        unsigned long flags = 0;
        while (info >> field)
            if (field == "flags:") info >> std::oct >> flags;
        ++seen;
        // O_CLOEXEC shows in fdinfo's octal flags as 02000000.
        if (!(flags & 02000000))
            leaks.push_back(fd + " -> " + std::filesystem::read_symlink(e.path(), ec).string());
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended before it could be looked at";
    EXPECT_GT(seen, 0);
    EXPECT_TRUE(leaks.empty()) << [&] {
        std::string all;
        for (const auto& l : leaks) all += l + "\n";
        return all;
    }();
}

// A run with nothing wrong prints nothing; an option that cannot act in its mode or build says so in
// one line and does nothing else.
TEST(Program, OptionsThatDoNothingHereSaySoOnce) {
    mirabelto::test::TempDir dir;
    const std::string record = dir.str() + "/rec.jsonl";
    dir.Write("rec.jsonl", "a recording kept from before\n");
    struct Case {
        std::string args;
        std::string option;  // named in the one line, or "" for silence
    };
    const Case cases[] = {
        {"", ""},
        {"--fullscreen", "--fullscreen"},
        {"--record " + record, "--record"},
        {"--log", mirabelto::build::DebugLog ? "" : "--log"},
    };
    for (const Case& c : cases) {
        Outcome r = run("--headless --frames 3 " + c.args, dir);
        EXPECT_EQ(r.code, 0) << c.args;
        const std::string err = slurp(dir.str() + "/stderr.txt");
        if (c.option.empty()) {
            // With --log in a build that has it, the log itself is the output.
            if (c.args != "--log") {
                EXPECT_EQ(err, "") << c.args;
            }
            continue;
        }
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.args << ":\n" << err;
        EXPECT_NE(err.find(c.option), std::string::npos) << err;
        EXPECT_TRUE(err.find("--headless") != std::string::npos || err.find("build") != std::string::npos)
            << "the line should say why: " << err;
    }
    // A headless run has no player to record, and says it writes nothing: the file is left alone.
    EXPECT_EQ(slurp(record), "a recording kept from before\n");
}

// The settings opened with the gear and the music slider dragged: every value on the way is stored
// and the title music follows it; the last one is in the saved file, Escape closes the dialog
// first, asks whether to quit the second time, and Return says yes.
TEST(Program, AReplayedMusicSliderDragStoresTheVolumeAndTheMusicFollows) {
    mirabelto::test::TempDir dir;
    Outcome r = run(std::string("--headless --seconds 8 --trace - --replay ") + MIRABELTO_TEST_FIXTURES +
                        "/../e2e/replays/settings_music_volume.jsonl",
                    dir);
    ASSERT_EQ(r.code, 0) << slurp(dir.str() + "/stderr.txt");
    std::vector<double> stored, music;
    double quitAt = -1;
    for (const auto& l : lines(r.out)) {
        if (l["ev"] == "pref" && l["key"] == "Sound_Volume_BGM") stored.push_back(l["value"]);
        if (l["ev"] == "sound.volume" && l["name"] == "BGM_Title01") music.push_back(l["volume"]);
        if (l["ev"] == "run.end" && l["reason"] == "quit") quitAt = l["t"];
    }
    ASSERT_GE(stored.size(), 5u) << "the music volume was not stored as the slider moved";
    for (std::size_t i = 1; i < stored.size(); ++i) EXPECT_GT(stored[i], stored[i - 1]);
    EXPECT_NEAR(stored.back(), 0.75, 0.03);  // half the track's width to the right of the middle
    ASSERT_EQ(music.size(), stored.size());
    EXPECT_NEAR(music.back(), stored.back(), 1e-4);
    EXPECT_NEAR(quitAt, 4.5, 0.05)
        << "Escape quit with the settings open, or the yes to the question did not";

    const auto prefs = nlohmann::json::parse(slurp(dir.str() + "/data/prefs.json"));
    EXPECT_NEAR(prefs["entries"]["Sound_Volume_BGM"]["value"].get<double>(), stored.back(), 1e-6);
}

// The language is the environment's as gettext reads it, English without a catalogue for it,
// and --lang's over both; the dump names what each label shows, in which face and size.
TEST(Program, TheLanguageComesFromTheEnvironmentOrLangAndTheDumpReadsEachLabel) {
    const struct {
        std::string env, args, language, tagline;
    } cases[] = {
        {"LANG=ja_JP.UTF-8 LANGUAGE= LC_ALL= LC_MESSAGES=", "", "ja", "オジ？ オバ？"},
        {"LANG=en_US.UTF-8 LANGUAGE= LC_ALL= LC_MESSAGES=", "", "en", "Oji? Oba?"},
        {"LANG=de_DE.UTF-8 LANGUAGE= LC_ALL= LC_MESSAGES=", "", "en", "Oji? Oba?"},
        {"LANG=en_US.UTF-8 LANGUAGE=ja:en LC_ALL= LC_MESSAGES=", "", "ja", "オジ？ オバ？"},
        {"LANG=ja_JP.UTF-8 LANGUAGE= LC_ALL= LC_MESSAGES=", "--lang en", "en", "Oji? Oba?"},
    };
    for (const auto& c : cases) {
        mirabelto::test::TempDir dir;
        const std::string dump = dir.str() + "/dump.json";
        Outcome r = run(
            "--headless --seconds 1 --screenshot " + dir.str() + "/shot.png --dump " + dump + " " + c.args,
            dir, c.env);
        ASSERT_EQ(r.code, 0) << c.env << ": " << slurp(dir.str() + "/stderr.txt");
        auto doc = nlohmann::json::parse(slurp(dump));
        EXPECT_EQ(doc["language"], c.language) << c.env;
        const nlohmann::json* tagline = nullptr;
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o_) {
            if (o_["name"] == "Tagline") tagline = &o_;
            for (const auto& ch : o_["children"]) walk(ch);
        };
        for (const auto& s : doc["scenes"])
            for (const auto& o : s["objects"]) walk(o);
        ASSERT_NE(tagline, nullptr);
        const auto& label = (*tagline)["label"];
        EXPECT_EQ(label["text"], c.tagline) << c.env;
        EXPECT_EQ(label["key"], "home.tagline");
        EXPECT_EQ(label["font"], "Bold");
        EXPECT_EQ(label["fontSize"], 32);
        EXPECT_GT(label["shownSize"][0].get<double>(), 0);
        EXPECT_LE(label["shownSize"][0].get<double>(), (*tagline)["rect"]["rectSize"][0].get<double>());
        EXPECT_FALSE(doc["fonts"]["Bold"].get<std::string>().empty());
    }
    mirabelto::test::TempDir dir;
    Outcome bad = run("--headless --seconds 1 --lang xx", dir);
    EXPECT_EQ(bad.code, 2);
    const std::string err = slurp(dir.str() + "/stderr.txt");
    EXPECT_NE(err.find("--lang"), std::string::npos) << err;
    EXPECT_NE(err.find("en, ja"), std::string::npos) << err;
}
