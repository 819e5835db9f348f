/*
 * Drives AudioSource and AudioListener in a real engine against a device that makes no sound, and
 * checks playing state, position, gain and voice lifetime. The fixture registers a counting device
 * as the engine's AudioDevice service; a source asks it for a voice on first use and sends its
 * settings and commands there. Time moves in fixed steps through Frames, which runs the engine and
 * then the device, so positions follow from the number of frames. The final test registers no
 * device and relies on the engine's own frames.
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioListener.h"
#include "engine/audio/SilentAudioDevice.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/NodeBuilder.h"
#include "support/AudioTestTones.h"

namespace mirabelto {
namespace {

// Sixty steps make one second, so 30 frames are expected to move a clip by 0.5.
constexpr float Dt = 1.0f / 60.0f;

// Builds a mono clip at 44100 Hz in memory, without a file. The rate and channel count given here
// must match the samples ToneSamples makes, or the clip's length would not be `seconds_`.
std::shared_ptr<const AudioClip> tone(double seconds_, const char* name_ = "Tone") {
    return std::make_shared<AudioClip>(name_, 44100, 1, test::ToneSamples({.seconds = seconds_}));
}

// Counts the voices alive on a silent device, to see when sources make and release theirs.
class CountingDevice final : public AudioDevice {
  public:
    // Passes each call on to a voice of the silent device and adds two records: its own lifetime,
    // in the device's `live`, and the scale of the latest one-shot. Playback state stays in the
    // inner voice.
    class Voice final : public AudioVoice {
      public:
        // The counter is held by reference, so the device must outlive its voices.
        Voice(std::unique_ptr<AudioVoice> inner_, int& live_) : m_inner(std::move(inner_)), m_live(live_) {
            ++m_live;
        }
        ~Voice() override { --m_live; }
        void SetClip(std::shared_ptr<const AudioClip> c_) override { m_inner->SetClip(std::move(c_)); }
        const std::shared_ptr<const AudioClip>& Clip() const override { return m_inner->Clip(); }
        void Play() override { m_inner->Play(); }
        void Stop() override { m_inner->Stop(); }
        void Pause() override { m_inner->Pause(); }
        void UnPause() override { m_inner->UnPause(); }
        void SetGain(float g_) override { m_inner->SetGain(g_); }
        float Gain() const override { return m_inner->Gain(); }
        void SetPitch(float p_) override { m_inner->SetPitch(p_); }
        float Pitch() const override { return m_inner->Pitch(); }
        void SetLoop(bool l_) override { m_inner->SetLoop(l_); }
        bool Loop() const override { return m_inner->Loop(); }
        void PlayOneShot(std::shared_ptr<const AudioClip> c_, float g_) override {
            lastOneShotGain = g_;
            m_inner->PlayOneShot(std::move(c_), g_);
        }
        bool IsPlaying() const override { return m_inner->IsPlaying(); }
        bool IsPaused() const override { return m_inner->IsPaused(); }
        double PlaybackPosition() const override { return m_inner->PlaybackPosition(); }
        // Negative until the first one-shot arrives, so it can't be mistaken for a scale used in
        // these tests.
        float lastOneShotGain = -1;

      private:
        std::unique_ptr<AudioVoice> m_inner;
        int& m_live;
    };

    // `created` just grows, while `live` falls again when a voice is destroyed; comparing them
    // tells a reused voice from a replaced one.
    std::unique_ptr<AudioVoice> CreateVoice() override {
        ++created;
        return std::make_unique<Voice>(inner.CreateVoice(), live);
    }
    void Update(double dt_) override { inner.Update(dt_); }
    void SetListenerGain(float g_) override { inner.SetListenerGain(g_); }
    float ListenerGain() const override { return inner.ListenerGain(); }
    std::string Name() const override { return "counting"; }

    SilentAudioDevice inner;
    int created = 0;
    int live = 0;
};

class AudioSourceTest : public testing::Test {
  protected:
    // The engine gets the address of a device it does not own.
    AudioSourceTest() { engine.SetService<AudioDevice>(&device); }
    // The device needs its own Update: the engine does not advance a device it was given. If it
    // did, clips here would run at double speed.
    void Frames(int n_) {
        for (int i = 0; i < n_; ++i) {
            engine.Frame(Dt);
            device.Update(Dt);
        }
    }
    // `obj` is replaced on each call and refers to the newest speaker, which later steps
    // deactivate or destroy.
    AudioSource* NewSource(std::shared_ptr<const AudioClip> clip_) {
        obj = engine.CreateObject("Speaker");
        AudioSource* s = obj->AddComponent<AudioSource>();
        s->SetClip(std::move(clip_));
        return s;
    }

    // Members are destroyed in reverse order, so declaring the device first lets voices still held
    // at the engine's end reach `live` in their destructors.
    CountingDevice device;  // outlives the engine, as the host's does
    Engine engine;
    GameObject* obj = nullptr;
};

TEST_F(AudioSourceTest, PlayPauseUnPauseStopFollowTheClock) {
    AudioSource* s = NewSource(tone(1.0));
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    Frames(30);
    EXPECT_NEAR(s->time(), 0.5f, 1e-4f);

    // Paused is not playing at this level, and the clip holds its place.
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    // Two seconds pass, twice the clip's length, so a clip that kept running would have ended.
    Frames(120);
    EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    // 15 frames add 0.25 to the 0.5 where the pause began.
    Frames(15);
    EXPECT_NEAR(s->time(), 0.75f, 1e-4f);

    // Play restarts from the beginning; Stop rewinds and lifts the pause.
    s->Play();
    // The clip was already playing, at 0.75; Play does not continue it.
    EXPECT_NEAR(s->time(), 0.0f, 1e-6f);
    Frames(6);
    s->Pause();
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(s->isPaused());
    EXPECT_EQ(s->time(), 0.0f);

    // Left alone, the clip ends on the frame its second runs out.
    s->Play();
    // 59 frames are about 0.983 seconds, just short of the end, and the sixtieth reaches it.
    Frames(59);
    EXPECT_TRUE(s->isPlaying());
    Frames(1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, SettingsMadeBeforeTheVoiceReachItAndOneVoicePerSource) {
    AudioSource* s = NewSource(tone(1.0));
    // No voice exists yet, so the source has to keep these values and hand them over when Play
    // makes one.
    s->SetVolume(0.25f).SetPitch(2.0f).SetLoop(true);
    EXPECT_EQ(device.created, 0) << "the voice is made on first use";
    s->Play();
    ASSERT_NE(s->voice(), nullptr);
    EXPECT_FLOAT_EQ(s->voice()->Gain(), 0.25f);
    EXPECT_FLOAT_EQ(s->voice()->Pitch(), 2.0f);
    EXPECT_TRUE(s->voice()->Loop());
    Frames(120);  // two seconds at pitch 2 are four passes of the loop
    EXPECT_TRUE(s->isPlaying());
    s->SetVolume(1.5f);
    EXPECT_FLOAT_EQ(s->voice()->Gain(), 1.0f) << "volume is kept in [0, 1]";
    // Neither a one-shot nor another Play may ask the device for a second voice.
    s->PlayOneShot(tone(0.1));
    s->Play();
    EXPECT_EQ(device.created, 1);

    // The voice must be gone as soon as Destroy returns, as no frame runs before the check. `s`
    // may not be used after this.
    engine.Destroy(obj);
    EXPECT_EQ(device.live, 0) << "OnDestroy releases the voice";
}

// NaN passes a clamp; it and the infinities are refused where they enter, never reaching the voice.
TEST_F(AudioSourceTest, VolumesAndPitchesThatAreNotFiniteAreRefused) {
    AudioSource* s = NewSource(tone(1.0));
    // Valid values come first, so a refused one can be seen to leave them in place.
    s->SetVolume(0.25f).SetPitch(1.5f);
    s->Play();
    constexpr float Inf = std::numeric_limits<float>::infinity();
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), Inf, -Inf}) {
        SCOPED_TRACE(bad);
        s->SetVolume(bad).SetPitch(bad);
        EXPECT_EQ(s->volume(), 0.25f);
        EXPECT_EQ(s->voice()->Gain(), 0.25f);
        EXPECT_EQ(s->pitch(), 1.5f);
        EXPECT_EQ(s->voice()->Pitch(), 1.5f);
        // The valid one-shot sets the record to 0.4 in each round; if the bad one got through, it
        // would overwrite it.
        s->PlayOneShot(tone(0.5), 0.4f);
        s->PlayOneShot(tone(0.5), bad);
        // voice() gives the general interface, and the cast reaches the recorded scale.
        auto* voice = dynamic_cast<const CountingDevice::Voice*>(s->voice());
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->lastOneShotGain, 0.4f);
    }
}

TEST_F(AudioSourceTest, OneShotsPlayBesideTheClipAtTheirOwnScale) {
    // A source may have no clip of its own, which leaves one-shots as the sole sound.
    AudioSource* s = NewSource(nullptr);
    s->SetVolume(0.5f);
    s->PlayOneShot(tone(0.5), 0.4f);
    EXPECT_TRUE(s->isPlaying()) << "a one-shot alone counts as playing";
    auto* voice = dynamic_cast<const CountingDevice::Voice*>(s->voice());
    ASSERT_NE(voice, nullptr);
    EXPECT_FLOAT_EQ(voice->lastOneShotGain, 0.4f);
    EXPECT_FLOAT_EQ(voice->Gain(), 0.5f) << "the scale does not change the source's volume";
    // 30 frames are the full half second of the one-shot.
    Frames(30);
    EXPECT_FALSE(s->isPlaying());

    // A one-shot does not disturb the own clip, and Stop ends both.
    auto twoSeconds = tone(2.0);
    s->SetClip(twoSeconds);
    s->Play();
    Frames(30);
    // The very same pointer is set again; the clip must go on, whereas a restart would spoil the
    // 0.5 checked below.
    s->SetClip(twoSeconds);
    EXPECT_TRUE(s->isPlaying()) << "the clip it already has changes nothing";
    s->PlayOneShot(tone(3.0));
    EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
    // The one-shot has about three seconds left, so silence here means that Stop ended it as well
    // as the clip.
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    // A null one-shot is ignored rather than started.
    s->PlayOneShot(nullptr);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, DeactivationStopsAndOnlyPlayOnAwakeStartsAgain) {
    AudioSource* s = NewSource(tone(2.0));
    s->Play();
    s->PlayOneShot(tone(2.0));
    Frames(10);
    obj->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(s->isPaused());
    // Requests made while inactive are dropped, not kept for later, as the check after
    // reactivation shows.
    s->Play();
    s->PlayOneShot(tone(1.0));
    EXPECT_FALSE(s->isPlaying()) << "an inactive source plays nothing";
    obj->SetActive(true);
    EXPECT_FALSE(s->isPlaying()) << "stopped, not paused: nothing comes back";

    obj->SetActive(false);
    // Set while inactive, so the next activation starts the clip, and from the beginning instead
    // of where it was stopped.
    s->SetPlayOnAwake(true);
    obj->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.0f, 1e-6f);
}

TEST_F(AudioSourceTest, ListenerGainFollowsTheActiveListeners) {
    GameObject* ears = engine.CreateObject("Ears");
    ears->AddComponent<AudioListener>();
    EXPECT_EQ(device.ListenerGain(), 1.0f);
    GameObject* second = engine.CreateObject("Ears2");
    second->AddComponent<AudioListener>();
    ears->SetActive(false);
    EXPECT_EQ(device.ListenerGain(), 1.0f) << "one listener is still there";
    // Destroying a listener counts like deactivating it: the last one gone takes the gain to 0,
    // and an active one brings it back to 1.
    engine.Destroy(second);
    EXPECT_EQ(device.ListenerGain(), 0.0f);
    // The count is static and shared by all engines in the process, so listeners have to sign off
    // when their engine ends, or later tests would start with a wrong number.
    EXPECT_EQ(AudioListener::ActiveCount(), 0);
    ears->SetActive(true);
    EXPECT_EQ(device.ListenerGain(), 1.0f);
}

TEST_F(AudioSourceTest, TemplateFieldsAndPlayOnAwake) {
    test::TempDir content;
    std::filesystem::create_directories(content / "Audio/SE");
    ASSERT_TRUE(test::WriteToneWav(content / "Audio/SE/se_ok.wav", {.seconds = 0.5}));
    // Root and component types must be in place before Build, which looks up the "type" names and
    // loads the clips.
    engine.assets().SetRoots({content.Path().string()});
    RegisterEngineComponents(engine.registry());
    GameObject* built = NodeBuilder::Build(nlohmann::json::parse(R"({ "name": "Jingle", "components": [
        { "type": "AudioListener" },
        { "type": "AudioSource", "clip": "Audio/SE/se_ok", "volume": 0.3, "pitch": 1.5, "loop": true,
          "playOnAwake": true },
        { "type": "AudioSource", "clip": "Audio/SE/none" } ] })"),
                                           nullptr, "test");
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(AudioListener::ActiveCount(), 1);
    // Of the two sources this is the first in the list, the one with the full set of fields.
    auto* s = built->GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->clip(), nullptr);
    EXPECT_EQ(s->clip()->Name(), "se_ok");
    EXPECT_FLOAT_EQ(s->volume(), 0.3f);
    EXPECT_FLOAT_EQ(s->pitch(), 1.5f);
    EXPECT_TRUE(s->loop());
    EXPECT_TRUE(s->isPlaying()) << "playOnAwake starts it as the tree wakes";
    // A missing clip leaves a silent source, not a broken tree.
    ASSERT_EQ(built->components().size(), 3u);
    // Reached by index, since GetComponent gives the first source: 0 is the listener, 1 the
    // jingle, 2 the source without a clip.
    auto* silent = dynamic_cast<AudioSource*>(built->components()[2].get());
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(silent->clip(), nullptr);
}

// Without a host device the engine keeps time on a private silent one, driven by its own frames.
TEST(AudioSourceWithoutDevice, StillTakesTimeAndEnds) {
    Engine engine;
    GameObject* obj = engine.CreateObject("Speaker");
    AudioSource* s = obj->AddComponent<AudioSource>();
    s->SetClip(tone(0.5));
    s->Play();
    ASSERT_NE(AudioSource::Device(), nullptr);
    EXPECT_EQ(AudioSource::Device()->Name(), "silent");
    // 29 frames are about 0.483 of the 0.5 seconds, and one more ends the clip. No device is
    // updated by hand here, unlike in Frames.
    for (int i = 0; i < 29; ++i) engine.Frame(Dt);
    EXPECT_TRUE(s->isPlaying());
    engine.Frame(Dt);
    EXPECT_FALSE(s->isPlaying());
}

}  // namespace
}  // namespace mirabelto
