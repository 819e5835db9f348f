// Plays that once went wrong, replayed through the real program headless with seed 0 and read back
// from the trace (and the scene dump where a position matters): pauses in the countdown and in the
// angry lock, leaving at the bell, an angry lock ending inside a scene move, the how-to pager's
// flick and quick arrow presses, a tap on the effects slider, and the question before quitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/ProgramRun.h"
#include "support/TempDir.h"

namespace mirabelto::test {
namespace {

using json = nlohmann::json;
constexpr double Frame = 1.0 / 60;
constexpr double Eps = 3e-4;  // the trace's times have four decimals

// The START of Home and of the pre-game dialog: the round's scene starts at 2.15 s, and its
// countdown is over (the round's music starts) at 5.47 s.
constexpr const char* IntoTheRound = R"({"t":1.0,"press":"BtnStart"}
{"t":2.0,"press":"BtnStart"}
)";

struct Played {
    int code = -1;
    std::vector<json> trace;
    json dump;
    json prefs;  // the save file the run left
};

Played play(const std::string& replay_, const std::string& args_) {
    TempDir dir;
    dir.Write("replay.jsonl", replay_);
    const Outcome r = run("--headless --seed 0 --trace - --dump " + dir.str() + "/dump.json --replay " +
                              dir.str() + "/replay.jsonl " + args_,
                          dir);
    Played p;
    p.code = r.code;
    p.trace = lines(r.out);
    const std::string dump = slurp(dir.str() + "/dump.json");
    if (!dump.empty()) p.dump = json::parse(dump, nullptr, false);
    const std::string prefs = slurp(dir.str() + "/data/prefs.json");
    if (!prefs.empty()) p.prefs = json::parse(prefs, nullptr, false);
    EXPECT_EQ(r.code, 0) << slurp(dir.str() + "/stderr.txt");
    return p;
}

// The time of the first trace line after from_ that matches, if any.
std::optional<double> first(const std::vector<json>& trace_, const std::function<bool(const json&)>& match_,
                            double from_ = -1) {
    for (const json& l : trace_)
        if (l["t"].get<double>() > from_ && match_(l)) return l["t"].get<double>();
    return std::nullopt;
}

std::function<bool(const json&)> is(const std::string& ev_, const std::string& key_ = "",
                                    const json& value_ = nullptr) {
    return
        [=](const json& l_) { return l_["ev"] == ev_ && (key_.empty() || l_.value(key_, json()) == value_); };
}

std::function<bool(const json&)> timerShows(const std::string& text_) {
    return
        [=](const json& l_) { return l_["ev"] == "text" && l_["object"] == "Timer" && l_["text"] == text_; };
}

std::function<bool(const json&)> sound(const std::string& name_) {
    return [=](const json& l_) { return l_["ev"] == "sound" && l_["name"] == name_; };
}

// The content x of the how-to pager, from the scene dump.
std::optional<double> pagerContentX(const json& node_, bool underHowTo_ = false) {
    const bool howTo = underHowTo_ || node_.value("name", "") == "DialogHowTo";
    if (howTo && node_.value("name", "") == "Content") return node_["rect"]["pos"][0].get<double>();
    for (const json& c : node_.value("children", json::array()))
        if (auto x = pagerContentX(c, howTo)) return x;
    return std::nullopt;
}

std::optional<double> pagerContentX(const Played& p_) {
    if (!p_.dump.is_object()) return std::nullopt;
    for (const json& scene : p_.dump["scenes"])
        for (const json& o : scene["objects"])
            if (auto x = pagerContentX(o)) return x;
    return std::nullopt;
}

std::string lastText(const std::vector<json>& trace_, const std::string& object_) {
    std::string out;
    for (const json& l : trace_)
        if (l["ev"] == "text" && l["object"] == object_) out = l["text"];
    return out;
}

}  // namespace

