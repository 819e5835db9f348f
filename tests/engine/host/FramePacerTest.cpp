#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/InputEvent.h"
#include "engine/host/FramePacer.h"

using namespace mirabelto;

namespace {

// A display driven by a fake clock: each displayed frame costs `work` seconds, and presenting it
// waits for the next refresh when there is vsync (refresh 0: no vsync, presenting returns at once).
class FakeDisplay final : public FrameClock {
  public:
    FakeDisplay(double refresh_, double work_) : m_refresh(refresh_), m_work(work_) {}

    double Now() override { return m_now; }
    void SleepUntil(double t_) override {
        if (t_ > m_now) {
            slept += t_ - m_now;
            m_now = t_;
        }
    }
    void Work() { m_now += m_work; }
    void Present() {
        if (m_refresh <= 0) return;
        const double period = 1.0 / m_refresh;
        m_now = (std::floor(m_now / period + 1e-9) + 1) * period;
    }
    void Stall(double seconds_) { m_now += seconds_; }

    double slept = 0;

  private:
    double m_refresh;
    double m_work;
    double m_now = 100.0;  // not zero: a loop must not rely on the clock starting there
};

struct Played {
    std::vector<int> stepsPerFrame;
    int Total() const {
        int n = 0;
        for (int s : stepsPerFrame) n += s;
        return n;
    }
};

// The windowed loop's shape: begin, step, draw, present, end.
Played play(FakeDisplay& display_, FramePacer& pacer_, double seconds_) {
    Played r;
    const double end = display_.Now() + seconds_;
    while (display_.Now() < end) {
        r.stepsPerFrame.push_back(pacer_.BeginFrame());
        display_.Work();
        display_.Present();
        pacer_.EndFrame();
    }
    return r;
}

}  // namespace

TEST(FramePacer, GameTimeFollowsRealTimeOnFastAndSlowDisplaysWithAndWithoutVsync) {
    struct Case {
        const char* name;
        double refresh;  // 0: no vsync
        double work;
        int maxStepsInAFrame;
    };
    const Case cases[] = {
        {"144 Hz vsync", 144, 0.001, 1},
        {"60 Hz vsync", 60, 0.004, 1},
        {"30 Hz vsync", 30, 0.002, 2},
        {"no vsync, cheap frames", 0, 0.0005, 1},
        {"no vsync, frames of 40 ms", 0, 0.040, 3},
    };
    constexpr double step = 1.0 / 60.0;
    for (const Case& c : cases) {
        FakeDisplay display(c.refresh, c.work);
        FramePacer pacer(display, step);
        const double start = display.Now();
        const Played r = play(display, pacer, 3.0);
        const double elapsed = display.Now() - start;
        // Three seconds are 180 steps on every display, less what the last frame has not run yet:
        // frame-counted motion looks the same.
        EXPECT_NEAR(r.Total(), elapsed / step, c.maxStepsInAFrame + 0.5) << c.name;
        int most = 0;
        for (int s : r.stepsPerFrame) most = std::max(most, s);
        EXPECT_EQ(most, c.maxStepsInAFrame) << c.name;
    }
}

TEST(FramePacer, ThirtyHertzTakesTwoStepsEveryFrameAndFastDisplaysNeverMoreThanOne) {
    constexpr double step = 1.0 / 60.0;
    FakeDisplay slow(30, 0.002);
    FramePacer slowPacer(slow, step);
    const Played s = play(slow, slowPacer, 1.0);
    ASSERT_GT(s.stepsPerFrame.size(), 20u);
    for (std::size_t i = 1; i < s.stepsPerFrame.size(); ++i)
        EXPECT_EQ(s.stepsPerFrame[i], 2) << "frame " << i;

    FakeDisplay fast(144, 0.001);
    FramePacer fastPacer(fast, step);
    const Played f = play(fast, fastPacer, 1.0);
    for (std::size_t i = 0; i < f.stepsPerFrame.size(); ++i)
        EXPECT_LE(f.stepsPerFrame[i], 1) << "frame " << i;
    // Frames that would show the same picture again are not drawn: about one displayed frame a step.
    EXPECT_LE(f.stepsPerFrame.size(), std::size_t(f.Total() + 2));
}

