/*
 * Checks that text put on a clipboard comes back byte for byte, from the desktop's through SDL and
 * from the headless one through its own copy and the trace. The trace is captured in a string
 * stream and parsed as one JSON object per line.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"
#include "platform/sdl/HeadlessClipboard.h"
#include "platform/sdl/SdlClipboard.h"
#include "platform/sdl/SdlWindow.h"

namespace mirabelto {
namespace {

// Needs a display (run under xvfb-run); skipped without one. Named with the window's tests, which
// run on a virtual display too.
TEST(SdlWindow, TheDesktopClipboardHoldsTheTextPutOnIt) {
    std::string error;
    auto window = SdlWindow::CreateWindowed({}, &error);
    if (!window) GTEST_SKIP() << "no display: " << error;
    SdlClipboard clipboard;
    const std::string text = "#Mirabelto #アプリ #ゲーム https://x.test/ ";
    ASSERT_TRUE(clipboard.SetText(text));
    // SDL hands out an allocated copy that the caller must release with SDL_free, so it is
    // compared as a std::string first.
    char* back = SDL_GetClipboardText();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back), text);
    SDL_free(back);
}

TEST(HeadlessClipboard, KeepsTheTextAndRecordsItInTheTrace) {
    std::ostringstream trace;
    Trace::OpenStream(&trace);
    HeadlessClipboard clipboard;
    EXPECT_TRUE(clipboard.SetText("first"));
    EXPECT_TRUE(clipboard.SetText("#Mirabelto #アプリ "));
    Trace::Close();
    EXPECT_EQ(clipboard.text(), "#Mirabelto #アプリ ");
    std::istringstream lines(trace.str());
    std::vector<std::string> texts;
    for (std::string line; std::getline(lines, line);) {
        const auto j = nlohmann::json::parse(line);
        // Other events in the trace are passed over; both texts must appear, in order, though the
        // clipboard keeps just the last.
        if (j["ev"] == "clipboard") texts.push_back(j["text"]);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "#Mirabelto #アプリ "}));
}

}  // namespace
}  // namespace mirabelto