// A pause at any moment of the round, in the countdown, in play or in the angry lock, leaves the
// round exactly as long: the clock starts once the countdown is over and the game is back, whichever
// comes last, runs its 29 s and a bit with the paused time left out, and the 2 s lock of a wrong
// call counts round time only.
TEST(ReplayedPlay, APauseNeverEatsTheRound) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> pauses;
        double wrongCallAt;  // BtnOji on the first character, a woman with seed 0; < 0: none
    };
    const Case cases[] = {
        {"NoPause", {}, -1},
        {"LongPauseInTheCountdown", {{3.0, 20.0}}, -1},
        {"ShortPauseInTheCountdown", {{3.0, 3.5}}, -1},
        {"AMinuteInPlay", {{10.0, 70.0}}, -1},
        {"AMinuteInTheAngryLock", {{10.5, 70.5}}, 10.0},
    };
    std::optional<double> runLength;  // first "29" to "0" without pauses, from the first case
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string replay = IntoTheRound;
        if (c.wrongCallAt >= 0)
            replay += R"({"t":)" + std::to_string(c.wrongCallAt) +
                      R"(,"press":"BtnOji"})"
                      "\n";
        for (auto [from, to] : c.pauses)
            replay += R"({"t":)" + std::to_string(from) +
                      R"(,"pause":true})"
                      "\n"
                      R"({"t":)" +
                      std::to_string(to) +
                      R"(,"pause":false})"
                      "\n";
        const Played p = play(replay, "--seconds 110");
        auto pausedWithin = [&](double a_, double b_) {
            double sum = 0;
            for (auto [from, to] : c.pauses) sum += std::max(0.0, std::min(b_, to) - std::max(a_, from));
            return sum;
        };
        const auto countdownEnd = first(p.trace, sound("BGM_InGame01"));
        const auto started = first(p.trace, timerShows("29"));
        const auto ended = first(p.trace, timerShows("0"));
        ASSERT_TRUE(countdownEnd && started && ended);
        // Nothing ran before the countdown was over, nor while the game was away.
        double due = *countdownEnd;
        for (auto [from, to] : c.pauses)
            if (from <= due && due <= to) due = to;
        EXPECT_GE(*started, due - Eps)
            << "the clock started before the countdown ended and the game was back";
        EXPECT_LE(*started, due + 2 * Frame + Eps);
        EXPECT_EQ(pausedWithin(*started - Frame, *started), 0.0) << "the clock moved while paused";
        const double length = *ended - *started - pausedWithin(*started, *ended);
        if (!runLength) runLength = length;
        EXPECT_NEAR(length, *runLength, Frame + Eps) << "the round was shortened or lengthened";
        EXPECT_TRUE(first(p.trace, sound("Voice_Complete"), *ended - Eps)) << "the round did not end";

        if (c.wrongCallAt >= 0) {
            const auto judged = first(p.trace, is("judge", "right", false));
            ASSERT_TRUE(judged) << "the fixture needs a wrong call";
            const auto off = first(p.trace, is("input", "enabled", false), *judged - Eps);
            const auto on = first(p.trace, is("input", "enabled", true), *judged);
            ASSERT_TRUE(off && on);
            EXPECT_NEAR(*on - *off - pausedWithin(*off, *on), 2.0, Frame + Eps)
                << "the lock took " << (*on - *off) << " s with " << pausedWithin(*off, *on) << " s paused";
        }
    }
}

