// Runs the real program headless and reads what it leaves behind: trace, dump, screenshot, exit
// codes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/ReferenceSize.h"
#include "support/TempDir.h"

namespace {
struct Outcome {
    int code = -1;
    std::string out;
};

// Runs the program with the given arguments (no shell quoting needed: arguments are simple words).
Outcome run(const std::string& args_, const mirabelto::test::TempDir& dir_) {
    const std::string cmd = std::string(MIRABELTO_TEST_BINARY) + " --data-dir " + dir_.str() + "/data " +
                            args_ + " 2>" + dir_.str() + "/stderr.txt";
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::vector<nlohmann::json> lines(const std::string& text_) {
    std::vector<nlohmann::json> out;
    std::istringstream in(text_);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] == '{') out.push_back(nlohmann::json::parse(line));
    return out;
}

std::string slurp(const std::string& file_) {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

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
    EXPECT_NEAR(last["t"].get<double>(), 1.0, 0.05);  // the key arrived at t = 1 s
}

TEST(Program, HelpAndVersionGoToStandardOutput) {
    mirabelto::test::TempDir dir;
    Outcome help = run("--help", dir);
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    Outcome version = run("--version", dir);
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind("mirabelto ", 0), 0u);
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
