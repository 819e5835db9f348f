// A voice on one AL source. Short clips play from the context's shared buffer; clips longer than
// the stream threshold, and clips that stream from their file, are fed through StreamBuffers
// queued buffers that Refresh tops up from the voice's own reader, wrapping to the clip's start
// when looping. One-shots live in the context's pool, keyed by this voice.
#pragma once

#include <AL/al.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/audio/AudioClipReader.h"
#include "engine/audio/AudioDevice.h"

namespace mirabelto {

class OpenAlContext;
class OpenAlClipBuffer;

class OpenAlVoice final : public AudioVoice {
  public:
    static constexpr int StreamBuffers = 4;
    // About 0.19 s at 44.1 kHz each, so the queue covers frame hitches of most of a second.
    static constexpr std::size_t StreamBufferFrames = 8192;

    // `source_` is a fresh AL source, owned from now on; `streamThreshold_` in seconds.
    OpenAlVoice(std::shared_ptr<OpenAlContext> context_, ALuint source_, double streamThreshold_);
    ~OpenAlVoice() override;

    void SetClip(std::shared_ptr<const AudioClip> clip_) override;
    const std::shared_ptr<const AudioClip>& Clip() const override { return m_clip; }
    void Play() override;
    void Stop() override;
    void Pause() override;
    void UnPause() override;
    void SetGain(float gain_) override;
    float Gain() const override { return m_gain; }
    void SetPitch(float pitch_) override;
    float Pitch() const override { return m_pitch; }
    void SetLoop(bool loop_) override;
    bool Loop() const override { return m_loop; }
    void PlayOneShot(std::shared_ptr<const AudioClip> clip_, float gain_) override;
    bool IsPlaying() const override;
    bool IsPaused() const override;
    double PlaybackPosition() const override;

    // Called by the context once per Update: refills the stream and notices the end of the clip.
    void Refresh();

  private:
    ALint sourceState() const;
    bool ownPlaying() const;
    // Stops the own clip. With `fade_`, an audible one is handed to the context to fade out over a
    // mix update (a cut at full level clicks) and the voice goes on with a fresh source.
    void stopOwn(bool fade_ = true);
    // Fills `buffer_` from the stream cursor and queues it; false when nothing was left.
    bool queueStreamBuffer(ALuint buffer_);

    std::shared_ptr<OpenAlContext> m_context;
    ALuint m_source;
    double m_streamThreshold;
    std::shared_ptr<const AudioClip> m_clip;
    std::shared_ptr<OpenAlClipBuffer> m_buffer;  // whole-clip playback
    bool m_streamed = false;
    std::array<ALuint, StreamBuffers> m_streamBuffers{};
    std::deque<std::size_t> m_queuedStarts;     // first clip frame of each queued stream buffer
    std::size_t m_cursor = 0;                   // next clip frame to queue
    std::unique_ptr<AudioClipReader> m_reader;  // positioned at m_cursor while streaming
    bool m_streamDrained = false;               // every frame of a non-looping stream is queued
    std::vector<std::int16_t> m_scratch;
    bool m_active = false;  // the own clip was started and has not ended or been stopped
    bool m_paused = false;
    float m_gain = 1.0f;
    float m_pitch = 1.0f;
    bool m_loop = false;
};

}  // namespace mirabelto
