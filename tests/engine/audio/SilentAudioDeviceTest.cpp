/*
 * Runs voices on a device that makes no sound and checks that they keep time as real playback
 * would. A voice's position counts clip seconds and moves only when a test calls Update, by the
 * frame time times the pitch. Most tests build a clip with toneClip, start it and step the device,
 * by hand or through framesUntilSilent, so the expected results are frame counts and positions
 * worked out at 1/60 s. Pause, stop, looping and one-shots are checked by what they do to those
 * counts.
 */
#include "engine/audio/SilentAudioDevice.h"

#include <gtest/gtest.h>

#include "support/AudioTestTones.h"

namespace mirabelto {
namespace {

constexpr double Frame = 1.0 / 60.0;

// The rate goes to both the clip and the tone generator. The clip's length is its sample count
// over its rate, so two different rates would make it last something other than `seconds_`.
std::shared_ptr<const AudioClip> toneClip(double seconds_, int rate_ = 44100) {
    return std::make_shared<AudioClip>("Tone", rate_, 1,
                                       test::ToneSamples({.seconds = seconds_, .sampleRate = rate_}));
}

// Frames of 1/60 s after which the voice reports not playing; -1 when it still plays after `limit_`.
int framesUntilSilent(AudioDevice& device_, const AudioVoice& voice_, int limit_ = 1000) {
    for (int frame = 1; frame <= limit_; ++frame) {
        // Updating comes before asking, so a result of n means the voice still played after n - 1
        // updates and ended in the nth. A voice that is silent from the start gives 1, not 0.
        device_.Update(Frame);
        if (!voice_.IsPlaying()) return frame;
    }
    return -1;
}

struct Timing {
    double clipSeconds;
    float pitch;
    // Clip seconds over pitch, times 60: 0.5 s at pitch 1.5 lasts a third of a second, which is 20
    // frames.
    int framesToEnd;
};

class SilentVoiceTiming : public testing::TestWithParam<Timing> {};

TEST_P(SilentVoiceTiming, EndsExactlyWhenTheClipWouldHaveEnded) {
    SilentAudioDevice device;
    auto voice = device.CreateVoice();
    voice->SetClip(toneClip(GetParam().clipSeconds));
    voice->SetPitch(GetParam().pitch);
    voice->Play();
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_EQ(framesUntilSilent(device, *voice), GetParam().framesToEnd);
    // A clip that ran out reports position 0, not its length.
    EXPECT_DOUBLE_EQ(voice->PlaybackPosition(), 0.0);
}

// Each case comes out at a whole number of frames. 1/60 and 0.3 have no exact binary form, so
// these also catch an end that slips by one frame through rounding in the summed position.
INSTANTIATE_TEST_SUITE_P(Pitches, SilentVoiceTiming,
                         testing::Values(Timing{1.0, 1.0f, 60}, Timing{1.0, 2.0f, 30}, Timing{1.0, 0.5f, 120},
                                         Timing{0.5, 1.5f, 20}, Timing{0.3, 1.0f, 18}));

TEST(SilentAudioDevice, PositionAdvancesWithFrameTimeTimesPitch) {
    SilentAudioDevice device;
    auto voice = device.CreateVoice();
    voice->SetClip(toneClip(2.0));
    voice->SetPitch(1.5f);
    voice->Play();
    // 20 frames of 1/60 s at pitch 1.5 make 0.5 s of clip.
    for (int i = 0; i < 20; ++i) device.Update(Frame);
    EXPECT_NEAR(voice->PlaybackPosition(), 0.5, 1e-9);
    voice->SetPitch(1.0f);
    // A new pitch counts only from here on: 30 frames at pitch 1 add 0.5 s to the position already
    // reached. The 2 s clip is long enough not to end meanwhile.
    for (int i = 0; i < 30; ++i) device.Update(Frame);
    EXPECT_NEAR(voice->PlaybackPosition(), 1.0, 1e-9);
}

TEST(SilentAudioDevice, LoopingClipNeverEndsAndWraps) {
    SilentAudioDevice device;
    auto voice = device.CreateVoice();
    voice->SetClip(toneClip(1.0));
    voice->SetLoop(true);
    voice->Play();
    // Here -1 is the wanted result: still playing after all 600 frames.
    EXPECT_EQ(framesUntilSilent(device, *voice, 600), -1);
    // 600 frames are ten whole loops: back at the start.
    EXPECT_NEAR(voice->PlaybackPosition(), 0.0, 1e-6);
    for (int i = 0; i < 45; ++i) device.Update(Frame);
    EXPECT_NEAR(voice->PlaybackPosition(), 0.75, 1e-6);
    // Switching the loop off lets the current pass finish.
    voice->SetLoop(false);
    // The position was 0.75 s, so a quarter of a second is left, which is 15 frames.
    EXPECT_EQ(framesUntilSilent(device, *voice), 15);
}

TEST(SilentAudioDevice, PausedVoiceStillPlaysWithItsPositionFrozen) {
    SilentAudioDevice device;
    auto voice = device.CreateVoice();
    voice->SetClip(toneClip(1.0));
    voice->Play();
    for (int i = 0; i < 15; ++i) device.Update(Frame);
    voice->Pause();
    // Five times the clip's length: a pause that let any time through would end the voice here.
    for (int i = 0; i < 300; ++i) device.Update(Frame);
    // A paused voice counts as playing, so code that waits for IsPlaying to turn false waits
    // through the pause too.
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_TRUE(voice->IsPaused());
    EXPECT_NEAR(voice->PlaybackPosition(), 0.25, 1e-9);

    voice->UnPause();
    EXPECT_FALSE(voice->IsPaused());
    // 15 of the 60 frames were used before the pause, so 45 remain. The 300 paused ones count for
    // nothing.
    EXPECT_EQ(framesUntilSilent(device, *voice), 45);
}

TEST(SilentAudioDevice, StoppedOrIdleVoiceCannotPause) {
    SilentAudioDevice device;
    auto voice = device.CreateVoice();
    // Pausing before anything was played leaves no mark that a later Play would have to undo.
    voice->Pause();
    EXPECT_FALSE(voice->IsPaused());
    voice->SetClip(toneClip(1.0));
    voice->Play();
    voice->Pause();
    // Stop ends the pause as well as the playing.
    voice->Stop();
    EXPECT_FALSE(voice->IsPlaying());
    EXPECT_FALSE(voice->IsPaused());
    // Play after a stop starts afresh, not paused.
    voice->Play();
    EXPECT_FALSE(voice->IsPaused());
    EXPECT_EQ(framesUntilSilent(device, *voice), 60);
}

TEST(SilentAudioDevice, PlayRestartsFromTheStartAndSetClipStops) {
    SilentAudioDevice device;
    auto voice = device.CreateVoice();
    voice->SetClip(toneClip(1.0));
    voice->Play();
    for (int i = 0; i < 40; ++i) device.Update(Frame);
    // Play on a voice that is already playing starts over. After 40 frames only 20 would be left,
    // so the count of 60 below shows the restart.
    voice->Play();
    EXPECT_DOUBLE_EQ(voice->PlaybackPosition(), 0.0);
    EXPECT_EQ(framesUntilSilent(device, *voice), 60);

    voice->Play();
    // A new clip stops the voice even in the middle of playing, and needs its own Play.
    voice->SetClip(toneClip(0.5));
    EXPECT_FALSE(voice->IsPlaying());
    voice->SetClip(nullptr);
    // Without a clip, Play does nothing and the voice stays idle.
    voice->Play();
    EXPECT_FALSE(voice->IsPlaying());
}

TEST(SilentAudioDevice, OneShotsKeepTheVoicePlayingUntilTheyEnd) {
    SilentAudioDevice device;
    auto voice = device.CreateVoice();
    voice->SetClip(toneClip(0.25));
    // The one-shot runs beside the voice's own clip: neither SetClip before it nor Play after it
    // cuts it short.
    voice->PlayOneShot(toneClip(0.5), 0.5f);
    voice->Play();
    // The own clip is over after 15 frames, the one-shot after 30.
    for (int i = 0; i < 20; ++i) device.Update(Frame);
    // The position belongs to the voice's own clip, which has ended, while IsPlaying also covers
    // one-shots.
    EXPECT_DOUBLE_EQ(voice->PlaybackPosition(), 0.0);
    EXPECT_TRUE(voice->IsPlaying());
    // 20 of the one-shot's 30 frames have passed.
    EXPECT_EQ(framesUntilSilent(device, *voice), 10);
}

TEST(SilentAudioDevice, OneShotsFollowPitchPauseAndStop) {
    SilentAudioDevice device;
    auto voice = device.CreateVoice();
    voice->SetPitch(2.0f);
    // A one-shot needs no clip set on the voice.
    voice->PlayOneShot(toneClip(1.0));
    voice->Pause();
    // More than three times what the one-shot needs, so it must be held by the pause to play on
    // afterwards.
    for (int i = 0; i < 100; ++i) device.Update(Frame);
    EXPECT_TRUE(voice->IsPaused());
    voice->UnPause();
    // 1 s at pitch 2 takes 30 frames, all of them still to come after the pause.
    EXPECT_EQ(framesUntilSilent(device, *voice), 30);

    voice->PlayOneShot(toneClip(1.0));
    voice->PlayOneShot(toneClip(2.0));
    // Stop ends every one-shot under way, not just the last one started.
    voice->Stop();
    EXPECT_FALSE(voice->IsPlaying());
}

TEST(SilentAudioDevice, ClampsGainAndPitch) {
    SilentAudioDevice device;
    auto voice = device.CreateVoice();
    voice->SetGain(-1.0f);
    EXPECT_EQ(voice->Gain(), 0.0f);
    // A pitch outside the range is moved to the nearer bound rather than ignored, so the voice
    // does not keep its earlier pitch.
    voice->SetPitch(0.0f);
    EXPECT_EQ(voice->Pitch(), AudioVoice::MinPitch);
    voice->SetPitch(100.0f);
    EXPECT_EQ(voice->Pitch(), AudioVoice::MaxPitch);
    device.SetListenerGain(-3.0f);
    EXPECT_EQ(device.ListenerGain(), 0.0f);
}

TEST(SilentAudioDevice, VoicesMayOutliveTheDevice) {
    // Held by pointer so that the device can be destroyed while a voice is still in use.
    auto device = std::make_unique<SilentAudioDevice>();
    auto voice = device->CreateVoice();
    auto other = device->CreateVoice();
    other.reset();  // a voice gone before the device is dropped from its updates
    voice->SetClip(toneClip(1.0));
    voice->Play();
    device->Update(0.5);
    device.reset();
    // The voice keeps its own state: the position from the single 0.5 s update can still be read.
    EXPECT_NEAR(voice->PlaybackPosition(), 0.5, 1e-9);
    // Stopping must work without the device, since the voice may be used after it is gone.
    voice->Stop();
    EXPECT_FALSE(voice->IsPlaying());
}

}  // namespace
}  // namespace mirabelto
