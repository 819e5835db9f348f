// A sound emitter on an object: one clip of its own (with volume, pitch and looping) plus one-shots
// beside it, played through one AudioVoice of the engine's audio device.
//
// Device: the AudioDevice the host gives with Engine::SetService<AudioDevice> (the host also calls
// its Update once a frame). Without one, the first source makes a private SilentAudioDevice that
// the engine updates itself at the end of every frame, so playback still takes time and ends (a
// device set later is not picked up by voices that already exist).
//
// Contract:
// - The voice is created the first time it is needed and released in OnDestroy; settings made
//   before that are kept and handed to it.
// - Play, PlayOneShot and UnPause only act while the source is active and enabled; otherwise they
//   do nothing (nothing is queued for later).
// - Deactivating the object or disabling the source stops everything it plays (own clip and
//   one-shots); it is not resumed on reactivation, except through playOnAwake.
// - isPlaying() is true while the own clip or a one-shot plays and the source is not paused; a
//   paused source is not playing. isPaused() tells the pause apart.
// - playOnAwake (default false) starts the clip each time the source becomes active and enabled.
//
// Template fields: "clip" (asset path), "volume", "pitch", "loop", "playOnAwake".
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace mirabelto {

class AudioSource final : public Component {
    MIRABELTO_COMPONENT(AudioSource)

  public:
    ~AudioSource() override;

    // The device sources play through: the host's service, else the engine's private silent one
    // (made on first use). nullptr only when no Engine exists.
    static AudioDevice* Device();

    const std::shared_ptr<const AudioClip>& clip() const { return m_clip; }
    // Replaces the clip; a clip of its own that was playing stops (one-shots keep playing).
    // Setting the clip it already has changes nothing and keeps it playing.
    AudioSource& SetClip(std::shared_ptr<const AudioClip> clip_);

    float volume() const { return m_volume; }
    // Kept in [0, 1]. NaN and the infinities are refused (the volume stays as it was): a clamp
    // lets NaN through, and it would reach the device and the trace.
    AudioSource& SetVolume(float volume_);
    float pitch() const { return m_pitch; }
    // Playback-rate factor; the device keeps it within AudioVoice::MinPitch..MaxPitch. A value that
    // is not finite is refused.
    AudioSource& SetPitch(float pitch_);
    bool loop() const { return m_loop; }
    AudioSource& SetLoop(bool loop_);
    bool playOnAwake() const { return m_playOnAwake; }
    AudioSource& SetPlayOnAwake(bool playOnAwake_);

    // Starts the clip from its beginning (restarting it when it already plays); lifts a pause.
    void Play();
    // Stops the clip and every one-shot; the position goes back to 0 and a pause is lifted.
    void Stop();
    // Holds everything the source plays where it is; only a playing source pauses.
    void Pause();
    void UnPause();
    // Plays clip_ once beside the own clip at volume × volumeScale_; nullptr, or a scale that is not
    // finite, does nothing.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip_, float volumeScale_ = 1.0f);

    bool isPlaying() const;
    bool isPaused() const;
    // Seconds into the own clip; 0 when it is not playing.
    float time() const;

    // The voice, once made (tests and diagnostics); nullptr before the first use.
    const AudioVoice* voice() const { return m_voice.get(); }

    void Deserialize(FieldReader& fields_) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    AudioVoice* ensureVoice();

    std::unique_ptr<AudioVoice> m_voice;
    std::shared_ptr<const AudioClip> m_clip;
    float m_volume = 1.0f;
    float m_pitch = 1.0f;
    bool m_loop = false;
    bool m_playOnAwake = false;
};

}  // namespace mirabelto
