// The game's sound service: one music player, a pool of effect players, the clip cache and the
// listener, all on the "Sound" object (a child of "Statics", alive for the whole run).
//
// Clips: sound `name_` of kind K ("BGM" or "SE") is the asset "Audio/K/name_", loaded once through
// AppResourceManager and cached under "K/name_". A missing clip is logged once and cached as absent:
// the players then play silently.
//
// Pool: GetSE hands out the first effect player whose object is inactive (one that finished, or a
// new one appended at the end). A player is busy from GetSE until its watch sees the playback end
// and deactivates it, so a player that is only set up, playing or paused is never handed out twice.
// Callers keep the returned players as long as they like; the pool never shrinks.
//
// Voicing: the sounds heard many times a round are varied a little each time they play (pitch,
// and for the falls level), from the decorating stream of the seeded generator, so a replay plays
// the same; the fall of the end-of-round rain sounds in at most MaxFalls copies at once, and a
// fall asked for while that many sound is dropped (still traced, with "dropped": true).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "game/app/MonoSingleton.h"
#include "game/services/AppSound.h"

namespace mirabelto::game {

class AppSoundManager final : public MonoSingleton<AppSoundManager> {
    MIRABELTO_COMPONENT(AppSoundManager)

  public:
    // How a sound varies between plays. maxCopies 0: no limit.
    struct Voicing {
        int maxCopies = 0;
        float pitchSpread = 0.0f;    // the pitch is 1 ± up to this
        float levelSpreadDb = 0.0f;  // the level ± up to this many dB
    };
    static constexpr int MaxFalls = 4;
    // The voicing of sound `name_`; nullptr for the sounds played as they are.
    static const Voicing* VoicingOf(const std::string& name_);
    // How many pooled players other than `except_` are sounding the clip named `name_`.
    int Sounding(const std::string& name_, const AppSound* except_ = nullptr) const;

    // The button click, at the stored SE volume.
    void ClickPlay();
    // A free pooled effect player, reset and active, with the clip of `name_` set.
    std::shared_ptr<AppSoundSE> GetSE(const std::string& name_);
    // A new effect player outside the pool, under owner_'s object and watched by owner_; it stays
    // active after playback. Without an owner the manager stands in (and says so in the log).
    std::shared_ptr<AppSoundSE> GetSEUnmanage(const std::string& name_, Behaviour* owner_);
    // The music player as it is.
    std::shared_ptr<AppSoundBGM> GetBGM() const { return m_bgm; }
    // The music player with the track `name_` set; reset (pitch 1, loop off, active) only when the
    // track changed, so asking for the track already set leaves it playing as it is.
    std::shared_ptr<AppSoundBGM> GetBGM(const std::string& name_);
    // The clip of `name_` for players of sound_'s kind, from the cache (absent ones too).
    std::shared_ptr<const AudioClip> GetClip(const AppSound& sound_, const std::string& name_);

    // Read-only views for tests and tools.
    const std::vector<std::shared_ptr<AppSoundSE>>& SEPool() const { return m_seList; }
    AudioListener* listener() const { return m_listener.Get(); }

  protected:
    void OnAwake() override;

  private:
    Ref<AudioListener> m_listener;
    std::map<std::string, std::shared_ptr<const AudioClip>> m_clipDic;
    std::vector<std::shared_ptr<AppSoundSE>> m_seList;
    std::shared_ptr<AppSoundBGM> m_bgm;
};

}  // namespace mirabelto::game
