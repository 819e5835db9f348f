/*
 * Keeps time for sounds without producing any. The device and its voices share one list of raw
 * voice pointers, which a voice joins when constructed and leaves when destroyed. The control
 * calls only change a voice's state; time passes when Update walks the list and each voice moves
 * its own clip and its one-shots forward together.
 */
#include "engine/audio/SilentAudioDevice.h"

#include <algorithm>
#include <cmath>

namespace mirabelto {
namespace {

// Sums of frame times drift by a few ulps; a sound counts as over when less than this remains,
// far below one sample at any rate we play.
constexpr double EndSlack = 1e-6;

}  // namespace

// The pointers do not own the voices; whoever called CreateVoice does.
struct SilentAudioDevice::Voices {
    std::vector<class SilentVoice*> live;
};

class SilentVoice final : public AudioVoice {
  public:
    explicit SilentVoice(std::shared_ptr<SilentAudioDevice::Voices> registry_)
        : m_registry(std::move(registry_)) {
        m_registry->live.push_back(this);
    }
    // This works even after the device is gone, because the voice's own reference keeps the list
    // alive.
    ~SilentVoice() override { std::erase(m_registry->live, this); }

    // Resets the own clip only: one-shots go on, and a pause holding them stays in force.
    void SetClip(std::shared_ptr<const AudioClip> clip_) override {
        m_clip = std::move(clip_);
        m_playing = false;
        m_position = 0;
    }
    const std::shared_ptr<const AudioClip>& Clip() const override { return m_clip; }

    void Play() override {
        // An empty clip is refused here, so Advance never takes fmod by a zero length. Whatever
        // was playing carries on.
        if (!m_clip || m_clip->FrameCount() == 0) return;
        m_playing = true;
        m_position = 0;
        m_paused = false;
    }
    void Stop() override {
        m_playing = false;
        m_position = 0;
        m_paused = false;
        m_oneShots.clear();
    }
    void Pause() override {
        // Ignored when nothing plays, so a later sound is not held by a pause set during silence.
        if (IsPlaying()) m_paused = true;
    }
    void UnPause() override { m_paused = false; }

    void SetGain(float gain_) override { m_gain = std::max(gain_, 0.0f); }
    float Gain() const override { return m_gain; }
    void SetPitch(float pitch_) override { m_pitch = std::clamp(pitch_, MinPitch, MaxPitch); }
    float Pitch() const override { return m_pitch; }
    void SetLoop(bool loop_) override { m_loop = loop_; }
    bool Loop() const override { return m_loop; }

    // The volume scale has no bearing on when a sound ends, so it is not kept.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip_, float) override {
        if (!clip_ || clip_->FrameCount() == 0) return;
        // A pause outlives nothing: once everything ended, a new one-shot plays straight away.
        if (!IsPlaying()) m_paused = false;
        m_oneShots.push_back({std::move(clip_), 0.0});
    }

    bool IsPlaying() const override { return m_playing || !m_oneShots.empty(); }
    // The flag can outlast the sounds: SetClip on a paused voice without one-shots leaves it set,
    // yet nothing is there to be paused.
    bool IsPaused() const override { return m_paused && IsPlaying(); }
    double PlaybackPosition() const override { return m_playing ? m_position : 0.0; }

    void Advance(double dt_) {
        if (m_paused || dt_ <= 0) return;
        // One step serves the clip and the one-shots, so pitch bends both: a dt of 0.02 at pitch
        // 1.5 moves each by 0.03 seconds.
        const double step = dt_ * double(m_pitch);
        if (m_playing) {
            // m_clip is set whenever m_playing is, since Play demands a clip and SetClip clears
            // the flag.
            const double length = m_clip->Length();
            m_position += step;
            if (m_position >= length - EndSlack) {
                if (m_loop) {
                    // Keeps the overshoot so that loops do not lose time: in a 2 second clip, 1.99
                    // plus 0.05 gives 2.04 and wraps to 0.04. A position just short of the end,
                    // such as 1.9999995, passes through fmod unchanged, so the next line sends it
                    // to 0.
                    m_position = std::fmod(m_position, length);
                    if (m_position >= length - EndSlack) m_position = 0;
                } else {
                    m_playing = false;
                    m_position = 0;
                }
            }
        }
        for (auto& shot : m_oneShots) shot.position += step;
        std::erase_if(m_oneShots,
                      [](const OneShot& shot_) { return shot_.position >= shot_.clip->Length() - EndSlack; });
    }

  private:
    struct OneShot {
        std::shared_ptr<const AudioClip> clip;
        double position;
    };

    std::shared_ptr<SilentAudioDevice::Voices> m_registry;
    std::shared_ptr<const AudioClip> m_clip;
    std::vector<OneShot> m_oneShots;
    double m_position = 0;
    float m_gain = 1.0f;
    float m_pitch = 1.0f;
    bool m_loop = false;
    bool m_playing = false;
    bool m_paused = false;
};

SilentAudioDevice::SilentAudioDevice() : m_voices(std::make_shared<Voices>()) {}

SilentAudioDevice::~SilentAudioDevice() = default;

std::unique_ptr<AudioVoice> SilentAudioDevice::CreateVoice() {
    return std::make_unique<SilentVoice>(m_voices);
}

void SilentAudioDevice::Update(double dt_) {
    // The list must not change during this walk; Advance neither creates nor destroys voices.
    for (SilentVoice* voice : m_voices->live) voice->Advance(dt_);
}

void SilentAudioDevice::SetListenerGain(float gain_) {
    m_listenerGain = std::max(gain_, 0.0f);
}

}  // namespace mirabelto