TEST(FramePacer, WithoutVsyncTheLoopSleepsInsteadOfSpinning) {
    FakeDisplay display(0, 0.002);
    FramePacer pacer(display, 1.0 / 60.0);
    const Played r = play(display, pacer, 2.0);
    // One displayed frame a step, not thousands of empty ones; the time between is slept.
    EXPECT_NEAR(double(r.stepsPerFrame.size()), 120.0, 2.0);
    for (int s : r.stepsPerFrame) EXPECT_EQ(s, 1);
    EXPECT_NEAR(display.slept, 2.0 * (1.0 - 0.002 * 60), 0.05);
}

TEST(FramePacer, AStallRunsAtMostTheCapAndDropsTheRestOfTheBacklog) {
    constexpr double step = 1.0 / 60.0;
    for (int cap : {1, 5}) {
        FakeDisplay display(60, 0.001);
        FramePacer pacer(display, step, cap);
        play(display, pacer, 0.5);
        display.Stall(2.0);
        EXPECT_EQ(pacer.BeginFrame(), cap) << "cap " << cap;
        display.Present();
        pacer.EndFrame();
        // Back to one step a frame at once: the two lost seconds are not caught up.
        const Played after = play(display, pacer, 1.0);
        for (int s : after.stepsPerFrame) EXPECT_LE(s, 1) << "cap " << cap;
        EXPECT_NEAR(after.Total(), 60, 2) << "cap " << cap;
    }
}

TEST(FramePacer, TheFirstFrameStepsAtOnceAndAClockThatStandsStillGivesNoSteps) {
    FakeDisplay display(0, 0.0);
    FramePacer pacer(display, 0.02);
    EXPECT_EQ(pacer.BeginFrame(), 1);
    EXPECT_EQ(pacer.BeginFrame(), 0);  // no time passed
    EXPECT_DOUBLE_EQ(pacer.NextStepDue(), display.Now() + 0.02);
    pacer.EndFrame();
    EXPECT_DOUBLE_EQ(display.Now(), pacer.NextStepDue());
    EXPECT_EQ(pacer.BeginFrame(), 1);
}

namespace {

// Notes on which engine frame each input event arrived, and how often the engine drew.
class InputAndDrawLog final : public EngineSystem {
  public:
    bool OnInput(const InputEvent& event_) override {
        if (event_.kind == InputEvent::Kind::Key) keyFrames.push_back(Engine::Get().FrameCount());
        return false;
    }
    void OnRender() override { ++draws; }
    std::vector<long> keyFrames;
    int draws = 0;
};

}  // namespace

TEST(FrameLoop, InputOfADisplayedFrameReachesItsFirstStepAndEachDisplayedFrameDrawsOnce) {
    struct Case {
        double refresh;
        std::vector<long> keyFrames;  // a key polled every displayed frame arrives on these frames
    };
    const Case cases[] = {
        {30, {1, 2, 4, 6, 8}},  // two steps a displayed frame after the first
        {144, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        Engine engine;
        engine.SetDrawEveryFrame(false);
        auto& log = engine.AddSystem(std::make_unique<InputAndDrawLog>());
        FakeDisplay display(c.refresh, 0.001);
        FramePacer pacer(display, 1.0 / 60.0);
        int displayed = 0;
        FrameLoop::Hooks hooks;
        hooks.finished = [&] { return displayed >= 5 && engine.FrameCount() >= 9; };
        hooks.poll = [&] {
            InputEvent key;
            key.kind = InputEvent::Kind::Key;
            key.key = "Space";
            if (displayed < 5) engine.PushInput(key);
        };
        hooks.step = [&] { engine.Frame(1.0f / 60.0f); };
        hooks.present = [&] {
            engine.RenderNow();
            display.Present();
            ++displayed;
        };
        FrameLoop loop(&pacer, std::move(hooks));
        loop.Run();
        EXPECT_EQ(log.keyFrames, c.keyFrames) << c.refresh << " Hz";
        EXPECT_EQ(log.draws, displayed) << c.refresh << " Hz";
        EXPECT_EQ(engine.FrameCount(), 9) << "the limit stops the loop between two steps";
        EXPECT_FALSE(loop.RunFrame());
    }
}