// Home or retry pressed in the last frames before the clock runs out end the round there: no
// "Voice_Complete", no end-of-round, and Home keeps its title music (the round's end used to stop
// the one music player, which Home had just switched to its track).
TEST(ReplayedPlay, LeavingAtTheBellEndsTheRound) {
    // The clock runs out at 34.47 s. Home loads Home before the round goes; retry unloads the round
    // a frame after the press, so its press comes a frame later to be still there at the bell.
    for (auto [button, at] : {std::pair{"BtnHome", "34.4"}, std::pair{"BtnRetry", "34.45"}}) {
        SCOPED_TRACE(button);
        const std::string replay = std::string(IntoTheRound) + R"({"t":)" + at + R"(,"press":")" + button +
                                   R"("})"
                                   "\n";
        const Played p = play(replay, "--seconds 38");
        const auto left = first(p.trace, is("scene.leave", "name", "InGame"));
        ASSERT_TRUE(left);
        EXPECT_GE(*left, std::stod(at) - Eps) << "the fixture needs the press to be taken then";
        EXPECT_FALSE(first(p.trace, sound("Voice_Complete"))) << "the round's end ran during the move";
        EXPECT_FALSE(first(p.trace, is("scene.loaded", "name", "InGameEnd")));
        // A new round's clock shows 30 until its countdown is over.
        const auto ticked = [](const json& l_) {
            return l_["ev"] == "text" && l_["object"] == "Timer" && l_["text"] != "30";
        };
        const auto next = first(p.trace, is("scene.start"), *left);
        ASSERT_TRUE(next);
        const auto tick = first(p.trace, ticked, *left + Eps);
        EXPECT_FALSE(tick && *tick <= *next) << "the clock went on after the press";
        if (std::string(button) == "BtnHome") {
            const auto home = first(p.trace, is("scene.start", "name", "Home"), *left);
            ASSERT_TRUE(home);
            const auto title = first(p.trace, sound("BGM_Title01"), *left - 1);
            ASSERT_TRUE(title);
            EXPECT_FALSE(first(p.trace, is("sound.stop", "name", "BGM_Title01"), *title - Eps))
                << "Home is silent";
        } else {
            EXPECT_TRUE(first(p.trace, is("scene.start", "name", "InGame"), *left));
        }
    }
}

// A wrong call just before the bell: its 2 s lock ends while the move to the end-of-round screen is
// under way, and input stays off until the new scene starts.
TEST(ReplayedPlay, AnAngryLockEndingInASceneMoveLeavesInputOff) {
    const Played p = play(std::string(IntoTheRound) + R"({"t":34.1,"press":"BtnOji"})"
                                                      "\n",
                          "--seconds 38");
    const auto judged = first(p.trace, is("judge", "right", false));
    ASSERT_TRUE(judged) << "the fixture needs a wrong call";
    const auto started = first(p.trace, is("scene.start", "name", "InGameEnd"));
    ASSERT_TRUE(started);
    // The move's own switch-off: the last one before the new scene starts.
    double moveOff = -1;
    for (const json& l : p.trace)
        if (l["ev"] == "input" && l["enabled"] == false && l["t"].get<double>() < *started) moveOff = l["t"];
    ASSERT_GT(moveOff, *judged);
    ASSERT_LT(moveOff, *judged + 2.0) << "the fixture needs the lock to end inside the move";
    for (const json& l : p.trace) {
        const double t = l["t"];
        if (l["ev"] == "input" && l["enabled"] == true && t > moveOff) {
            EXPECT_NEAR(t, *started, Eps) << "input came back at " << t << " inside the move";
        }
    }
}

// The how-to pages: a fast drag turns the page however short it is, and quick presses of the arrow
// (or of Right) each turn one page from where the last one was going, so the view comes to rest on
// a page, never between two.
TEST(ReplayedPlay, TheHowToPagerTurnsOnAFlickAndRestsOnAPage) {
    struct Case {
        const char* name;
        const char* replay;
        const char* counter;
        double contentX;  // the pages are 480 wide
    };
    const Case cases[] = {
        {"AFlickOf200In0.1s", R"({"t":2.0,"drag":[[420,578],[220,578]],"duration":0.1})", "2 / 3", -480},
        {"AFlickBack",
         R"({"t":2.0,"key":"Right"}
            {"t":3.0,"drag":[[220,578],[420,578]],"duration":0.1})",
         "1 / 3", 0},
        {"TwoQuickRights",
         R"({"t":2.0,"key":"Right"}
            {"t":2.03,"key":"Right"})",
         "3 / 3", -960},
        {"FiveQuickArrowPresses",
         R"({"t":2.0,"press":"BtnNextPage"}
            {"t":2.02,"press":"BtnNextPage"}
            {"t":2.04,"press":"BtnNextPage"}
            {"t":2.06,"press":"BtnNextPage"}
            {"t":2.08,"press":"BtnNextPage"})",
         "3 / 3", -960},
        {"RightThenQuicklyLeft",
         R"({"t":2.0,"key":"Right"}
            {"t":2.1,"key":"Left"})",
         "1 / 3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string replay = R"({"t":1.0,"press":"BtnHowTo"})"
                             "\n";
        replay += c.replay;
        replay += "\n";
        const Played p = play(replay, "--seconds 5");
        EXPECT_EQ(lastText(p.trace, "PageCount"), c.counter);
        const auto x = pagerContentX(p);
        ASSERT_TRUE(x);
        EXPECT_NEAR(*x, c.contentX, 1e-3);
    }
}

