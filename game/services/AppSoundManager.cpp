/*
 * Hands out sound players with their clips already set, reusing effect players whose objects are
 * inactive and keeping a single music player. Clips come from a cache keyed by kind and name,
 * filled on first request. An effect player calls back into VoicingOf and Sounding when it plays,
 * so the pool also decides whether one more copy may sound. OnAwake has to run before a named
 * track is requested, since it creates the music player.
 */
#include "game/services/AppSoundManager.h"

#include "engine/core/GameObject.h"
#include "game/app/App.h"
#include "game/services/AppResourceManager.h"

namespace mirabelto::game {

const AppSoundManager::Voicing* AppSoundManager::VoicingOf(const std::string& name_) {
    // The call-outs answer every press, a hundred a round: ±3 % keeps them one voice but not one
    // recording. The falls rain a few dozen a second: wider spreads make them many bodies.
    static const Voicing callOut{0, 0.03f, 0.0f};
    // Pitch runs from 0.92 to 1.08 here, against 0.97 to 1.03 for the call-outs.
    static const Voicing fall{MaxFalls, 0.08f, 3.0f};
    if (name_ == AppSoundSE::INGAME_GOOD_OJISAN || name_ == AppSoundSE::INGAME_GOOD_OBASAN) return &callOut;
    if (name_ == AppSoundSE::FALL) return &fall;
    return nullptr;
}

int AppSoundManager::Sounding(const std::string& name_, const AppSound* except_) const {
    int n = 0;
    for (const auto& se : m_seList) {
        // Only pooled players are in this list, so unmanaged ones do not count towards a limit.
        // The source itself is asked below, so the pause flag alone does not make a player count.
        if (se.get() == except_ || !se->IsActive()) continue;
        const AudioSource* audio = se->audio();
        if (audio && audio->isPlaying() && se->ClipName() == name_) ++n;
    }
    return n;
}

void AppSoundManager::OnAwake() {
    m_listener = gameObject().AddComponent<AudioListener>();
    m_clipDic.clear();
    m_seList.clear();
    m_bgm = AppSoundBGM::Create(this, true);
    m_bgm->Init();
}

void AppSoundManager::ClickPlay() {
    if (auto se = GetSE(AppSoundSE::BTN_CLICK)) se->Play(1.0f);
}

std::shared_ptr<AppSoundSE> AppSoundManager::GetSE(const std::string& name_) {
    std::shared_ptr<AppSoundSE> se;
    for (const auto& candidate : m_seList)
        if (!candidate->IsActive()) {
            se = candidate;
            break;
        }
    if (!se) {
        se = AppSoundSE::Create(this, true);
        m_seList.push_back(se);
    }
    // The clip can go in before Init because the reset leaves it alone. Init then activates the
    // object, which marks the player as taken for the next GetSE.
    se->SetClip(GetClip(*se, name_));
    se->Init();
    return se;
}

std::shared_ptr<AppSoundSE> AppSoundManager::GetSEUnmanage(const std::string& name_, Behaviour* owner_) {
    if (!owner_) {
        App::Log("GetSEUnmanage without an owner: the sound manager runs [" + name_ + "]");
        owner_ = this;
    }
    auto se = AppSoundSE::Create(owner_, false);
    se->SetClip(GetClip(*se, name_));
    return se;
}

std::shared_ptr<AppSoundBGM> AppSoundManager::GetBGM(const std::string& name_) {
    if (!m_bgm) return nullptr;
    // SetClip also reports a change when the new clip is absent, so a missing track resets the
    // player at each request.
    if (m_bgm->SetClip(GetClip(*m_bgm, name_))) m_bgm->Init();
    return m_bgm;
}

std::shared_ptr<const AudioClip> AppSoundManager::GetClip(const AppSound& sound_, const std::string& name_) {
    // The click sound, for example, is kept under "SE/SE_Click01".
    const std::string key = sound_.Name() + "/" + name_;
    if (auto it = m_clipDic.find(key); it != m_clipDic.end()) return it->second;
    std::shared_ptr<const AudioClip> clip = AppResourceManager::LoadAudioClip(key);
    if (!clip) App::Log("指定したAudioClipはありません：" + key);
    // Absent clips are kept too: a missing sound costs one look-up, not one a click.
    m_clipDic[key] = clip;
    return clip;
}

}  // namespace mirabelto::game
