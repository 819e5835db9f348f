#include "engine/audio/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/audio/AudioClipReader.h"
#include "engine/audio/OggCheck.h"
#include "engine/core/Log.h"
#include "engine/core/MemoryRoom.h"

namespace mirabelto {
namespace {

void fail(const std::string& file_, std::string_view why_) {
    Log::Error("audio: cannot load '" + file_ + "': " + std::string(why_));
}

// WAV keeps its data size in the header; libsndfile quietly shortens a clip whose data was cut
// off, which we would rather report than play.
bool wavIsComplete(const std::string& file_, std::string* why_) {
    std::ifstream in(file_, std::ios::binary);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    auto le32 = [](const unsigned char* p_) {
        return std::uint32_t(p_[0]) | std::uint32_t(p_[1]) << 8 | std::uint32_t(p_[2]) << 16 |
               std::uint32_t(p_[3]) << 24;
    };
    std::streamoff pos = 12;
    while (pos + 8 <= size) {
        unsigned char chunk[8];
        in.seekg(pos);
        if (!in.read(reinterpret_cast<char*>(chunk), 8)) break;
        const std::uint32_t length = le32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            // Writers that stream to a pipe leave the size open (0 or all ones); trust the decoder.
            if (length == 0 || length == 0xffffffffu) return true;
            if (pos + 8 + std::streamoff(length) > size) {
                *why_ = "file is truncated (" + std::to_string(size - pos - 8) + " of " +
                        std::to_string(length) + " data bytes)";
                return false;
            }
            return true;
        }
        pos += 8 + std::streamoff(length) + (length & 1);
    }
    return true;
}

// The header's frame count is only a claim: a damaged file of a few hundred bytes can promise an
// hour at a high rate, gigabytes that would fail to allocate. Decode in blocks and keep what really
// decodes; the caller compares the frames read with the claim.
template <class Sample>
sf_count_t readFrames(SNDFILE* sf_, const SF_INFO& info_, std::vector<Sample>& out_,
                      sf_count_t (*read_)(SNDFILE*, Sample*, sf_count_t)) {
    constexpr sf_count_t Block = 1 << 16;
    const std::size_t channels = std::size_t(info_.channels);
    // Up front what a real clip of that claim needs, within a bound a lie cannot push past.
    out_.reserve(std::size_t(std::min<sf_count_t>(info_.frames, 1 << 20)) * channels);
    sf_count_t total = 0;
    while (total < info_.frames) {
        const sf_count_t want = std::min(Block, info_.frames - total);
        out_.resize(std::size_t(total + want) * channels);
        RequireRoom();
        const sf_count_t got = read_(sf_, out_.data() + std::size_t(total) * channels, want);
        if (got > 0) total += got;
        if (got < want) break;
    }
    out_.resize(std::size_t(total) * channels);
    return total;
}

}  // namespace

AudioClip::AudioClip(std::string name_, int sampleRate_, int channels_, std::vector<std::int16_t> samples_)
    : m_name(std::move(name_)),
      m_sampleRate(sampleRate_),
      m_channels(channels_),
      m_format(SampleFormat::Int16),
      m_int16(std::move(samples_)) {
    assert(sampleRate_ > 0 && channels_ >= 1 && channels_ <= MaxChannels && "AudioClip: bad format");
    assert(m_int16.size() % std::size_t(channels_) == 0 && "AudioClip: partial frame");
    m_frames = m_int16.size() / std::size_t(m_channels);
}

AudioClip::AudioClip(std::string name_, int sampleRate_, int channels_, std::vector<float> samples_)
    : m_name(std::move(name_)),
      m_sampleRate(sampleRate_),
      m_channels(channels_),
      m_format(SampleFormat::Float32),
      m_float(std::move(samples_)) {
    assert(sampleRate_ > 0 && channels_ >= 1 && channels_ <= MaxChannels && "AudioClip: bad format");
    assert(m_float.size() % std::size_t(channels_) == 0 && "AudioClip: partial frame");
    m_frames = m_float.size() / std::size_t(m_channels);
}

AudioClip::AudioClip(StreamedTag, std::string name_, std::string file_, int sampleRate_, int channels_,
                     std::size_t frames_)
    : m_name(std::move(name_)),
      m_sampleRate(sampleRate_),
      m_channels(channels_),
      m_format(SampleFormat::Int16),
      m_frames(frames_),
      m_file(std::move(file_)) {}

