// The round's 30-second clock: shows the whole seconds left on its label and speeds the round's
// music up at 10, 5 and 2 seconds left. A plain object held by the round's main component, which
// binds the label (template field "m_timer") and calls DispUpdate once per frame.
//
// Time is a pausable stopwatch over the engine's clock, so elapsed time accumulates only while the
// clock runs (a paused app does not eat into the round) and a fixed-step run ends its round on the
// same frame every time. RemainTime is 30 until any time has run, 29 as soon as some has, and 0
// once more than 29 s have run; the round ends on the first frame it reads 0.
#pragma once

#include <optional>

#include "engine/core/Ref.h"
#include "engine/core/Stopwatch.h"

namespace mirabelto {
class FieldReader;
class GameObject;
class Text;
}  // namespace mirabelto

namespace mirabelto::game {

class InGameTime {
  public:
    static constexpr float Time = 30.0f;

    // Binds the label from the owner's template node ("m_timer": a node with a Text).
    void Deserialize(FieldReader& fields_);
    InGameTime& SetLabel(Text* timer_);

    // A new stopwatch, stopped at zero; no music step taken; the label shows "30".
    void Setup();
    // Starts or resumes the clock; starting a running clock changes nothing.
    void Start();
    // Stops the clock; the elapsed time stays.
    void Stop();
    // Stops the clock and sets it back to zero.
    void Reset();
    // Once per frame while the round runs: shows RemainTime and takes at most one music step.
    void DispUpdate();
    bool IsLimit() const { return RemainTime() == 0; }

    // Elapsed running time in milliseconds; 0 before Setup.
    double Milliseconds() const;
    float Seconds() const { return float(Milliseconds() / 1000.0); }
    int RemainTime() const;

    bool isStart() const { return m_isStart; }
    int speedCount() const { return m_speedCount; }
    Text* label() const { return m_timer.Get(); }

  private:
    void showRemain();
    bool speedStepDue(int remain_) const;
    void hurry();

    Ref<Text> m_timer;
    // Optional looks of the last seconds: the panel that pulses and the caption turned red with the
    // number at each music step.
    Ref<GameObject> m_pulse;
    Ref<Text> m_caption;
    std::optional<Stopwatch> m_stopWatch;
    bool m_isStart = false;
    int m_speedCount = 0;
};

}  // namespace mirabelto::game
