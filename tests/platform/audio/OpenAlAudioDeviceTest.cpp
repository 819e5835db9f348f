#include "platform/audio/OpenAlAudioDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "engine/core/Trace.h"
#include "platform/audio/OpenAlContext.h"
#include "support/AudioTestTones.h"

namespace mirabelto {
namespace {

constexpr int Rate = 48000;
constexpr int Chunk = Rate / 100;  // render and update in 10 ms steps, like a fast frame loop

double rms(const std::vector<float>& samples_, std::size_t from_ = 0) {
    if (samples_.size() <= from_) return 0.0;
    double sum = 0;
    for (std::size_t i = from_; i < samples_.size(); ++i) sum += double(samples_[i]) * samples_[i];
    return std::sqrt(sum / double(samples_.size() - from_));
}

class OpenAlLoopback : public testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        m_device = OpenAlAudioDevice::OpenLoopback(Rate, &why);
        ASSERT_NE(m_device, nullptr) << why;
        ASSERT_TRUE(m_device->IsLoopback());
        ASSERT_EQ(m_device->SampleRate(), Rate);
    }

    // A tone written as WAV and decoded, the way game sounds arrive.
    std::shared_ptr<const AudioClip> tone(const test::Tone& tone_,
                                          double streamAbove_ = AudioClip::NeverStream) {
        const auto file = m_dir / ("tone" + std::to_string(m_files++) + ".wav");
        EXPECT_TRUE(test::WriteToneWav(file, tone_));
        auto clip = AudioClip::Load(file.string(), "Tone", AudioClip::SampleFormat::Int16, streamAbove_);
        EXPECT_NE(clip, nullptr);
        return clip;
    }

    // Renders `seconds_` of output in chunks, updating the device after each as the frame loop does.
    std::vector<float> render(double seconds_) {
        std::vector<float> out;
        const int chunks = int(std::lround(seconds_ * Rate / Chunk));
        for (int i = 0; i < chunks; ++i) {
            const std::size_t at = out.size();
            out.resize(at + 2 * Chunk);
            m_device->Render(out.data() + at, Chunk);
            m_device->Update(double(Chunk) / Rate);
        }
        return out;
    }

    // Seconds of rendering until the voice stops playing; -1 when it still plays after `limit_`.
    double playingTime(const AudioVoice& voice_, double limit_) {
        for (int i = 1; i <= int(limit_ * Rate / Chunk); ++i) {
            render(double(Chunk) / Rate);
            if (!voice_.IsPlaying()) return double(i * Chunk) / Rate;
        }
        return -1;
    }

    test::TempDir m_dir;
    int m_files = 0;
    std::unique_ptr<OpenAlAudioDevice> m_device;
};

TEST_F(OpenAlLoopback, PlayedClipIsAudibleAndSilenceOtherwise) {
    auto voice = m_device->CreateVoice();
    voice->SetClip(tone({.seconds = 0.5}));
    EXPECT_LT(rms(render(0.1)), 1e-6);
    voice->Play();
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_GT(rms(render(0.4)), 0.1);
    EXPECT_NEAR(voice->PlaybackPosition(), 0.4, 0.02);
    render(0.2);
    EXPECT_FALSE(voice->IsPlaying());
    EXPECT_LT(rms(render(0.1)), 1e-6);
}

struct GainCase {
    float voiceGain;
    float listenerGain;
};

class OpenAlLoopbackGain : public OpenAlLoopback, public testing::WithParamInterface<GainCase> {};

TEST_P(OpenAlLoopbackGain, ScalesTheOutputLevel) {
    auto clip = tone({.seconds = 2.0});
    auto voice = m_device->CreateVoice();
    voice->SetClip(clip);
    voice->Play();
    const double full = rms(render(0.5));
    voice->Stop();
    render(0.05);  // the stopped clip fades out over the next mix update

    m_device->SetListenerGain(GetParam().listenerGain);
    voice->SetGain(GetParam().voiceGain);
    voice->Play();
    const double scaled = rms(render(0.5));
    EXPECT_NEAR(scaled / full, double(GetParam().voiceGain * GetParam().listenerGain), 0.02) << full;
}

INSTANTIATE_TEST_SUITE_P(Gains, OpenAlLoopbackGain,
                         testing::Values(GainCase{1.0f, 1.0f}, GainCase{0.25f, 1.0f}, GainCase{0.5f, 0.5f},
                                         GainCase{0.0f, 1.0f}, GainCase{1.0f, 0.3f}));

