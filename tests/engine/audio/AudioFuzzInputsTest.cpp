// The audio fuzzer's seeds and the crashes it found: each decodes to a playable clip or to nothing
// with one error line, in both sample formats.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "support/FuzzInputs.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

namespace mirabelto {
namespace {

// A FLAC file that is all header: its stream info promises an hour of 192 kHz stereo and no audio
// follows. The fuzzer found the loader allocating that claim whole.
std::string FlacHeaderClaimingAnHour() {
    std::string b = "fLaC";
    b += std::string("\x80\x00\x00\x22", 4);  // last metadata block: stream info, 34 bytes
    b += std::string("\x10\x00\x10\x00", 4);  // blocks of 4096 samples
    b += std::string(6, '\0');                // frame sizes unknown
    const std::uint64_t rate = 192000, channels = 2, bits = 16, samples = rate * 3600;
    const std::uint64_t packed = rate << 44 | (channels - 1) << 41 | (bits - 1) << 36 | samples;
    for (int shift = 56; shift >= 0; shift -= 8) b += char((packed >> shift) & 0xff);
    b += std::string(16, '\0');  // no checksum
    return b;
}

// The harness's inputs, and the header above as one more.
std::vector<std::pair<std::string, std::string>> Inputs() {
    std::vector<std::pair<std::string, std::string>> inputs;
    for (const auto& file : test::FuzzInputs("audio_clip"))
        inputs.emplace_back(file.filename().string(), test::ReadBytes(file));
    inputs.emplace_back("flac header claiming an hour", FlacHeaderClaimingAnHour());
    return inputs;
}

TEST(AudioFuzzInputs, EveryInputIsAPlayableClipOrOneError) {
    for (const auto& [name, bytes] : Inputs()) {
        test::TempDir dir;
        const std::string file =
            dir.Write(bytes.rfind("RIFF", 0) == 0 ? "clip.wav" : "clip.ogg", bytes).string();
        for (const auto format : {AudioClip::SampleFormat::Int16, AudioClip::SampleFormat::Float32}) {
            SCOPED_TRACE(name + (format == AudioClip::SampleFormat::Int16 ? " int16" : " float"));
            test::LogLines log;
            const auto clip = AudioClip::Load(file, "clip", format);
            if (!clip) {
                EXPECT_EQ(log.Errors().size(), 1u);
                continue;
            }
            EXPECT_TRUE(clip->Channels() >= 1 && clip->Channels() <= AudioClip::MaxChannels);
            EXPECT_GT(clip->SampleRate(), 0);
            ASSERT_GT(clip->FrameCount(), 0u);
            const std::size_t stored = format == AudioClip::SampleFormat::Int16 ? clip->Int16Samples().size()
                                                                                : clip->FloatSamples().size();
            EXPECT_EQ(stored, clip->FrameCount() * std::size_t(clip->Channels()));
        }
    }
}

// A header is only a claim: a file of a few hundred bytes may promise an hour of audio. Loading
// must not believe it with an allocation of gigabytes, which fails (and ends the game) on a phone;
// each input is loaded in a child process whose address space is capped. The sanitizers reserve
// terabytes of address space for themselves, so under them the cap cannot apply.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MIRABELTO_CAP_ADDRESS_SPACE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MIRABELTO_CAP_ADDRESS_SPACE 0
#endif
#endif
#ifndef MIRABELTO_CAP_ADDRESS_SPACE
#define MIRABELTO_CAP_ADDRESS_SPACE 1
#endif

TEST(AudioFuzzInputsDeathTest, NoInputMakesTheLoaderAllocateWhatItsHeaderClaims) {
    if (!MIRABELTO_CAP_ADDRESS_SPACE) GTEST_SKIP() << "the sanitizers need an uncapped address space";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& [name, bytes] : Inputs()) {
        SCOPED_TRACE(name);
        test::TempDir dir;
        const std::string file =
            dir.Write(bytes.rfind("RIFF", 0) == 0 ? "clip.wav" : "clip.ogg", bytes).string();
        const auto loadCapped = [&file] {
            const rlimit cap{rlim_t(2) << 30, rlim_t(2) << 30};
            setrlimit(RLIMIT_AS, &cap);
            AudioClip::Load(file, "clip", AudioClip::SampleFormat::Int16);
            AudioClip::Load(file, "clip", AudioClip::SampleFormat::Float32);
            std::exit(0);
        };
        EXPECT_EXIT(loadCapped(), ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
}  // namespace mirabelto
