// The audio device the engine plays through. A device makes voices; each voice plays one clip of
// its own (with gain, pitch and looping) plus any number of one-shots beside it. platform/ has the
// OpenAL Soft device; SilentAudioDevice outputs nothing but keeps time (headless runs, tests).
//
// Threading: every call comes from the frame loop's thread.
// Lifetimes: a voice may outlive its device without dangling; it then keeps its settings but
// plays and advances no more. Destroying a voice stops what it plays.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace mirabelto {

class AudioVoice {
  public:
    // Pitch is a playback-rate factor and is kept inside this range (a pitch of 2 plays twice as
    // fast and an octave higher).
    static constexpr float MinPitch = 1.0f / 64.0f;
    static constexpr float MaxPitch = 8.0f;

    virtual ~AudioVoice() = default;

    // Replaces the voice's own clip. Stops the voice's own playback (one-shots keep playing).
    // nullptr clears it.
    virtual void SetClip(std::shared_ptr<const AudioClip> clip_) = 0;
    virtual const std::shared_ptr<const AudioClip>& Clip() const = 0;

    // Starts the voice's own clip from the beginning (restarting it when it already plays) and
    // lifts a pause. Does nothing without a clip.
    virtual void Play() = 0;
    // Stops the own clip and every one-shot of this voice; the position goes back to 0.
    virtual void Stop() = 0;
    // Holds everything this voice plays where it is. Only a playing voice can pause.
    virtual void Pause() = 0;
    virtual void UnPause() = 0;

    // Linear gain >= 0 (negative becomes 0); applies to the own clip and to the one-shots.
    virtual void SetGain(float gain_) = 0;
    virtual float Gain() const = 0;
    // Clamped to [MinPitch, MaxPitch]; applies to the own clip and to the one-shots.
    virtual void SetPitch(float pitch_) = 0;
    virtual float Pitch() const = 0;
    // The own clip restarts at its end while looping is on; one-shots never loop.
    virtual void SetLoop(bool loop_) = 0;
    virtual bool Loop() const = 0;

    // Plays `clip_` once from its start beside the own clip, at Gain() × `gain_`. One started
    // while the voice is paused waits for UnPause.
    virtual void PlayOneShot(std::shared_ptr<const AudioClip> clip_, float gain_ = 1.0f) = 0;

    // True from Play (or PlayOneShot) until the own clip and every one-shot have ended or been
    // stopped — including while paused. A looping clip never ends by itself.
    virtual bool IsPlaying() const = 0;
    // True while paused and still playing in the sense above.
    virtual bool IsPaused() const = 0;
    // Where the own clip is, in seconds of clip time (0 .. Length()); 0 when it is not playing.
    virtual double PlaybackPosition() const = 0;
};

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;

    // One voice per sound source. Never nullptr: a device that runs out of channels hands out a
    // voice that stays silent but still keeps time.
    virtual std::unique_ptr<AudioVoice> CreateVoice() = 0;

    // Once per frame with the frame time in seconds: ends finished sounds, refills streams.
    virtual void Update(double dt_) = 0;

    // Master gain over every voice, >= 0.
    virtual void SetListenerGain(float gain_) = 0;
    virtual float ListenerGain() const = 0;

    // For logs: "silent", "OpenAL: <device name>", "OpenAL loopback".
    virtual std::string Name() const = 0;
};

}  // namespace mirabelto