std::unique_ptr<AudioClipReader> AudioClip::OpenReader() const {
    if (Streamed()) return AudioClipReader::OpenFile(m_file, m_name, m_channels, m_frames);
    return AudioClipReader::OverMemory(*this);
}

std::size_t AudioClip::CopyInt16(std::size_t firstFrame_, std::size_t frames_, std::int16_t* out_) const {
    if (firstFrame_ >= m_frames) return 0;
    if (Streamed()) {
        auto reader = OpenReader();
        if (!reader->Seek(firstFrame_)) return 0;
        std::size_t done = 0;
        while (done < frames_) {
            const std::size_t n = reader->Read(frames_ - done, out_ + done * std::size_t(m_channels));
            if (n == 0) break;
            done += n;
        }
        return done;
    }
    const std::size_t count = std::min(frames_, m_frames - firstFrame_);
    const std::size_t first = firstFrame_ * std::size_t(m_channels);
    const std::size_t samples = count * std::size_t(m_channels);
    if (m_format == SampleFormat::Int16) {
        std::copy_n(m_int16.begin() + std::ptrdiff_t(first), samples, out_);
    } else {
        for (std::size_t i = 0; i < samples; ++i) {
            const float s = std::clamp(m_float[first + i], -1.0f, 1.0f);
            out_[i] = std::int16_t(std::lround(s * 32767.0f));
        }
    }
    return count;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& file_, std::string name_, SampleFormat format_,
                                           double streamAbove_) {
    std::string why;
    // Checked before libsndfile reads it: its Vorbis decoding leaks on a page with a broken
    // checksum, and what it would decode from a cut or damaged file is wrong anyway.
    if (StartsLikeOgg(file_) && !OggIsComplete(file_, &why)) {
        fail(file_, why);
        return nullptr;
    }
    SF_INFO info{};
    RequireRoom();
    errno = 0;
    SNDFILE* sf = sf_open(file_.c_str(), SFM_READ, &info);
    // An allocation of its own failed: memory running short ends the game (RequireRoom throws);
    // with room to spare, the file's header asked for too much and the file is what is wrong.
    if (!sf && errno == ENOMEM) RequireRoom();
    if (!sf) {
        fail(file_, sf_strerror(nullptr));
        return nullptr;
    }
    struct Closer {
        SNDFILE* sf;
        ~Closer() { sf_close(sf); }
    } closer{sf};

    if (info.channels < 1 || info.channels > MaxChannels) {
        fail(file_, std::to_string(info.channels) + " channels (only mono and stereo play)");
        return nullptr;
    }
    if (info.samplerate <= 0 || info.frames <= 0) {
        fail(file_, "no audio frames");
        return nullptr;
    }
    // A damaged header can claim any length; nothing the game plays runs anywhere near an hour.
    if (info.frames > sf_count_t(info.samplerate) * 3600) {
        fail(file_, "implausible length of " + std::to_string(info.frames) + " frames");
        return nullptr;
    }
    const int major = info.format & SF_FORMAT_TYPEMASK;
    if (major == SF_FORMAT_WAV && !wavIsComplete(file_, &why)) {
        fail(file_, why);
        return nullptr;
    }

    const std::size_t frames = std::size_t(info.frames);
    // Music would cost most of the start-up to decode, and a headless run never plays a sample.
    if (double(info.frames) / double(info.samplerate) > streamAbove_)
        return std::shared_ptr<AudioClip>(
            new AudioClip(StreamedTag{}, std::move(name_), file_, info.samplerate, info.channels, frames));
    sf_count_t read = 0;
    std::shared_ptr<AudioClip> clip;
    if (format_ == SampleFormat::Int16) {
        std::vector<std::int16_t> pcm;
        read = readFrames(sf, info, pcm, sf_readf_short);
        if (read == info.frames)
            clip =
                std::make_shared<AudioClip>(std::move(name_), info.samplerate, info.channels, std::move(pcm));
    } else {
        std::vector<float> pcm;
        read = readFrames(sf, info, pcm, sf_readf_float);
        if (read == info.frames)
            clip =
                std::make_shared<AudioClip>(std::move(name_), info.samplerate, info.channels, std::move(pcm));
    }
    if (!clip) {
        const int err = sf_error(sf);
        fail(file_, err != SF_ERR_NO_ERROR ? std::string(sf_error_number(err))
                                           : "decoded " + std::to_string(read) + " of " +
                                                 std::to_string(info.frames) + " frames");
        return nullptr;
    }
    return clip;
}

}  // namespace mirabelto
