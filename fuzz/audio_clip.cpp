// Audio clips: any bytes named like a sound decode to a playable clip (mono or stereo, a rate,
// whole frames) or to nothing with an error line; the first byte picks the format asked for.
#include "FuzzSupport.h"
#include "engine/audio/AudioClip.h"

using namespace mirabelto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data_, std::size_t size_) {
    const std::string_view bytes = fuzz::Text(data_, size_);
    const bool wav = bytes.substr(0, 4) == "RIFF";
    const std::string file = fuzz::Scratch::Get().Write(wav ? "clip.wav" : "clip.ogg", bytes);
    const auto format = size_ > 0 && (data_[size_ - 1] & 1) ? AudioClip::SampleFormat::Float32
                                                            : AudioClip::SampleFormat::Int16;
    const auto clip = AudioClip::Load(file, "clip", format);
    if (!clip) return 0;
    MIRABELTO_FUZZ_CHECK(clip->Channels() >= 1 && clip->Channels() <= AudioClip::MaxChannels);
    MIRABELTO_FUZZ_CHECK(clip->SampleRate() > 0 && clip->FrameCount() > 0);
    const std::size_t stored =
        format == AudioClip::SampleFormat::Int16 ? clip->Int16Samples().size() : clip->FloatSamples().size();
    MIRABELTO_FUZZ_CHECK(stored == clip->FrameCount() * std::size_t(clip->Channels()));
    std::int16_t out[2 * 64];
    MIRABELTO_FUZZ_CHECK(clip->CopyInt16(clip->FrameCount() - 1, 64, out) == 1);
    return 0;
}
