// A sound: interleaved PCM held in memory, or for a long clip (music) only its format and length,
// with the samples read from its file as it plays. Shared read-only by every voice that plays it;
// clips are immutable once made, so devices may upload them once and key their caches on identity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mirabelto {

class AudioClipReader;

class AudioClip {
  public:
    enum class SampleFormat { Int16, Float32 };

    // Devices play mono and stereo only; Load refuses anything wider.
    static constexpr int MaxChannels = 2;

    // Decodes an Ogg Vorbis or WAV file with libsndfile. A missing, truncated or undecodable file
    // gives nullptr after one Log::Error line naming the file and the reason; it never throws.
    // `name_` is how the clip is known to the game (the trace, the asset store), not a path.
    // A clip longer than `streamAbove_` seconds is checked the same way (its header, and for Ogg
    // every page) but not decoded: it is Streamed(), and voices read it through OpenReader.
    static std::shared_ptr<AudioClip> Load(const std::string& file_, std::string name_,
                                           SampleFormat format_ = SampleFormat::Int16,
                                           double streamAbove_ = NeverStream);
    static constexpr double NeverStream = 1e300;

    // Clips made in code (tests, tones). The sample count must be a multiple of `channels_`;
    // `sampleRate_` > 0 and 1 <= `channels_` <= MaxChannels (programming mistakes otherwise).
    AudioClip(std::string name_, int sampleRate_, int channels_, std::vector<std::int16_t> samples_);
    AudioClip(std::string name_, int sampleRate_, int channels_, std::vector<float> samples_);

    const std::string& Name() const { return m_name; }
    // Samples come from the file as they are read; Int16Samples and FloatSamples are then empty.
    bool Streamed() const { return !m_file.empty(); }
    int SampleRate() const { return m_sampleRate; }
    int Channels() const { return m_channels; }
    SampleFormat Format() const { return m_format; }
    // Frames are one sample per channel.
    std::size_t FrameCount() const { return m_frames; }
    // Seconds at normal pitch.
    double Length() const { return double(m_frames) / double(m_sampleRate); }

    // The stored samples; only the one matching Format() is filled (neither when Streamed()).
    const std::vector<std::int16_t>& Int16Samples() const { return m_int16; }
    const std::vector<float>& FloatSamples() const { return m_float; }

    // Copies up to `frames_` frames starting at `firstFrame_` as int16, converting when stored as
    // float. Returns the frames copied (fewer at the end of the clip, 0 past it).
    // A streamed clip opens its file for the one call: fine for a one-off, a voice keeps a reader.
    std::size_t CopyInt16(std::size_t firstFrame_, std::size_t frames_, std::int16_t* out_) const;

    // A cursor over the clip's frames as int16, for one voice at a time: over the samples in
    // memory, or over the file of a streamed clip. Never nullptr; a file that cannot be read again
    // gives a reader that reads nothing (with one Log::Error line).
    std::unique_ptr<AudioClipReader> OpenReader() const;

  private:
    struct StreamedTag {};
    AudioClip(StreamedTag, std::string name_, std::string file_, int sampleRate_, int channels_,
              std::size_t frames_);

    std::string m_name;
    int m_sampleRate = 0;
    int m_channels = 0;
    SampleFormat m_format = SampleFormat::Int16;
    std::size_t m_frames = 0;
    std::vector<std::int16_t> m_int16;
    std::vector<float> m_float;
    std::string m_file;  // set for streamed clips only
};

}  // namespace mirabelto
