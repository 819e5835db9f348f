// The game's sound players. Each one is a plain object (not a component) over an AudioSource on an
// object of its own, named after its kind ("BGM" or "SE") and put under its owner's object. The
// owner component runs the player's end-of-playback watch; a managed (pooled) player deactivates
// its object once playback ends, which hands it back to AppSoundManager's pool.
//
// Lifetimes: players are shared (std::shared_ptr); a running watch keeps its player alive. The
// objects belong to the scene graph: when the owner's object goes, every call becomes a no-op.
// Dropping the last handle to a player leaves its object where it is.
//
// Volumes: the effect and music players scale what callers pass by the stored SE / BGM volume
// (AppSaveManager, read at each call).
//
// Trace (when on): `sound` {kind, name, volume, pitch} when Play/PlayOnce starts a clip,
// `sound.stop` {kind, name} on Stop, `sound.pitch` {kind, name, pitch} on Pitch.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace mirabelto::game {

class AppSound : public std::enable_shared_from_this<AppSound> {
  public:
    // About one semitone up as a playback-rate step; counts multiply it, in single precision.
    static constexpr float PITCH_STEP = 0.059463143f;

    virtual ~AppSound() = default;
    AppSound(const AppSound&) = delete;
    AppSound& operator=(const AppSound&) = delete;

    // The kind: also the object's name and the clip folder ("Audio/<Name>/...").
    virtual std::string Name() const = 0;

    // The object is active in the scene graph.
    bool IsActive() const;
    // The source plays, or the player was paused and not resumed or stopped since.
    bool IsPlaying() const;
    // Activates the object and resets the source (see Stop).
    void Init();
    // Restarts the clip from its beginning at `volume_` and starts the end-of-playback watch.
    virtual void Play(float volume_);
    // The same, but fires the clip once as a one-shot instead of starting the source.
    virtual void PlayOnce(float volume_);
    void Pause();
    void Resume();
    // Stops the source and resets it: no play on activation, loop off, pitch 1, not paused.
    // Volume and clip stay.
    void Stop();
    // Sets the clip in every case; true when it changed (there was none, the new one is absent,
    // or the names differ).
    bool SetClip(std::shared_ptr<const AudioClip> clip_);
    void Loop(bool loop_);
    // Pitch 1 + count_ semitone steps (see PITCH_STEP); 0 is exactly 1.
    void Pitch(int count_);
    // The source volume as given; traced as `sound.volume` {kind, name, volume}.
    virtual void SetVolume(float volume_);

    // Read-only views for the manager, tools and tests.
    AudioSource* audio() const { return m_audio.Get(); }
    GameObject* object() const { return m_obj.Get(); }
    Behaviour* owner() const { return m_mono.Get(); }
    bool isPause() const { return m_isPause; }
    bool isManage() const { return m_isManage; }
    // The name of the clip set, "" without one.
    std::string ClipName() const;

  protected:
    AppSound() = default;
    // For a play that is asked for and not sounded: traced as asked, then the watch hands the
    // player back at once.
    void playDropped(float volume_);
    // The creation step: remembers owner and flag, makes the object under the owner's object with
    // its source, and runs Init. The concrete players' Create call it once Name() is theirs.
    void create(Behaviour* mono_, bool isManage_);

    Ref<AudioSource> m_audio;
    Ref<GameObject> m_obj;
    bool m_isPause = false;
    bool m_isManage = false;
    Ref<Behaviour> m_mono;

  private:
    void reset();
    void startPlayCheck();
    void traceStart(bool dropped_ = false) const;
    static Routine playCheck(std::shared_ptr<AppSound> self_);
};

// The music player; AppSoundManager keeps the only one.
class AppSoundBGM final : public AppSound {
  public:
    static constexpr const char* HOME = "BGM_Title01";
    static constexpr const char* INGAME = "BGM_InGame01";
    static constexpr const char* RESULT = "BGM_Result01";

    static std::shared_ptr<AppSoundBGM> Create(Behaviour* mono_, bool isManage_);

    std::string Name() const override { return "BGM"; }
    // Nothing while the object is inactive, nor while the same track already plays (or is
    // paused); otherwise logs the track and plays it at the stored BGM volume × volume_.
    void Play(float volume_) override;
    // Source volume = stored BGM volume × volume_.
    void SetVolume(float volume_) override;

    // The track the last Play started ("" before any); Stop keeps it.
    const std::string& prevClipName() const { return m_prevClipName; }

  private:
    AppSoundBGM() = default;
    std::string m_prevClipName;
};

// A sound-effect player: pooled by AppSoundManager::GetSE, or the caller's own (GetSEUnmanage).
class AppSoundSE final : public AppSound {
  public:
    static constexpr const char* BTN_CLICK = "SE_Click01";
    static constexpr const char* BTN_CLOSE = "SE_Click01";
    static constexpr const char* BTN_GAMESTART = "SE_Click01";
    static constexpr const char* INGAME_COUNT_3 = "Voice_CountDown3";
    static constexpr const char* INGAME_COUNT_2 = "Voice_CountDown2";
    static constexpr const char* INGAME_COUNT_1 = "Voice_CountDown1";
    static constexpr const char* INGAME_START = "Voice_Start";
    static constexpr const char* INGAME_GOOD_OJISAN = "Voice_Ojisan";
    static constexpr const char* INGAME_GOOD_OBASAN = "Voice_Obasan";
    static constexpr const char* INGAME_BAD_OJISAN = "Voice_AngryOjisan01";
    static constexpr const char* INGAME_BAD_OBASAN = "Voice_AngryObasan01";
    static constexpr const char* INGAME_COMPLETE = "Voice_Complete";
    static constexpr const char* FALL = "SE_Fall01";

    static std::shared_ptr<AppSoundSE> Create(Behaviour* mono_, bool isManage_);

    std::string Name() const override { return "SE"; }
    // Both at the stored SE volume × volume_. Play follows the sound's voicing (AppSoundManager):
    // a varied pitch and level, or nothing but the trace and the return to the pool when the
    // sound already plays in as many copies as it may.
    void Play(float volume_) override;
    void PlayOnce(float volume_) override;

  private:
    AppSoundSE() = default;
};

}  // namespace mirabelto::game
