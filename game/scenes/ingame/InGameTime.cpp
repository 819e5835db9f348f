#include "game/scenes/ingame/InGameTime.h"

#include <string>

#include "engine/scene/FieldReader.h"
#include "engine/ui/Text.h"
#include "game/services/AppSound.h"
#include "game/services/AppSoundManager.h"
#include "game/ui/UIPop.h"

namespace mirabelto::game {

void InGameTime::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_timer", m_timer);
    fields_.Reference("m_timerPulse", m_pulse);
    fields_.Reference("m_timerCaption", m_caption);
}

InGameTime& InGameTime::SetLabel(Text* timer_) {
    m_timer = Ref<Text>(timer_);
    return *this;
}

void InGameTime::Setup() {
    m_stopWatch.emplace();
    m_isStart = false;
    m_speedCount = 0;
    PreparePop(m_pulse.Get());
    showRemain();
}

void InGameTime::Start() {
    if (!m_stopWatch) return;
    m_stopWatch->Start();
    m_isStart = true;
}

void InGameTime::Stop() {
    m_isStart = false;
    if (m_stopWatch) m_stopWatch->Stop();
}

void InGameTime::Reset() {
    m_isStart = false;
    if (m_stopWatch) m_stopWatch->Reset();
}

double InGameTime::Milliseconds() const {
    return m_stopWatch ? m_stopWatch->ElapsedMilliseconds() : 0.0;
}

int InGameTime::RemainTime() const {
    const double ms = Milliseconds();
    const float elapsed = float(ms / 1000.0);
    if (elapsed >= Time) return 0;
    // In single precision on purpose: 30 only while nothing has run, 29 as soon as anything has.
    return int(Time + float(-ms / 1000.0));
}

void InGameTime::DispUpdate() {
    if (!m_isStart) return;
    const int remain = RemainTime();
    showRemain();
    // One step a frame at most, so a long frame past two thresholds takes the second one next frame.
    if (!speedStepDue(remain)) return;
    m_speedCount += 2;
    hurry();
    AppSoundManager* sound = AppSoundManager::Instance();
    if (!sound) return;
    if (auto bgm = sound->GetBGM(AppSoundBGM::INGAME)) bgm->Pitch(m_speedCount);
}

bool InGameTime::speedStepDue(int remain_) const {
    return (remain_ <= 10 && m_speedCount == 0) || (remain_ <= 5 && m_speedCount == 2) ||
           (remain_ <= 2 && m_speedCount == 4);
}

void InGameTime::hurry() {
    // Red from the first step on, and a pulse at every step, in time with the music speeding up.
    constexpr Color hurryRed{0.89f, 0.18f, 0.22f, 1.0f};
    if (Text* label = m_timer.Get()) label->SetColor(hurryRed);
    if (Text* caption = m_caption.Get()) caption->SetColor(hurryRed);
    PlayPop(m_pulse.Get(), "Pulse");
}

void InGameTime::showRemain() {
    if (Text* label = m_timer.Get()) label->SetText(std::to_string(RemainTime()));
}

}  // namespace mirabelto::game