TEST_F(OpenAlLoopback, PitchShortensThePlayingTime) {
    auto clip = tone({.seconds = 1.0});
    for (float pitch : {1.0f, 2.0f, 0.5f}) {
        auto voice = m_device->CreateVoice();
        voice->SetClip(clip);
        voice->SetPitch(pitch);
        voice->Play();
        EXPECT_NEAR(playingTime(*voice, 3.0), 1.0 / pitch, 0.03) << "pitch " << pitch;
    }
}

TEST_F(OpenAlLoopback, PausedVoiceRendersSilenceAndStillPlays) {
    auto voice = m_device->CreateVoice();
    voice->SetClip(tone({.seconds = 0.5}));
    voice->Play();
    render(0.2);
    voice->Pause();
    const std::vector<float> paused = render(1.0);
    // Skip the few milliseconds the mixer takes to fade out rather than click.
    EXPECT_LT(rms(paused, 2 * Chunk), 1e-6);
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_TRUE(voice->IsPaused());
    EXPECT_NEAR(voice->PlaybackPosition(), 0.2, 0.02);

    voice->UnPause();
    EXPECT_FALSE(voice->IsPaused());
    EXPECT_GT(rms(render(0.1)), 0.1);
    // Only the remaining 0.3 s of the clip are left to play.
    EXPECT_NEAR(playingTime(*voice, 1.0), 0.2, 0.03);
}

TEST_F(OpenAlLoopback, OneShotsPlayBesideTheClipAndCountAsPlaying) {
    auto voice = m_device->CreateVoice();
    voice->SetClip(tone({.seconds = 0.2, .frequency = 300}));
    voice->Play();
    voice->PlayOneShot(tone({.seconds = 0.6, .frequency = 800}), 0.5f);
    voice->PlayOneShot(tone({.seconds = 0.3, .frequency = 1200}), 0.5f);
    EXPECT_NEAR(playingTime(*voice, 2.0), 0.6, 0.03);

    voice->PlayOneShot(tone({.seconds = 1.0}));
    EXPECT_GT(rms(render(0.1)), 0.1);
    voice->Stop();
    EXPECT_FALSE(voice->IsPlaying());
    render(0.02);
    EXPECT_LT(rms(render(0.1)), 1e-6);
}

TEST_F(OpenAlLoopback, ManyOneShotsTakeOverTheOldest) {
    auto voice = m_device->CreateVoice();
    auto clip = tone({.seconds = 0.3});
    for (int i = 0; i < 3 * OpenAlContext::MaxOneShots; ++i) voice->PlayOneShot(clip, 0.01f);
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_GT(rms(render(0.1)), 0.0);
    EXPECT_NEAR(playingTime(*voice, 1.0), 0.2, 0.03);
}

