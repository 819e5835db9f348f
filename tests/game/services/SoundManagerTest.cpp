/*
 * Exercises the sound manager and its players against a silent audio device and short generated
 * tones. Each test asks the manager for an effect or music player, drives it, and steps time with
 * Frames, which advances the engine and then the audio. Results are read from the player itself
 * and from a JSON trace that gathers events for the whole test. Managed players are put away when
 * their sound ends and can be handed out again; unmanaged ones belong to the component that asked
 * for them.
 */
#include "game/services/AppSoundManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <tuple>

#include <nlohmann/json.hpp>

#include "engine/audio/SilentAudioDevice.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/services/AppResourceManager.h"
#include "game/services/AppSaveManager.h"
#include "mirabelto/BuildConfig.h"
#include "support/AudioTestTones.h"

namespace mirabelto::game {
namespace {

// The frame counts in the tests rest on this step: a tone of 0.1 s lasts six frames, one of 1.0 s
// lasts sixty.
constexpr float Dt = 1.0f / 60.0f;

// Runs unmanaged effects in the tests; stands for a scene component.
class SoundOwner final : public Behaviour {
    MIRABELTO_COMPONENT(SoundOwner)
};

// A fresh engine with silent audio, prefs in memory, the three services as the boot adds them, and
// a content root holding a few short tones under the game's sound names.
class SoundTest : public testing::Test {
  protected:
    // The trace opens first so that it also covers the creation of the services. The tones are
    // written and the content root set before the manager exists, so its look-ups can find them.
    SoundTest() {
        Trace::OpenStream(&m_trace);
        writeTone("Audio/SE/SE_Click01.wav", 0.1);
        writeTone("Audio/SE/Voice_CountDown3.wav", 0.2);
        writeTone("Audio/SE/SE_Fall01.wav", 0.6);
        writeTone("Audio/SE/Voice_Ojisan.wav", 0.5);
        writeTone("Audio/BGM/BGM_Title01.wav", 1.0);
        writeTone("Audio/BGM/BGM_InGame01.wav", 1.0);
        engine.assets().SetRoots({m_content.Path().string()});
        engine.SetService<AudioDevice>(&audio);
        engine.SetService<PreferenceStore>(&prefs);
        GameObject* statics = engine.CreateObject("Statics");
        statics->AddComponent<AppResourceManager>();
        statics->AddComponent<AppSaveManager>();
        soundObject = engine.CreateObject("Sound");
        sound = soundObject->AddComponent<AppSoundManager>();
    }
    // Logging and tracing are switched through static calls, so they are turned off here to keep
    // one test from affecting the next. This body runs before the members are destroyed, so the
    // trace is closed while m_trace still exists.
    ~SoundTest() override {
        Log::SetEnabled(false);
        Trace::Close();
    }

    // The engine steps before the audio, so a watch running in the engine sees a sound's end only
    // on the following frame. That is why tests wait one frame more than the tone lasts, for
    // example 7 for 0.1 s or 61 for 1.0 s.
    void Frames(int n_) {
        for (int i = 0; i < n_; ++i) {
            engine.Frame(Dt);
            audio.Update(Dt);
        }
    }
    // Trace events of one kind, in order.
    std::vector<nlohmann::json> Events(const std::string& ev_) const {
        // Parses a copy of the whole trace on each call and clears nothing, so counts include
        // everything since the test began. A later check for two "sound" events therefore includes
        // the first one.
        std::vector<nlohmann::json> out;
        std::istringstream in(m_trace.str());
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            auto j = nlohmann::json::parse(line);
            if (j.value("ev", "") == ev_) out.push_back(j);
        }
        return out;
    }
    // Counts exact matches of the whole text. Log lines reach the trace as "log" events, so a test
    // that counts them must enable the log first.
    int LogCount(const std::string& text_) const {
        int n = 0;
        for (const auto& l : Events("log"))
            if (l.value("text", "") == text_) ++n;
        return n;
    }
    // Reads the gain at the device voice, after the stored volume has been applied. The player
    // needs a voice, so call this only after it has started a clip.
    static float Gain(const AppSound& s_) { return s_.audio()->voice()->Gain(); }

