#include "engine/host/FramePacer.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace mirabelto {
namespace {
// Clock readings a hair short of a whole step still count as the step: a display at exactly twice
// the step must give two steps a frame, not one and then three after rounding drift.
constexpr double DUE_TOLERANCE = 1e-6;
}  // namespace

double SteadyFrameClock::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SteadyFrameClock::SleepUntil(double t_) {
    const double wait = t_ - Now();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

FramePacer::FramePacer(FrameClock& clock_, double step_, int maxSteps_)
    : m_clock(clock_), m_step(step_ > 0 ? step_ : 1.0 / 60.0), m_maxSteps(std::max(1, maxSteps_)) {}

int FramePacer::BeginFrame() {
    const double now = m_clock.Now();
    if (!m_started) {
        m_started = true;
        m_last = now;
        m_accumulator = 0;
        return 1;
    }
    m_accumulator += std::max(0.0, now - m_last);
    m_last = now;
    const double due = std::floor(m_accumulator / m_step + DUE_TOLERANCE);
    if (due > m_maxSteps) {
        // A stall: run the cap, keep only the part of a step already under way.
        m_accumulator = std::max(0.0, m_accumulator - due * m_step);
        return m_maxSteps;
    }
    const int steps = int(due);
    m_accumulator = std::max(0.0, m_accumulator - steps * m_step);
    return steps;
}

double FramePacer::NextStepDue() const {
    return m_last + std::max(0.0, m_step - m_accumulator);
}

void FramePacer::EndFrame() {
    const double due = NextStepDue();
    if (m_clock.Now() < due) m_clock.SleepUntil(due);
}

bool FrameLoop::RunFrame() {
    if (finished()) return false;
    const int steps = m_pacer ? m_pacer->BeginFrame() : 1;
    if (m_hooks.poll) m_hooks.poll();
    for (int i = 0; i < steps && !finished(); ++i)
        if (m_hooks.step) m_hooks.step();
    if (m_hooks.present) m_hooks.present();
    if (m_pacer) m_pacer->EndFrame();
    return true;
}

}  // namespace mirabelto
