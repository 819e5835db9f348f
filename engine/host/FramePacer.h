// Pacing of the windowed frame loop. The game advances in fixed steps of `step` seconds whatever
// the display does; real time fills an accumulator and each displayed frame runs as many steps as
// it holds, then draws once.
//
//   int steps = pacer.BeginFrame();   // 0..maxSteps game steps are due
//   ... poll input, run `steps` steps, draw, present ...
//   pacer.EndFrame();                 // waits until the next step is due
//
// EndFrame sleeps until the next step is due: before then a displayed frame would show the same
// picture again. Behind vsync the wait is short or none (presenting already waited); without it
// (the software renderer, a driver that ignores vsync) it keeps the loop from spinning.
//
// After a stall (a dragged window, a debugger) at most maxSteps run in one displayed frame and the
// rest of the backlog is dropped: the game slows down for a moment instead of racing to catch up.
//
// The clock is passed in, so tests drive the loop with a fake one.
#pragma once

#include <chrono>
#include <functional>

namespace mirabelto {

class FrameClock {
  public:
    virtual ~FrameClock() = default;
    // Seconds on a monotonic clock.
    virtual double Now() = 0;
    // Returns at or after time `t_` of Now() (at once when it has passed).
    virtual void SleepUntil(double t_) = 0;
};

// The steady clock of the standard library.
class SteadyFrameClock final : public FrameClock {
  public:
    double Now() override;
    void SleepUntil(double t_) override;
};

class FramePacer {
  public:
    static constexpr int DEFAULT_MAX_STEPS = 5;

    // step_ > 0 seconds; maxSteps_ >= 1.
    FramePacer(FrameClock& clock_, double step_, int maxSteps_ = DEFAULT_MAX_STEPS);

    // Start of a displayed frame: the number of game steps due, at most maxSteps. The first call
    // gives one step at once.
    int BeginFrame();
    // End of a displayed frame: sleeps until the next step is due.
    void EndFrame();
    // Clock time at which the next step is due.
    double NextStepDue() const;

    double Step() const { return m_step; }
    int MaxSteps() const { return m_maxSteps; }

  private:
    FrameClock& m_clock;
    double m_step;
    int m_maxSteps;
    bool m_started = false;
    double m_last = 0;         // clock time of the last BeginFrame
    double m_accumulator = 0;  // real time not yet stepped, as of m_last
};

// The program's frame loop around the pacer. One displayed frame:
//   steps due (the pacer's count; one when there is no pacer, as headless runs go as fast as they
//   can) -> poll(): input of the displayed frame handed to the engine, so it reaches the frame's
//   first step -> step() as many times as due, stopping once finished() -> present(): one draw ->
//   the pacer waits until the next step is due.
class FrameLoop {
  public:
    struct Hooks {
        std::function<bool()> finished;  // quit asked or a limit reached; checked before each step
        std::function<void()> poll;
        std::function<void()> step;
        std::function<void()> present;
    };

    // `pacer_` may be null (headless) and must outlive the loop.
    FrameLoop(FramePacer* pacer_, Hooks hooks_) : m_pacer(pacer_), m_hooks(std::move(hooks_)) {}

    // One displayed frame; false (and nothing done) once finished.
    bool RunFrame();
    // Displayed frames until finished.
    void Run() {
        while (RunFrame()) {
        }
    }

  private:
    bool finished() const { return m_hooks.finished && m_hooks.finished(); }

    FramePacer* m_pacer;
    Hooks m_hooks;
};

}  // namespace mirabelto
