/*
 * Sums closed spans in m_elapsed and adds the open one on reading: started at 2, stopped at 3.5
 * and restarted at 5, it reads 2.5 at time 6.
 */
#include "engine/core/Stopwatch.h"

#include "engine/core/Engine.h"

namespace mirabelto {

double Stopwatch::now() {
    return Engine::Exists() ? Engine::Get().Time() : 0.0;
}

void Stopwatch::Start() {
    if (m_running) return;
    m_running = true;
    m_startedAt = now();
}

void Stopwatch::Stop() {
    if (!m_running) return;
    m_elapsed += now() - m_startedAt;
    m_running = false;
}

void Stopwatch::Reset() {
    m_running = false;
    m_elapsed = 0;
}

double Stopwatch::ElapsedSeconds() const {
    return m_running ? m_elapsed + (now() - m_startedAt) : m_elapsed;
}

}  // namespace mirabelto