// Clips past the stream threshold are fed in pieces, and so are clips read from their file as they
// play (music loaded as an asset); they must play to their end, and loop around, exactly like whole
// ones.
TEST_F(OpenAlLoopback, StreamedClipPlaysThroughAndLoops) {
    struct Case {
        const char* label;
        double seconds;
        double streamAbove;  // AudioClip::Load: clips longer than this stay in their file
    };
    const Case cases[] = {{"in memory", OpenAlAudioDevice::StreamThreshold + 2.0, AudioClip::NeverStream},
                          {"from its file", 3.0, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const double seconds = c.seconds;
        auto clip = tone({.seconds = seconds, .frequency = 330, .channels = 2}, c.streamAbove);
        ASSERT_EQ(clip->Streamed(), c.streamAbove < seconds);
        auto voice = m_device->CreateVoice();
        voice->SetClip(clip);
        voice->Play();
        const std::vector<float> played = render(seconds - 0.1);
        // Audible in every tenth of a second, including the late ones only refills could bring.
        for (std::size_t at = 0; at + 2 * Rate / 10 <= played.size(); at += 2 * Rate / 10) {
            const std::vector<float> piece(played.begin() + std::ptrdiff_t(at),
                                           played.begin() + std::ptrdiff_t(at + 2 * Rate / 10));
            ASSERT_GT(rms(piece), 0.1) << "silent at " << double(at) / (2 * Rate) << " s";
        }
        EXPECT_NEAR(voice->PlaybackPosition(), seconds - 0.1, 0.02);
        EXPECT_NEAR(playingTime(*voice, 1.0), 0.1, 0.03);

        voice->SetLoop(true);
        voice->Play();
        render(seconds + 1.5);
        EXPECT_TRUE(voice->IsPlaying());
        EXPECT_NEAR(voice->PlaybackPosition(), 1.5, 0.02);
        EXPECT_GT(rms(render(0.2)), 0.1);
    }
}

TEST_F(OpenAlLoopback, WholeClipLoopsUntilStopped) {
    auto voice = m_device->CreateVoice();
    voice->SetClip(tone({.seconds = 0.25}));
    voice->SetLoop(true);
    voice->Play();
    EXPECT_EQ(playingTime(*voice, 2.0), -1);
    EXPECT_GT(rms(render(0.1)), 0.1);
    voice->SetPitch(2.0f);
    voice->SetLoop(false);
    EXPECT_LT(playingTime(*voice, 1.0), 0.13);
}

// A clip stopped at full level fades out over the next mix update instead of being cut (a cut is a
// click), and is silent after that; the voice counts as stopped at once, and plays again at once.
TEST_F(OpenAlLoopback, StopFadesOutAndTheVoicePlaysAgainAtOnce) {
    for (double streamAbove : {AudioClip::NeverStream, 0.5}) {
        auto voice = m_device->CreateVoice();
        voice->SetClip(tone({.seconds = 2.0}, streamAbove));
        voice->Play();
        render(0.2);
        voice->Stop();
        EXPECT_FALSE(voice->IsPlaying());
        const std::vector<float> tail = render(0.01);
        float head = 0, end = 0;
        for (std::size_t i = 0; i < 40; ++i) head = std::max(head, std::fabs(tail[i]));
        for (std::size_t i = tail.size() - 40; i < tail.size(); ++i) end = std::max(end, std::fabs(tail[i]));
        EXPECT_GT(head, 0.1f) << "the stop was cut, not faded; streamed: " << (streamAbove < 1);
        EXPECT_LT(end, head * 0.2f) << "no fade within the update; streamed: " << (streamAbove < 1);
        EXPECT_LT(rms(render(0.05)), 1e-6);
        voice->Play();
        EXPECT_TRUE(voice->IsPlaying());
        EXPECT_GT(rms(render(0.1)), 0.1);
    }
}

TEST_F(OpenAlLoopback, VoiceOutlivingItsDeviceIsHarmless) {
    auto voice = m_device->CreateVoice();
    voice->SetClip(tone({.seconds = 0.5}));
    voice->Play();
    render(0.1);
    m_device.reset();
    voice->SetGain(0.5f);
    voice->Stop();
    EXPECT_FALSE(voice->IsPlaying());
    voice.reset();
}

TEST(OpenAudioDevice, HeadlessIsSilentButKeepsTime) {
    auto device = OpenAudioDevice(true);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Name(), "silent");
    auto voice = device->CreateVoice();
    voice->SetClip(
        std::make_shared<AudioClip>("T", Rate, 1, test::ToneSamples({.seconds = 0.5, .sampleRate = Rate})));
    voice->Play();
    device->Update(0.49);
    EXPECT_TRUE(voice->IsPlaying());
    device->Update(0.02);
    EXPECT_FALSE(voice->IsPlaying());
}

// Opened on a thread of its own, the device is had once, where it was asked for, and says there why
// it plays silently if it does; dropped unasked, the opening is waited for and closed.
TEST(AudioDeviceOpening, GivesTheDeviceOnceOnTheThreadThatAsks) {
    std::ostringstream trace;
    Trace::OpenStream(&trace);
    {
        AudioDeviceOpening opening(false);
        auto device = opening.Get();
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(opening.Get(), nullptr);
        const bool silent = device->Name() == "silent";
        EXPECT_EQ(trace.str().find("playing silently") != std::string::npos, silent) << trace.str();
        auto voice = device->CreateVoice();
        ASSERT_NE(voice, nullptr);
    }
    { AudioDeviceOpening dropped(false); }
    AudioDeviceOpening headless(true);
    auto device = headless.Get();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Name(), "silent");
    Trace::Close();
}

}  // namespace
}  // namespace mirabelto
