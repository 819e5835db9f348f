#include "platform/sdl/WindowPlacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace mirabelto::test {
namespace {

TEST(WindowPlacement, WhatIsSavedComesBackAndAMissingFileIsNoPlaceWithoutComplaint) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(WindowPlacement::Load(dir / WindowPlacement::FileName, &error));
    EXPECT_EQ(error, "");

    WindowPlacement p;
    p.hasPosition = true;
    p.x = -40;  // a monitor left of the first one
    p.y = 25;
    p.size = {360, 640};
    p.fullscreen = true;
    const auto file = dir / WindowPlacement::FileName;
    ASSERT_TRUE(p.Save(file, &error)) << error;
    const auto back = WindowPlacement::Load(file, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->ToJson(), p.ToJson());
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));

    // A leftover temporary file from a run that died mid-write does not stop the next save.
    dir.Write(std::string(WindowPlacement::FileName) + ".tmp", "half");
    p.fullscreen = false;
    ASSERT_TRUE(p.Save(file, &error)) << error;
    EXPECT_FALSE(WindowPlacement::Load(file, &error)->fullscreen);
}

// Whatever is in the file, nothing is trusted that would put the window somewhere absurd; each
// refusal says which file and why.
TEST(WindowPlacement, ABadFileIsNoPlaceAndSaysWhy) {
    TempDir dir;
    const std::string big(WindowPlacement::MaxFileBytes + 1, ' ');
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "not a JSON object"},
        {"{\"x\":1,", "not a JSON object"},
        {"[1,2]", "not a JSON object"},
        {"{\"fullscreen\":\"yes\"}", "fullscreen"},
        {"{\"width\":0,\"height\":500}", "size"},
        {"{\"width\":300}", "size"},
        {"{\"width\":1e9,\"height\":500}", "size"},
        {"{\"width\":300.5,\"height\":500}", "size"},
        {"{\"x\":1}", "position"},
        {"{\"x\":\"1\",\"y\":2}", "position"},
        {"{\"x\":99999999,\"y\":2}", "position"},
        {big.c_str(), "too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text).substr(0, 40));
        const auto file = dir.Write("window.json", c.text);
        std::string error;
        EXPECT_FALSE(WindowPlacement::Load(file, &error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    }
    std::filesystem::remove(dir / "window.json");
    ASSERT_EQ(::mkfifo((dir / "window.json").c_str(), 0600), 0);
    std::string error;
    EXPECT_FALSE(WindowPlacement::Load(dir / "window.json", &error));  // and does not hang on the FIFO
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

}  // namespace
}  // namespace mirabelto::test