    std::ostringstream m_trace;
    test::TempDir m_content;
    SilentAudioDevice audio;  // services outlive the engine, as the host's do
    MemoryPreferenceStore prefs;
    Engine engine;
    GameObject* soundObject = nullptr;
    AppSoundManager* sound = nullptr;

  private:
    // ASSERT_TRUE needs a function returning void, so it cannot stand in the constructor itself. A
    // failure here leaves only this helper, and the constructor carries on with the next tone.
    void writeTone(const std::string& relative_, double seconds_) {
        const auto file = m_content / relative_;
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(test::WriteToneWav(file, {.seconds = seconds_}));
    }
};

// The music player exists from the start and is kept apart from the effect pool, which stays empty
// until the first GetSE.
TEST_F(SoundTest, CreationMakesListenerAndAnActiveMusicPlayerUnderTheManager) {
    ASSERT_EQ(AppSoundManager::Instance(), sound);
    ASSERT_NE(sound->listener(), nullptr);
    EXPECT_EQ(&sound->listener()->gameObject(), soundObject);
    auto bgm = sound->GetBGM();
    ASSERT_NE(bgm, nullptr);
    EXPECT_TRUE(bgm->isManage());
    EXPECT_TRUE(bgm->IsActive());
    EXPECT_EQ(bgm->object()->name(), "BGM");
    EXPECT_EQ(bgm->object()->parent(), soundObject);
    EXPECT_EQ(bgm->owner(), sound);
    EXPECT_FALSE(bgm->audio()->playOnAwake());
    EXPECT_TRUE(sound->SEPool().empty());
}

TEST_F(SoundTest, PoolHandsOutBusyPlayersOnceAndReusesFinishedOnes) {
    auto first = sound->GetSE(AppSoundSE::BTN_CLICK);
    first->Play(1.0f);
    auto second = sound->GetSE(AppSoundSE::INGAME_COUNT_3);
    second->Play(1.0f);
    ASSERT_NE(first, second) << "two effects in one frame need two players";
    ASSERT_EQ(sound->SEPool().size(), 2u);
    EXPECT_EQ(first->object()->name(), "SE");
    EXPECT_EQ(first->object()->parent(), soundObject);
    EXPECT_EQ(first->ClipName(), "SE_Click01");
    EXPECT_EQ(second->ClipName(), "Voice_CountDown3");

    // 0.1 s is six frames; the watch puts the player away on the next one.
    Frames(7);
    EXPECT_FALSE(first->IsActive());
    EXPECT_TRUE(second->IsActive());
    // Being handed out is enough to make a player taken: third is never played, yet it stays
    // active. So after the next 12 frames, when the 0.2 s count has ended, the pool returns second
    // and not this one.
    auto third = sound->GetSE(AppSoundSE::FALL);  // no such clip in this content: plays silently
    EXPECT_EQ(third, first) << "the finished player comes back";
    EXPECT_TRUE(third->IsActive());
    EXPECT_EQ(sound->SEPool().size(), 2u);

    Frames(12);
    EXPECT_EQ(sound->GetSE(AppSoundSE::BTN_CLICK), second);
    EXPECT_EQ(sound->SEPool().size(), 2u);
}

TEST_F(SoundTest, PausedPooledPlayerIsNotHandedOut) {
    auto se = sound->GetSE(AppSoundSE::BTN_CLICK);
    se->Play(1.0f);
    Frames(2);
    se->Pause();
    EXPECT_FALSE(se->audio()->isPlaying());
    EXPECT_TRUE(se->IsPlaying()) << "the game counts a paused player as playing";
    // Sixty frames are far longer than the 0.1 s tone, so an active player here shows that the
    // watch does not take a pause for the end.
    Frames(60);
    EXPECT_TRUE(se->IsActive());
    auto other = sound->GetSE(AppSoundSE::BTN_CLICK);
    EXPECT_NE(other, se);
    EXPECT_EQ(sound->SEPool().size(), 2u);

    se->Resume();
    EXPECT_FALSE(se->isPause());
    // Two of the tone's six frames were heard before the pause. Four more finish it and the next
    // one lets the watch put the player away, so six are enough.
    Frames(6);
    EXPECT_FALSE(se->IsActive());
    EXPECT_EQ(sound->GetSE(AppSoundSE::BTN_CLICK), se);
}

TEST_F(SoundTest, AskingForThePlayingTrackChangesNothing) {
    auto bgm = sound->GetBGM(AppSoundBGM::HOME);
    bgm->Loop(true);
    bgm->Play(1.0f);
    // Pitch also speeds up playback: 30 frames at 1.118926 reach about 0.56 s, past the 0.5 s that
    // normal speed would give.
    bgm->Pitch(2);
    Frames(30);
    const float position = bgm->audio()->time();
    ASSERT_GT(position, 0.5f);

    auto again = sound->GetBGM(AppSoundBGM::HOME);
    EXPECT_EQ(again, bgm);
    again->Play(1.0f);
    EXPECT_EQ(bgm->audio()->time(), position) << "neither GetBGM nor Play restarted it";
    EXPECT_FLOAT_EQ(bgm->audio()->pitch(), 1.118926f) << "no reset";
    EXPECT_TRUE(bgm->audio()->loop());
    EXPECT_EQ(Events("sound").size(), 1u);

    // A paused track counts as playing too.
    bgm->Pause();
    // Play on a paused track neither resumes nor restarts it, and no event is traced; a paused
    // effect is continued with Resume.
    bgm->Play(1.0f);
    EXPECT_FALSE(bgm->audio()->isPlaying());
    EXPECT_EQ(Events("sound").size(), 1u);
}

TEST_F(SoundTest, NewTrackWhileTheOldPlaysAtRaisedPitchResetsPitchAndLoop) {
    auto bgm = sound->GetBGM(AppSoundBGM::HOME);
    bgm->Loop(true);
    bgm->Play(1.0f);
    bgm->Pitch(4);
    Frames(10);

    // Asking for a different clip resets the player at once, before any Play: the pitch goes back
    // to 1 and the loop flag is cleared. A caller that wants the new track to loop must set Loop
    // again after GetBGM.
    sound->GetBGM(AppSoundBGM::INGAME);
    EXPECT_EQ(bgm->audio()->pitch(), 1.0f);
    EXPECT_FALSE(bgm->audio()->loop());
    EXPECT_TRUE(bgm->IsActive());
    EXPECT_EQ(bgm->ClipName(), "BGM_InGame01");
    bgm->Play(1.0f);
    const auto started = Events("sound");
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1]["kind"], "BGM");
    EXPECT_EQ(started[1]["name"], "BGM_InGame01");
    EXPECT_EQ(started[1]["pitch"], 1.0);
    EXPECT_EQ(bgm->prevClipName(), "BGM_InGame01");
}

