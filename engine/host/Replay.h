// Replay files: one JSON object a line, each with a time "t" in seconds since the start:
//   {"t":4.0,"press":"BtnOji"}          pointer down and up at the centre of that named object
//   {"t":4.2,"down":[320,200]}          pointer down at a point in canvas units (y-up)
//   {"t":4.3,"up":[320,200]}
//   {"t":5,"tap":[320,200]}             down and up
//   {"t":6,"drag":[[100,500],[400,500]],"duration":0.2}
//   {"t":9,"pause":true}                the application goes to the background (false: back)
//   {"t":9,"tilt":[0.5,-0.8,0]}         gravity direction of the device
//   {"t":9,"key":"Right"}
//   {"t":60,"quit":true}
// A first line {"seed":N,"dt":S} (written by --record) gives the random seed and the frame time.
// Blank lines and lines starting with '#' are ignored. Events must come in time order. Every field
// is checked for its type, and every number must be finite as the float it is stored in; "dt" lies
// within [MinDt, MaxDt]. Any fault refuses the whole file with its line number.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace mirabelto {

struct ReplayEvent {
    enum class Kind { Press, Down, Up, Tap, Drag, Pause, Tilt, Key, Quit };
    Kind kind = Kind::Tap;
    double t = 0;
    std::string name;  // Press: object name; Key: key name
    Vec2 pos, pos2;    // canvas units
    double duration = 0;
    bool flag = false;  // Pause
    Vec3 tilt;
};

struct Replay {
    // The frame times a replay may ask for, in seconds.
    static constexpr float MinDt = 0.001f;
    static constexpr float MaxDt = 1.0f;

    std::optional<unsigned long long> seed;
    std::optional<float> dt;
    std::vector<ReplayEvent> events;

    // nullopt with error_ naming the line and what is wrong.
    static std::optional<Replay> Parse(const std::string& text_, std::string* error_);
    static std::optional<Replay> Load(const std::string& file_, std::string* error_);
    // One line of the file format for an event (used by --record).
    static std::string Line(const ReplayEvent& event_);
};

// Hands out the events of a replay as the clock passes them.
class ReplayCursor {
  public:
    explicit ReplayCursor(const Replay& replay_) : m_replay(&replay_) {}
    // Events with t <= time_ that were not handed out yet, in file order.
    std::vector<ReplayEvent> Due(double time_);
    bool Finished() const { return m_next >= m_replay->events.size(); }

  private:
    const Replay* m_replay;
    std::size_t m_next = 0;
};

}  // namespace mirabelto
