#include "engine/audio/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/core/Log.h"

namespace mirabelto {
namespace {

void fail(const std::string& file_, std::string_view why_) {
    Log::Error("audio: cannot load '" + file_ + "': " + std::string(why_));
}

// libsndfile happily decodes an Ogg stream up to wherever the file was cut and calls it done, so
// a half-downloaded or half-written clip would play as a shorter sound. Walk the page headers
// instead: every page must be whole and the last one must carry the end-of-stream flag.
bool oggIsComplete(const std::string& file_, std::string* why_) {
    std::ifstream in(file_, std::ios::binary);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    std::streamoff pos = 0;
    bool lastWasEnd = false;
    while (pos < size) {
        unsigned char header[27];
        in.seekg(pos);
        if (!in.read(reinterpret_cast<char*>(header), sizeof header) || std::memcmp(header, "OggS", 4) != 0) {
            *why_ = "broken Ogg page at byte " + std::to_string(pos);
            return false;
        }
        unsigned char lacing[255];
        const int segments = header[26];
        if (!in.read(reinterpret_cast<char*>(lacing), segments)) {
            *why_ = "file ends inside an Ogg page header";
            return false;
        }
        std::streamoff body = 0;
        for (int i = 0; i < segments; ++i) body += lacing[i];
        pos += 27 + segments + body;
        if (pos > size) {
            *why_ = "file is truncated (ends inside an Ogg page)";
            return false;
        }
        lastWasEnd = (header[5] & 0x04) != 0;
    }
    if (!lastWasEnd) {
        *why_ = "file is truncated (no end-of-stream page)";
        return false;
    }
    return true;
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

std::size_t AudioClip::CopyInt16(std::size_t firstFrame_, std::size_t frames_, std::int16_t* out_) const {
    if (firstFrame_ >= m_frames) return 0;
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

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& file_, std::string name_,
                                           SampleFormat format_) {
    SF_INFO info{};
    SNDFILE* sf = sf_open(file_.c_str(), SFM_READ, &info);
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
    std::string why;
    const int major = info.format & SF_FORMAT_TYPEMASK;
    if (major == SF_FORMAT_OGG && !oggIsComplete(file_, &why)) {
        fail(file_, why);
        return nullptr;
    }
    if (major == SF_FORMAT_WAV && !wavIsComplete(file_, &why)) {
        fail(file_, why);
        return nullptr;
    }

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