TEST_F(SoundTest, StoredVolumesScaleEveryCallAndAreReadEachTime) {
    // Defaults first: half of what callers ask for.
    auto se = sound->GetSE(AppSoundSE::BTN_CLICK);
    se->Play(1.0f);
    EXPECT_FLOAT_EQ(Gain(*se), 0.5f);

    AppSaveManager::Instance()->Sound().SetVolumeSE(0.25f);
    AppSaveManager::Instance()->Sound().SetVolumeBGM(0.8f);
    // Unlike music, an effect that is already playing starts again on Play and is traced again.
    // The gain is the requested volume times the stored one: 0.5 × 0.25 = 0.125.
    se->Play(0.5f);
    EXPECT_FLOAT_EQ(Gain(*se), 0.125f);
    se->PlayOnce(1.0f);
    EXPECT_FLOAT_EQ(Gain(*se), 0.25f);
    EXPECT_TRUE(se->IsPlaying()) << "the one-shot sounds";
    se->SetVolume(0.6f);
    EXPECT_FLOAT_EQ(Gain(*se), 0.6f) << "the base volume setter is unscaled";

    auto bgm = sound->GetBGM(AppSoundBGM::HOME);
    bgm->Play(1.0f);
    EXPECT_FLOAT_EQ(Gain(*bgm), 0.8f);
    // Music scales here too, 0.5 × 0.8 = 0.4, whereas the same call on the effect above set
    // exactly 0.6.
    bgm->SetVolume(0.5f);
    EXPECT_FLOAT_EQ(Gain(*bgm), 0.4f);

    const auto started = Events("sound");
    // The four events are the two effect Plays, the PlayOnce and the music Play, in that order;
    // SetVolume adds none. Index 1 is thus the Play at half volume and index 3 the music.
    ASSERT_EQ(started.size(), 4u);
    EXPECT_EQ(started[1]["kind"], "SE");
    EXPECT_EQ(started[1]["name"], "SE_Click01");
    EXPECT_FLOAT_EQ(started[1]["volume"].get<float>(), 0.125f);
    EXPECT_FLOAT_EQ(started[3]["volume"].get<float>(), 0.8f);
}

