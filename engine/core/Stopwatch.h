// A pausable stopwatch over the engine's clock (Engine::Time), never the wall clock: elapsed time
// is the sum of the running spans in game time, so a headless run with a fixed frame time reads
// the same value on the same frame every time. Reading inside a frame gives that frame's time; a
// Start and a Stop in one frame add nothing. Without an Engine the clock stands at 0.
#pragma once

namespace mirabelto {

class Stopwatch {
  public:
    // Starts or resumes; starting a running stopwatch changes nothing.
    void Start();
    // Stops and keeps the elapsed time.
    void Stop();
    // Stops and sets the elapsed time to zero.
    void Reset();

    bool IsRunning() const { return m_running; }
    // Total running time in seconds, and the same as a count of milliseconds.
    double ElapsedSeconds() const;
    double ElapsedMilliseconds() const { return ElapsedSeconds() * 1000.0; }

  private:
    static double now();

    bool m_running = false;
    double m_startedAt = 0;  // engine time of the latest Start, while running
    double m_elapsed = 0;    // the spans closed by Stop
};

}  // namespace mirabelto
