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

// What the first frame drew comes back for a window that opens as that one did, and not for
// another; a missing file is no list, without complaint.
TEST(FirstScreen, WhatIsSavedComesBackForTheWindowItWasSeenIn) {
    TempDir dir;
    const std::string content = (dir / "content").string();
    const auto file = dir / FirstScreen::FileName;
    std::string error;
    EXPECT_FALSE(FirstScreen::Load(file, {content}, &error));
    EXPECT_EQ(error, "");
    FirstScreen seen;
    seen.window = {540, 960};
    seen.pictures = {content + "/Sprite/Img/Background/Wall@2x.png",
                     content + "/Sprite/Img/Home/Title@2x.png"};
    ASSERT_TRUE(seen.Save(file, &error)) << error;
    const auto back = FirstScreen::Load(file, {"/elsewhere", content}, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->ToJson(), seen.ToJson());
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));

    WindowPlacement place;
    place.size = {540, 960};
    EXPECT_TRUE(back->Fits(place));
    place.fullscreen = true;
    EXPECT_FALSE(back->Fits(place)) << "fullscreen is another size";
    place.fullscreen = false;
    place.size = {540, 961};
    EXPECT_FALSE(back->Fits(place));
}

// The list names files the game will decode before anything else runs: nothing outside the
// game's content is taken, and a damaged list is no list, saying which file and why.
TEST(FirstScreen, AListNamingAnythingButTheContentsPicturesIsRefused) {
    TempDir dir;
    const std::string content = (dir / "content").string();
    auto list = [&](const std::string& pictures_) {
        return "{\"version\":1,\"width\":540,\"height\":960,\"fullscreen\":false,\"pictures\":" + pictures_ +
               "}";
    };
    std::string many = "[";
    for (std::size_t i = 0; i <= FirstScreen::MaxPictures; ++i)
        many += (i ? ",\"" : "\"") + content + "/p" + std::to_string(i) + ".png\"";
    many += "]";
    const std::string big(FirstScreen::MaxFileBytes + 1, ' ');
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {"", "not a JSON object"},
        {"[]", "not a JSON object"},
        {big, "too large"},
        {"{\"width\":540,\"height\":960,\"pictures\":[]}", "fullscreen"},
        {"{\"width\":540,\"fullscreen\":false,\"pictures\":[]}", "size"},
        {list("{}"), "\"pictures\" is not a list"},
        {list(many), "\"pictures\" is not a list"},
        {list("[\"/etc/passwd.png\"]"), "not a picture of the game's content"},
        {list("[\"" + content + "/../secret.png\"]"), "not a picture of the game's content"},
        {list("[\"" + content + "/Sprite/notes.txt\"]"), "not a picture of the game's content"},
        {list("[\"" + content + "x/Sprite/a.png\"]"), "not a picture of the game's content"},
        {list("[\"" + content + "\"]"), "not a picture of the game's content"},
        {list("[7]"), "not a picture of the game's content"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 120));
        const auto file = dir.Write(FirstScreen::FileName, c.text);
        std::string error;
        EXPECT_FALSE(FirstScreen::Load(file, {content}, &error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    }
    const auto file = dir.Write(FirstScreen::FileName, list("[\"" + content + "/Sprite/a.png\"]"));
    std::string error;
    EXPECT_TRUE(FirstScreen::Load(file, {content}, &error)) << error;
    EXPECT_FALSE(FirstScreen::Load(file, {}, &error)) << "no content folder: nothing is inside one";
}

}  // namespace
}  // namespace mirabelto::test