TEST_F(SoundTest, PitchStepsAreSemitonesAndResetsReturnToOne) {
    struct Case {
        int count;
        float pitch;
    };
    auto se = sound->GetSE(AppSoundSE::BTN_CLICK);
    // Each count adds 0.059463143 to 1 linearly instead of compounding, so 4 gives 1 + 4 ×
    // 0.059463143 = 1.237853.
    for (const Case& c : {Case{2, 1.118926f}, Case{4, 1.237853f}, Case{6, 1.356779f}}) {
        se->Pitch(c.count);
        EXPECT_NEAR(se->audio()->pitch(), c.pitch, 1e-6f) << c.count;
        EXPECT_EQ(se->audio()->pitch(), 1.0f + float(c.count) * 0.059463143f) << "single precision";
    }
    se->Pitch(0);
    EXPECT_EQ(se->audio()->pitch(), 1.0f);

    se->Pitch(6);
    se->Stop();
    EXPECT_EQ(se->audio()->pitch(), 1.0f);
    se->Pitch(6);
    se->Init();
    EXPECT_EQ(se->audio()->pitch(), 1.0f);

    const auto traced = Events("sound.pitch");
    // Six events are three from the loop, one from Pitch(0) and two from Pitch(6). The resets
    // inside Stop and Init change the pitch without tracing it.
    ASSERT_EQ(traced.size(), 6u);
    EXPECT_EQ(traced[0]["kind"], "SE");
    EXPECT_EQ(traced[0]["name"], "SE_Click01");
    EXPECT_FLOAT_EQ(traced[0]["pitch"].get<float>(), 1.118926f);
}

TEST_F(SoundTest, StopKeepsTheTrackAndALaterPlayStartsItOver) {
    auto bgm = sound->GetBGM(AppSoundBGM::HOME);
    bgm->Loop(true);
    bgm->Play(1.0f);
    Frames(30);
    // Stopping from a pause shows that Stop clears the pause flag as well as the loop flag, while
    // the clip stays assigned for the later Play.
    bgm->Pause();
    bgm->Stop();
    EXPECT_FALSE(bgm->IsPlaying());
    EXPECT_FALSE(bgm->isPause());
    EXPECT_FALSE(bgm->audio()->loop());
    EXPECT_EQ(bgm->ClipName(), "BGM_Title01");
    EXPECT_EQ(bgm->prevClipName(), "BGM_Title01");
    const auto stopped = Events("sound.stop");
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0]["kind"], "BGM");
    EXPECT_EQ(stopped[0]["name"], "BGM_Title01");

    Frames(10);
    ASSERT_TRUE(bgm->IsActive()) << "a looping track's watch ended when it started";
    bgm->Play(1.0f);
    EXPECT_TRUE(bgm->IsPlaying());
    EXPECT_EQ(bgm->audio()->time(), 0.0f);
    Frames(6);
    EXPECT_NEAR(bgm->audio()->time(), 0.1f, 1e-4f);
    EXPECT_EQ(Events("sound").size(), 2u);
}

