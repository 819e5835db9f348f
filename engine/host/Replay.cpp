/*
 * Reads and writes replays as text with one JSON object per line. Load fetches a file and hands
 * its text to Parse, which takes the seed line itself and passes the other objects to parseEvent;
 * one bad line refuses the whole replay. Line writes a single event under the keys parseEvent
 * reads. Parse enforces time order, and ReplayCursor::Due relies on it: it walks the events once,
 * front to back, and stops at the first one still ahead.
 */
#include "engine/host/Replay.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonFile.h"

namespace mirabelto {
namespace {

bool point(const nlohmann::json& v_, Vec2& out_) {
    return v_.is_array() && v_.size() == 2 && JsonFiniteFloat(v_[0], out_.x) &&
           JsonFiniteFloat(v_[1], out_.y);
}

// Keys are tried in a fixed order and the first match decides, so an object with both "press" and
// "key" is a Press; keys that are not looked at are ignored. why_ must not be null and is set only
// on failure.
std::optional<ReplayEvent> parseEvent(const nlohmann::json& j_, std::string* why_) {
    ReplayEvent e;
    // contains comes first because [] on a const object needs the key to exist, and the type test
    // comes before get, which throws on a wrong type.
    if (!j_.contains("t") || !j_["t"].is_number() || !std::isfinite(j_["t"].get<double>()) ||
        j_["t"].get<double>() < 0) {
        *why_ = "needs a time \"t\" in seconds (a number >= 0)";
        return std::nullopt;
    }
    e.t = j_["t"].get<double>();
    if (j_.contains("press")) {
        if (!j_["press"].is_string() || j_["press"].get<std::string>().empty()) {
            *why_ = "\"press\" needs an object name";
            return std::nullopt;
        }
        e.kind = ReplayEvent::Kind::Press;
        e.name = j_["press"].get<std::string>();
    } else if (j_.contains("down") || j_.contains("up") || j_.contains("tap")) {
        const char* key = j_.contains("down") ? "down" : j_.contains("up") ? "up" : "tap";
        e.kind = key[0] == 'd'   ? ReplayEvent::Kind::Down
                 : key[0] == 'u' ? ReplayEvent::Kind::Up
                                 : ReplayEvent::Kind::Tap;
        if (!point(j_[key], e.pos)) {
            *why_ = std::string("\"") + key + "\" needs a point [x, y]";
            return std::nullopt;
        }
    } else if (j_.contains("drag")) {
        const auto& d = j_["drag"];
        if (!d.is_array() || d.size() != 2 || !point(d[0], e.pos) || !point(d[1], e.pos2)) {
            *why_ = "\"drag\" needs two points [[x, y], [x, y]]";
            return std::nullopt;
        }
        e.kind = ReplayEvent::Kind::Drag;
        // Stands when the line has no "duration"; a given one may be 0 to 60, both included.
        e.duration = 0.2;
        if (j_.contains("duration")) {
            const auto& dur = j_["duration"];
            if (!dur.is_number() || !std::isfinite(dur.get<double>()) || dur.get<double>() < 0 ||
                dur.get<double>() > 60) {
                *why_ = "\"duration\" must be a number of seconds between 0 and 60";
                return std::nullopt;
            }
            e.duration = dur.get<double>();
        }
    } else if (j_.contains("pause")) {
        if (!j_["pause"].is_boolean()) {
            *why_ = "\"pause\" needs true or false";
            return std::nullopt;
        }
        e.kind = ReplayEvent::Kind::Pause;
        e.flag = j_["pause"].get<bool>();
    } else if (j_.contains("tilt")) {
        const auto& v = j_["tilt"];
        if (!v.is_array() || v.size() != 3 || !JsonFiniteFloat(v[0], e.tilt.x) ||
            !JsonFiniteFloat(v[1], e.tilt.y) || !JsonFiniteFloat(v[2], e.tilt.z)) {
            *why_ = "\"tilt\" needs [x, y, z] (numbers within float range)";
            return std::nullopt;
        }
        e.kind = ReplayEvent::Kind::Tilt;
    } else if (j_.contains("key")) {
        if (!j_["key"].is_string() || j_["key"].get<std::string>().empty()) {
            *why_ = "\"key\" needs a key name";
            return std::nullopt;
        }
        e.kind = ReplayEvent::Kind::Key;
        e.name = j_["key"].get<std::string>();
    } else if (j_.contains("quit")) {
        // Compared as JSON values, so 1 or "true" differs from true and is refused, with no
        // conversion that could throw.
        if (j_["quit"] != true) {
            *why_ = "\"quit\" needs true";
            return std::nullopt;
        }
        e.kind = ReplayEvent::Kind::Quit;
    } else {
        *why_ = "no known event (press, down, up, tap, drag, pause, tilt, key, quit)";
        return std::nullopt;
    }
    return e;
}

}  // namespace

std::optional<Replay> Replay::Parse(const std::string& text_, std::string* error_) {
    Replay replay;
    std::istringstream in(text_);
    std::string line;
    int number = 0;
    double last = 0;
    auto fail = [&](const std::string& why_) -> std::optional<Replay> {
        if (error_) *error_ = "line " + std::to_string(number) + ": " + why_;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        // Counts blank and comment lines too, so the number in an error is the line's place in the
        // whole text.
        ++number;
        // '\r' counts as blank here, so an empty line in a text with CRLF line ends is skipped.
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
        if (j.contains("seed") && !j.contains("t")) {
            // Only events are checked, so comments may precede the seed, and a second seed line
            // before the first event replaces the seed.
            if (!replay.events.empty()) return fail("the seed line must come first");
            // The parser stores whole numbers from 0 up as unsigned, so -1, 1.0 and "1" are
            // refused.
            if (!j["seed"].is_number_unsigned()) return fail("\"seed\" needs a whole number");
            replay.seed = j["seed"].get<unsigned long long>();
            if (j.contains("dt")) {
                // Checked as the float the frame loop steps: 1e-300 is positive as a double and 0 as a
                // float, and a run that steps 0 never ends.
                float dt = 0;
                if (!JsonFiniteFloat(j["dt"], dt) || dt < MinDt || dt > MaxDt)
                    return fail("\"dt\" needs a frame time between 0.001 and 1 second");
                replay.dt = dt;
            }
            continue;
        }
        std::string why;
        auto e = parseEvent(j, &why);
        if (!e) return fail(why);
        // Equal times pass and keep their order in the text. The 1e-9 forgives rounding: after
        // 1.0, an event at 0.9999999999 is accepted, one at 0.99 is not.
        if (e->t + 1e-9 < last) return fail("events must come in time order");
        last = e->t;
        replay.events.push_back(*e);
    }
    return replay;
}

std::optional<Replay> Replay::Load(const std::string& file_, std::string* error_) {
    // A folder opens as a stream and reads as nothing: it would run as an empty replay.
    std::error_code ec;
    // The error code overload does not throw; a missing path counts as no folder here and fails at
    // the open below.
    if (std::filesystem::is_directory(file_, ec)) {
        if (error_) *error_ = file_ + " is a folder, not a replay file";
        return std::nullopt;
    }
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        if (error_) *error_ = "cannot read " + file_;
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    auto r = Parse(text.str(), &why);
    if (!r && error_) *error_ = file_ + ": " + why;
    return r;
}

std::string Replay::Line(const ReplayEvent& e_) {
    // ordered_json keeps insertion order, so "t" leads the line; the returned text has no line
    // end.
    nlohmann::ordered_json j;
    // Unrounded: a replay must hand the event to the very frame it arrived before.
    j["t"] = e_.t;
    // A tenth of a canvas unit is finer than any finger; doubles keep the text short.
    auto pt = [](Vec2 p_) {
        // For example, 123.456 is scaled to 1234.56, rounded to 1235 and written as 123.5.
        return nlohmann::ordered_json::array(
            {std::round(double(p_.x) * 10) / 10, std::round(double(p_.y) * 10) / 10});
    };
    switch (e_.kind) {
        case ReplayEvent::Kind::Press:
            j["press"] = e_.name;
            break;
        case ReplayEvent::Kind::Down:
            j["down"] = pt(e_.pos);
            break;
        case ReplayEvent::Kind::Up:
            j["up"] = pt(e_.pos);
            break;
        case ReplayEvent::Kind::Tap:
            j["tap"] = pt(e_.pos);
            break;
        case ReplayEvent::Kind::Drag:
            j["drag"] = nlohmann::ordered_json::array({pt(e_.pos), pt(e_.pos2)});
            j["duration"] = e_.duration;
            break;
        case ReplayEvent::Kind::Pause:
            j["pause"] = e_.flag;
            break;
        case ReplayEvent::Kind::Tilt:
            j["tilt"] = {e_.tilt.x, e_.tilt.y, e_.tilt.z};
            break;
        case ReplayEvent::Kind::Key:
            j["key"] = e_.name;
            break;
        case ReplayEvent::Kind::Quit:
            j["quit"] = true;
            break;
    }
    return j.dump();
}

// m_next only moves forward, so each event is handed out once, and a call with an earlier time
// returns nothing.
std::vector<ReplayEvent> ReplayCursor::Due(double time_) {
    std::vector<ReplayEvent> out;
    // The 1e-9 covers frame times that add up a hair short: an event at 0.1 is already due at
    // 0.09999999999 and does not slip to the next call.
    while (m_next < m_replay->events.size() && m_replay->events[m_next].t <= time_ + 1e-9)
        out.push_back(m_replay->events[m_next++]);
    return out;
}

}  // namespace mirabelto
