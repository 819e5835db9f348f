// Reads the rounds out of a trace (one JSON object a line) and checks each against what a player
// must see: nothing judged before the countdown is over (the round's music starts), the score label rising
// with each right call and never otherwise, all input off for exactly 2 s after each wrong call with nothing
// judged meanwhile, the music speeding up once at 10, 5 and 2 s left, the end on the first frame after 29 s
// of running with "Voice_Complete", and the end-of-round scene loaded 1.6 s later (the shutter's 0.6 s close
// and the round's 1 s wait). Header-only: the program's end-to-end tests read its trace with it too.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mirabelto::test {

struct RoundReport {
    int rights = 0;
    int wrongs = 0;
    bool ended = false;    // "Voice_Complete" came
    bool movedOn = false;  // the end-of-round scene was loaded
    std::vector<std::string> problems;
};

// Every round in the trace, from its scene.start to the next scene.start (or the end).
inline std::vector<RoundReport> CheckRounds(const std::vector<nlohmann::json>& lines_) {
    constexpr double Frame = 1.0 / 60;
    constexpr double Eps = 3e-4;  // the trace's times have four decimals
    std::vector<RoundReport> rounds;
    RoundReport* r = nullptr;
    int score = 0;
    std::string timer = "30";
    double clockStart = -1, completeAt = -1;
    double lockUntil = -1;  // a wrong call's lock: the time its input must come back
    bool expectOff = false;
    std::vector<std::string> pitchedAt;
    auto fail = [&](const nlohmann::json& l_, const std::string& what_) {
        r->problems.push_back("frame " + std::to_string(l_.value("frame", -1)) + ": " + what_);
    };
    auto closeRound = [&] {
        if (!r) return;
        if (r->ended && pitchedAt != std::vector<std::string>{"10", "5", "2"}) {
            std::string seen;
            for (auto& p : pitchedAt) seen += p + " ";
            r->problems.push_back("the music sped up at [ " + seen + "] left, not at 10, 5 and 2");
        }
    };
    for (const nlohmann::json& l : lines_) {
        const std::string ev = l.value("ev", "");
        const double t = l.value("t", 0.0);
        if (ev == "scene.start") {
            closeRound();
            r = nullptr;
            if (l.value("name", "") != "InGame") continue;
            rounds.emplace_back();
            r = &rounds.back();
            score = 0;
            timer = "30";
            clockStart = completeAt = lockUntil = -1;
            expectOff = false;
            pitchedAt.clear();
            continue;
        }
        if (!r) continue;
        if (expectOff && !(ev == "input" || ev == "sound")) {
            fail(l, "a wrong call did not switch input off at once");
            expectOff = false;
        }
        if (ev == "judge") {
            if (clockStart < 0) fail(l, "a judgement before the countdown was over");
            if (completeAt >= 0) fail(l, "a judgement after the round ended");
            if (lockUntil >= 0) fail(l, "a judgement while input was locked");
            if (l.value("right", false)) {
                ++r->rights;
            } else {
                ++r->wrongs;
                expectOff = true;
                lockUntil = t + 2.0;
            }
        } else if (ev == "input") {
            const bool on = l.value("enabled", false);
            if (expectOff) {
                if (on) fail(l, "input came on instead of going off after a wrong call");
                expectOff = false;
            } else if (on && lockUntil >= 0) {
                if (std::abs(t - lockUntil) > Eps)
                    fail(l,
                         "input came back " + std::to_string(t - lockUntil + 2.0) + " s after a wrong call");
                lockUntil = -1;
            }
        } else if (ev == "text" && l.value("object", "") == "Score") {
            if (l.value("text", "") != std::to_string(score + 1))
                fail(l, "Score showed " + l.value("text", "") + " after " + std::to_string(score));
            score = std::stoi(l.value("text", "0"));
            if (score != r->rights)
                fail(l, "Score shows " + std::to_string(score) + " for " + std::to_string(r->rights) +
                            " right calls");
        } else if (ev == "text" && l.value("object", "") == "Timer") {
            timer = l.value("text", "");
        } else if (ev == "sound" && l.value("name", "") == "BGM_InGame01") {
            clockStart = t;
        } else if (ev == "sound.pitch") {
            pitchedAt.push_back(timer);
        } else if (ev == "sound" && l.value("name", "") == "Voice_Complete") {
            if (r->ended) fail(l, "Voice_Complete twice");
            r->ended = true;
            completeAt = t;
            if (timer != "0") fail(l, "the round ended with " + timer + " on the clock");
            const double ran = t - clockStart;
            if (clockStart < 0 || ran < 29.0 - Eps || ran > 29.0 + Frame + Eps)
                fail(l, "the round ended after " + std::to_string(ran) +
                            " s of running, not on the first frame past 29 s");
        } else if (ev == "scene.loaded" && l.value("name", "") == "InGameEnd") {
            r->movedOn = true;
            // A wrong call in the last 2 s: the move to the end of round takes input over (off for
            // the move, on when the new scene starts), so the lock has no end of its own to check.
            lockUntil = -1;
            const double after = t - completeAt;
            if (completeAt < 0)
                fail(l, "the end-of-round scene before the round ended");
            else if (after < 1.6 - Eps || after > 1.6 + 3 * Frame + Eps)
                fail(l,
                     "the end-of-round scene came " + std::to_string(after) + " s after the end, not 1.6 s");
        }
    }
    closeRound();
    return rounds;
}

}  // namespace mirabelto::test
