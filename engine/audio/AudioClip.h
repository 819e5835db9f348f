// A decoded sound: interleaved PCM held in memory, shared read-only by every voice that plays it.
// Clips are immutable once made, so devices may upload them once and key their caches on identity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mirabelto {

class AudioClip {
  public:
    enum class SampleFormat { Int16, Float32 };

    // Devices play mono and stereo only; Load refuses anything wider.
    static constexpr int MaxChannels = 2;

    // Decodes an Ogg Vorbis or WAV file with libsndfile. A missing, truncated or undecodable file
    // gives nullptr after one Log::Error line naming the file and the reason; it never throws.
    // `name_` is how the clip is known to the game (the trace, the asset store), not a path.
    static std::shared_ptr<AudioClip> Load(const std::string& file_, std::string name_,
                                           SampleFormat format_ = SampleFormat::Int16);

    // Clips made in code (tests, tones). The sample count must be a multiple of `channels_`;
    // `sampleRate_` > 0 and 1 <= `channels_` <= MaxChannels (programming mistakes otherwise).
    AudioClip(std::string name_, int sampleRate_, int channels_, std::vector<std::int16_t> samples_);
    AudioClip(std::string name_, int sampleRate_, int channels_, std::vector<float> samples_);

    const std::string& Name() const { return m_name; }
    int SampleRate() const { return m_sampleRate; }
    int Channels() const { return m_channels; }
    SampleFormat Format() const { return m_format; }
    // Frames are one sample per channel.
    std::size_t FrameCount() const { return m_frames; }
    // Seconds at normal pitch.
    double Length() const { return double(m_frames) / double(m_sampleRate); }

    // The stored samples; only the one matching Format() is filled.
    const std::vector<std::int16_t>& Int16Samples() const { return m_int16; }
    const std::vector<float>& FloatSamples() const { return m_float; }

    // Copies up to `frames_` frames starting at `firstFrame_` as int16, converting when stored as
    // float. Returns the frames copied (fewer at the end of the clip, 0 past it).
    std::size_t CopyInt16(std::size_t firstFrame_, std::size_t frames_, std::int16_t* out_) const;

  private:
    std::string m_name;
    int m_sampleRate = 0;
    int m_channels = 0;
    SampleFormat m_format = SampleFormat::Int16;
    std::size_t m_frames = 0;
    std::vector<std::int16_t> m_int16;
    std::vector<float> m_float;
};

}  // namespace mirabelto