TEST_F(SoundTest, FinishedMusicPutsItsObjectAwayUntilANewTrack) {
    auto bgm = sound->GetBGM(AppSoundBGM::HOME);
    bgm->Play(1.0f);
    // Sixty frames play the 1.0 s tone and one more lets the watch put the object away. After that
    // only a different track wakes the player: Play is ignored while it is inactive, and GetBGM
    // with the same track counts as no change.
    Frames(61);
    EXPECT_FALSE(bgm->IsActive()) << "the music player is managed";
    bgm->Play(1.0f);
    EXPECT_FALSE(bgm->IsPlaying()) << "an inactive player does nothing";
    sound->GetBGM(AppSoundBGM::HOME);
    EXPECT_FALSE(bgm->IsActive()) << "the same track is no change";
    sound->GetBGM(AppSoundBGM::INGAME)->Play(1.0f);
    EXPECT_TRUE(bgm->IsActive());
    EXPECT_TRUE(bgm->IsPlaying());
}

TEST_F(SoundTest, MissingClipIsLookedUpOnceAndPlaysSilently) {
    if (!build::DebugLog) GTEST_SKIP() << "this build writes no diagnostic log";
    Log::SetEnabled(true);
    // Each round gets the same pooled player back, because Play with no clip puts it away before
    // returning; hence a pool of one after three requests. The misses are remembered too, so both
    // messages are logged only on the first round.
    for (int i = 0; i < 3; ++i) {
        auto se = sound->GetSE("SE_Nothing");
        EXPECT_EQ(se->audio()->clip(), nullptr);
        se->Play(1.0f);
        EXPECT_FALSE(se->IsPlaying());
        EXPECT_FALSE(se->IsActive()) << "nothing to wait for: put away inside the call";
    }
    EXPECT_EQ(sound->SEPool().size(), 1u);
    EXPECT_EQ(LogCount("指定したAudioClipはありません：SE/SE_Nothing"), 1);
    EXPECT_EQ(LogCount("[Audio/SE/SE_Nothing]が見つかりませんでした。"), 1);
    EXPECT_TRUE(Events("sound").empty()) << "nothing started";

    // The kind is part of the key: the same name for music is its own look-up.
    sound->GetBGM("SE_Nothing");
    sound->GetBGM("SE_Nothing");
    EXPECT_EQ(LogCount("指定したAudioClipはありません：BGM/SE_Nothing"), 1);
    EXPECT_EQ(LogCount("指定したAudioClipはありません：SE/SE_Nothing"), 1);
}

TEST_F(SoundTest, UnmanagedEffectBelongsToItsOwnerAndStaysActive) {
    GameObject* scene = engine.CreateObject("InGameMain");
    scene->SetLayer(5);
    auto* owner = scene->AddComponent<SoundOwner>();
    auto se = sound->GetSEUnmanage(AppSoundSE::INGAME_COUNT_3, owner);
    EXPECT_FALSE(se->isManage());
    EXPECT_EQ(se->owner(), owner);
    EXPECT_EQ(se->object()->parent(), scene);
    EXPECT_EQ(se->object()->layer(), 5);
    EXPECT_TRUE(sound->SEPool().empty());
    EXPECT_EQ(se->ClipName(), "Voice_CountDown3");

    se->PlayOnce(1.0f);
    std::weak_ptr<AppSoundSE> watched = se;
    // The unmanaged player is not in the pool, so once this reference is gone only the watch keeps
    // it alive. The 0.2 s tone takes 12 frames and the watch lets go on the 13th, but the game
    // object remains under its owner.
    se.reset();  // the caller lets go; the watch keeps the player until the sound ends
    ASSERT_FALSE(watched.expired());
    Frames(13);
    EXPECT_TRUE(watched.expired());
    ASSERT_EQ(scene->childCount(), 1u);
    EXPECT_TRUE(scene->child(0)->activeSelf()) << "unmanaged players stay active";
}

