// The device without output. Voices keep time exactly as a real device would play them: each
// Update moves every playing sound on by dt × pitch of clip time, so a sound stops being "playing"
// on the frame its clip runs out, and looping sounds never stop. Used by headless runs, by tests,
// and whenever no real device opens.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace mirabelto {

class SilentAudioDevice final : public AudioDevice {
  public:
    SilentAudioDevice();
    ~SilentAudioDevice() override;

    std::unique_ptr<AudioVoice> CreateVoice() override;
    void Update(double dt_) override;
    void SetListenerGain(float gain_) override;
    float ListenerGain() const override { return m_listenerGain; }
    std::string Name() const override { return "silent"; }

    // Registry of live voices, shared with them so that either side may go first.
    struct Voices;

  private:
    std::shared_ptr<Voices> m_voices;
    float m_listenerGain = 1.0f;
};

}  // namespace mirabelto