// A tap on the effects slider is a change like a drag: the value shown is stored and the click plays
// at it, once for the gesture.
TEST(ReplayedPlay, ATapOnTheEffectsSliderStoresWhatItShows) {
    struct Case {
        const char* name;
        const char* gesture;
        double value;  // where the gesture ends on the 280-unit track from x 215
    };
    const Case cases[] = {
        {"Tap", R"({"t":2.0,"tap":[450,628]})", (450 - 215) / 280.0},
        {"Drag", R"({"t":2.0,"drag":[[300,628],[400,628]],"duration":0.3})", (400 - 215) / 280.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Played p =
            play(std::string(R"({"t":1.0,"press":"BtnConfig"})") + "\n" + c.gesture + "\n", "--seconds 4");
        std::vector<double> stored, clicks;
        for (const json& l : p.trace) {
            if (l["t"].get<double>() < 2.0 - Eps) continue;
            if (l["ev"] == "pref" && l["key"] == "Sound_Volume_SE") stored.push_back(l["value"]);
            if (l["ev"] == "sound" && l["name"] == "SE_Click01") clicks.push_back(l["volume"]);
        }
        ASSERT_EQ(stored.size(), 1u) << "one change, one store";
        EXPECT_NEAR(stored[0], c.value, 0.01);
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_NEAR(clicks[0], stored[0], 1e-4) << "the click plays at the new volume";
    }
}

// Escape (or a controller's B) on Home asks before quitting: Escape again or NO closes the
// question and the title screen goes on; YES (Return) quits. The window's close quits at once,
// with what was changed saved.
TEST(ReplayedPlay, EscapeOnHomeAsksBeforeQuitting) {
    struct Case {
        const char* name;
        const char* replay;
        double quitAt;
    };
    const Case cases[] = {
        {"EscapeTwiceThenBThenNoThenYes",
         R"({"t":1.0,"key":"Escape"}
            {"t":2.0,"key":"Escape"}
            {"t":3.0,"key":"PadB"}
            {"t":4.0,"press":"BtnNo"}
            {"t":5.0,"key":"Escape"}
            {"t":6.0,"press":"BtnYes"})",
         6.0},
        {"EscapeThenReturn",
         R"({"t":1.0,"key":"Escape"}
            {"t":2.0,"key":"Return"})",
         2.0},
        {"TheWindowsClose",
         R"({"t":1.0,"press":"BtnConfig"}
            {"t":2.0,"tap":[450,628]}
            {"t":3.0,"quit":true})",
         3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Played p = play(std::string(c.replay) + "\n", "--seconds 10");
        ASSERT_FALSE(p.trace.empty());
        EXPECT_EQ(p.trace.back()["ev"], "run.end");
        EXPECT_EQ(p.trace.back()["reason"], "quit");
        EXPECT_NEAR(p.trace.back()["t"].get<double>(), c.quitAt, 0.05);
        // Each question opens and closes like any dialog: input off while it moves, back on after.
        int offs = 0;
        for (const json& l : p.trace)
            if (l["ev"] == "input" && l["enabled"] == false && l["t"].get<double>() > 0.5) ++offs;
        if (std::string(c.name) == "TheWindowsClose") {
            EXPECT_EQ(offs, 1) << "only the settings opened";
            ASSERT_TRUE(p.prefs.is_object());
            EXPECT_NEAR(p.prefs["entries"]["Sound_Volume_SE"]["value"].get<double>(), (450 - 215) / 280.0,
                        0.01);
            continue;
        }
        const int questions = c.quitAt > 5 ? 3 : 1;
        const int closings = c.quitAt > 5 ? 2 : 0;
        EXPECT_EQ(offs, questions + closings);
    }
}

}  // namespace mirabelto::test