// The rain asks for a fall every second frame: at most MaxFalls sound at once, every one asked for
// is traced, and a dropped one's player goes straight back to the pool instead of staying taken.
TEST_F(SoundTest, FallsSoundInAFewCopiesAndEveryOneAskedForIsTraced) {
    // The loop must finish before the first fall ends, or a freed slot would lower the number
    // dropped. A 0.6 s tone lasts 36 frames at normal pitch and requests are two frames apart.
    const int asked = AppSoundManager::MaxFalls + 3;
    for (int i = 0; i < asked; ++i) {
        sound->GetSE(AppSoundSE::FALL)->Play(1.0f);
        Frames(2);
    }
    EXPECT_EQ(sound->Sounding(AppSoundSE::FALL), AppSoundManager::MaxFalls);
    const auto started = Events("sound");
    ASSERT_EQ(int(started.size()), asked);
    int dropped = 0;
    for (const auto& e : started) {
        EXPECT_EQ(e["name"], AppSoundSE::FALL);
        dropped += e.value("dropped", false) ? 1 : 0;
    }
    EXPECT_EQ(dropped, asked - AppSoundManager::MaxFalls);
    // The extra player belongs to the first fall over the limit. It is put away as soon as it is
    // dropped, so the two later ones reuse it and the pool grows no further.
    EXPECT_EQ(int(sound->SEPool().size()), AppSoundManager::MaxFalls + 1) << "dropped players are reused";
    // Once the copies have ended, falls sound again.
    Frames(60);
    EXPECT_EQ(sound->Sounding(AppSoundSE::FALL), 0);
    sound->GetSE(AppSoundSE::FALL)->Play(1.0f);
    EXPECT_EQ(sound->Sounding(AppSoundSE::FALL), 1);
}

// Call-outs vary in pitch within ±3 %, falls in pitch and level; the click plays as it is. The same
// seed gives the same variations, and drawing them leaves the shared generator where it was.
TEST_F(SoundTest, RepeatedSoundsVaryFromTheSeedWithoutMovingTheGamesDraws) {
    // Seeds, plays eight rounds of three sounds, and returns what was heard together with the next
    // draw from the shared generator. That last draw reveals whether the variations used up any
    // numbers.
    auto play = [&](std::uint64_t seed_) {
        Random::Seed(seed_);
        std::vector<std::pair<float, float>> heard;  // pitch, gain
        for (int i = 0; i < 8; ++i) {
            for (const char* name :
                 {AppSoundSE::INGAME_GOOD_OJISAN, AppSoundSE::FALL, AppSoundSE::BTN_CLICK}) {
                auto se = sound->GetSE(name);
                se->Play(1.0f);
                heard.emplace_back(se->audio()->pitch(), se->audio()->volume());
            }
            // Lets every sound end before the next round, so the limit on simultaneous falls never
            // applies: even at the lowest pitch, 0.92, a 0.6 s fall lasts about 39 frames.
            Frames(60);
        }
        return std::make_pair(heard, Random::Range(0, 1 << 30));
    };
    const auto [first, next] = play(7);
    const auto [again, nextAgain] = play(7);
    EXPECT_EQ(first, again);
    // Seeding again and drawing at once gives the first number of the sequence. It equals next
    // only if the 24 sounds played in between took nothing from the shared generator.
    Random::Seed(7);
    EXPECT_EQ(next, Random::Range(0, 1 << 30)) << "the variations drew from the shared generator";
    std::set<float> calloutPitches;
    // The list repeats call-out, fall, click, hence the step of three. All levels start from the
    // default stored volume of 0.5; a fall may vary by 3 dB either way, from about 0.354 to 0.706.
    for (std::size_t i = 0; i < first.size(); i += 3) {
        const auto [callout, fall, click] = std::tie(first[i], first[i + 1], first[i + 2]);
        EXPECT_NEAR(callout.first, 1.0f, 0.03f + 1e-6f);
        EXPECT_FLOAT_EQ(callout.second, 0.5f);
        EXPECT_NEAR(fall.first, 1.0f, 0.08f + 1e-6f);
        EXPECT_GE(fall.second, 0.5f * std::pow(10.0f, -3.0f / 20) - 1e-6f);
        EXPECT_LE(fall.second, 0.5f * std::pow(10.0f, 3.0f / 20) + 1e-6f);
        EXPECT_EQ(click, std::make_pair(1.0f, 0.5f));
        calloutPitches.insert(callout.first);
    }
    EXPECT_GT(calloutPitches.size(), 4u) << "the call-outs are not varied";
}

}  // namespace
}  // namespace mirabelto::game
