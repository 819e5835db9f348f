// The audio fuzzer's seeds and the crashes it found: each decodes to a playable clip or to nothing
// with one error line, in both sample formats.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>

#include "engine/audio/AudioClip.h"
#include "support/FuzzInputs.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

namespace mirabelto {
namespace {

TEST(AudioFuzzInputs, EveryInputIsAPlayableClipOrOneError) {
    const auto inputs = test::FuzzInputs("audio_clip");
    ASSERT_FALSE(inputs.empty());
    for (const auto& input : inputs) {
        const std::string bytes = test::ReadBytes(input);
        test::TempDir dir;
        const std::string file =
            dir.Write(bytes.rfind("RIFF", 0) == 0 ? "clip.wav" : "clip.ogg", bytes).string();
        for (const auto format : {AudioClip::SampleFormat::Int16, AudioClip::SampleFormat::Float32}) {
            SCOPED_TRACE(input.filename().string() +
                         (format == AudioClip::SampleFormat::Int16 ? " int16" : " float"));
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
    const auto inputs = test::FuzzInputs("audio_clip");
    ASSERT_FALSE(inputs.empty());
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        const std::string bytes = test::ReadBytes(input);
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
