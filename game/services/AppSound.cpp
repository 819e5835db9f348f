/*
 * Plays a clip through an audio source on a scene object of its own and, for a managed player,
 * deactivates that object once playback has ended. Create builds object and source, a clip is set,
 * then Play or PlayOnce starts it and a coroutine on the owner polls IsPlaying frame by frame. The
 * pause flag is shared with that watch, so a paused player is not taken for a finished one. Loop
 * has to be set after Init, which clears it, and before the start, because the watch reads it only
 * as it begins.
 */
#include "game/services/AppSound.h"

#include <cassert>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "game/app/App.h"
#include "game/app/SceneObjectExtensions.h"
#include "game/services/AppSaveManager.h"
#include "game/services/AppSoundManager.h"

namespace mirabelto::game {
namespace {

// The stored volumes are read at every call, so a change in the settings applies to the next
// sound. Before the save service exists the defaults stand in.
float storedVolumeSE() {
    if (AppSaveManager* save = AppSaveManager::Instance()) return save->Sound().GetVolumeSE();
    return AppSaveSound::DEFAULT_VOLUME;
}

float storedVolumeBGM() {
    if (AppSaveManager* save = AppSaveManager::Instance()) return save->Sound().GetVolumeBGM();
    return AppSaveSound::DEFAULT_VOLUME;
}

// Six decimals keep trace lines readable (0.4, not 0.4000000059604645) and comparable by text.
double traced(float value_) {
    return std::round(double(value_) * 1e6) / 1e6;
}

}  // namespace

void AppSound::create(Behaviour* mono_, bool isManage_) {
    m_mono = mono_;
    m_isManage = isManage_;
    // Without an owner or an engine the player stays an empty shell: m_audio and m_obj are unset,
    // so later calls find no source and return early.
    if (!mono_ || !Engine::Exists()) return;
    GameObject* obj = Engine::Get().CreateObject(Name());
    SceneObjectExtensions::SetParent(obj, &mono_->gameObject());
    m_obj = obj;
    m_audio = obj->AddComponent<AudioSource>();
    Init();
}

bool AppSound::IsActive() const {
    GameObject* obj = m_obj.Get();
    return obj && obj->activeInHierarchy();
}

bool AppSound::IsPlaying() const {
    AudioSource* audio = m_audio.Get();
    return (audio && audio->isPlaying()) || m_isPause;
}

void AppSound::Init() {
    if (GameObject* obj = m_obj.Get()) obj->SetActive(true);
    reset();
}

void AppSound::reset() {
    if (AudioSource* audio = m_audio.Get()) audio->SetPlayOnAwake(false).SetLoop(false).SetPitch(1.0f);
    m_isPause = false;
}

std::string AppSound::ClipName() const {
    AudioSource* audio = m_audio.Get();
    return audio && audio->clip() ? audio->clip()->Name() : std::string();
}

void AppSound::Play(float volume_) {
    AudioSource* audio = m_audio.Get();
    if (!audio) return;
    if (audio->isPlaying()) audio->Stop();
    audio->SetVolume(volume_);
    audio->Play();
    // Without a clip nothing is traced, yet the watch still starts, so a managed player with a
    // missing sound goes back to the pool.
    if (audio->clip()) traceStart();
    startPlayCheck();
}

void AppSound::PlayOnce(float volume_) {
    AudioSource* audio = m_audio.Get();
    if (!audio) return;
    if (audio->isPlaying()) audio->Stop();
    audio->SetVolume(volume_);
    audio->PlayOneShot(audio->clip());
    if (audio->clip()) traceStart();
    startPlayCheck();
}

void AppSound::Pause() {
    if (AudioSource* audio = m_audio.Get()) audio->Pause();
    m_isPause = true;
}

void AppSound::Resume() {
    if (AudioSource* audio = m_audio.Get()) audio->UnPause();
    m_isPause = false;
}

// With the source stopped and the pause flag cleared, a waiting watch ends at its next check. The
// trace can still name the clip afterwards because reset leaves it set.
void AppSound::Stop() {
    if (AudioSource* audio = m_audio.Get()) audio->Stop();
    m_isPause = false;
    reset();
    if (Trace::Enabled()) Trace::Emit("sound.stop", {{"kind", Name()}, {"name", ClipName()}});
}

bool AppSound::SetClip(std::shared_ptr<const AudioClip> clip_) {
    AudioSource* audio = m_audio.Get();
    if (!audio) return false;
    const auto& prev = audio->clip();
    // Compared before SetClip, while the source still holds the previous clip and clip_ has not
    // been moved from.
    const bool changed = !prev || !clip_ || prev->Name() != clip_->Name();
    audio->SetClip(std::move(clip_));
    return changed;
}

void AppSound::Loop(bool loop_) {
    if (AudioSource* audio = m_audio.Get()) audio->SetLoop(loop_);
}

void AppSound::Pitch(int count_) {
    AudioSource* audio = m_audio.Get();
    if (!audio) return;
    // The steps add up linearly: count 2 gives 1 + 2 × 0.059463143, about 1.119, and count -2
    // about 0.881.
    const float pitch = 1.0f + float(count_) * PITCH_STEP;
    audio->SetPitch(pitch);
    if (Trace::Enabled())
        Trace::Emit("sound.pitch", {{"kind", Name()}, {"name", ClipName()}, {"pitch", traced(pitch)}});
}

void AppSound::SetVolume(float volume_) {
    AudioSource* audio = m_audio.Get();
    if (!audio) return;
    audio->SetVolume(volume_);
    // The level is read back from the source, so the trace shows what the source holds rather than
    // the argument.
    if (Trace::Enabled())
        Trace::Emit("sound.volume",
                    {{"kind", Name()}, {"name", ClipName()}, {"volume", traced(audio->volume())}});
}

void AppSound::traceStart(bool dropped_) const {
    if (!Trace::Enabled()) return;
    AudioSource* audio = m_audio.Get();
    // The ordered JSON type keeps insertion order, so the fields come out in the same sequence
    // each time, with "dropped" last when present.
    nlohmann::ordered_json fields = {{"kind", Name()},
                                     {"name", ClipName()},
                                     {"volume", traced(audio ? audio->volume() : 0.0f)},
                                     {"pitch", traced(audio ? audio->pitch() : 1.0f)}};
    if (dropped_) fields["dropped"] = true;
    Trace::Emit("sound", std::move(fields));
}

void AppSound::playDropped(float volume_) {
    AudioSource* audio = m_audio.Get();
    if (!audio) return;
    // The source is stopped and not started again, so the watch finds nothing playing and can
    // release the player. The volume is still set, because traceStart reports the source's level.
    if (audio->isPlaying()) audio->Stop();
    audio->SetVolume(volume_);
    if (audio->clip()) traceStart(true);
    startPlayCheck();
}

void AppSound::startPlayCheck() {
    Behaviour* mono = m_mono.Get();
    if (!mono) return;
    // The lock succeeds only while a shared_ptr owns the player, which is why Create wraps it
    // before anything can play. The pointer then moves into the routine.
    std::shared_ptr<AppSound> self = weak_from_this().lock();
    assert(self && "sound players are made through their Create");
    if (!self) return;
    mono->StartRoutine(playCheck(std::move(self)));
}

// The watch holds its player, so a caller may drop an unmanaged effect while it still sounds.
Routine AppSound::playCheck(std::shared_ptr<AppSound> self_) {
    AudioSource* audio = self_->m_audio.Get();
    // A looping clip has no natural end to wait for, so the watch leaves at once and does not
    // deactivate the object.
    if (audio && audio->loop()) co_return;
    while (self_->IsPlaying()) co_await NextFrame();
    if (!self_->m_isManage) co_return;
    // An inactive object is what GetSE looks for, so this line is what frees a pooled player. The
    // reference is looked up again because the object may have gone during the wait.
    if (GameObject* obj = self_->m_obj.Get()) obj->SetActive(false);
}

// --- music ---

std::shared_ptr<AppSoundBGM> AppSoundBGM::Create(Behaviour* mono_, bool isManage_) {
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<AppSoundBGM> sound(new AppSoundBGM());
    sound->create(mono_, isManage_);
    return sound;
}

void AppSoundBGM::Play(float volume_) {
    if (!IsActive()) return;
    // A paused track counts as playing, so asking for it again returns here without resuming it;
    // that takes Resume. After Stop the same name starts afresh, since IsPlaying is then false.
    const std::string clipName = ClipName();
    // Scenes ask for their track on every entry; the one already running carries on.
    if (IsPlaying() && m_prevClipName == clipName) return;
    App::Log("==== BGM Play [" + clipName + "]======");
    m_prevClipName = clipName;
    AppSound::Play(storedVolumeBGM() * volume_);
}

void AppSoundBGM::SetVolume(float volume_) {
    AppSound::SetVolume(storedVolumeBGM() * volume_);
}

// --- effects ---

std::shared_ptr<AppSoundSE> AppSoundSE::Create(Behaviour* mono_, bool isManage_) {
    std::shared_ptr<AppSoundSE> sound(new AppSoundSE());
    sound->create(mono_, isManage_);
    return sound;
}

void AppSoundSE::Play(float volume_) {
    float volume = storedVolumeSE() * volume_;
    const std::string name = ClipName();
    const AppSoundManager::Voicing* voicing = AppSoundManager::VoicingOf(name);
    AudioSource* audio = m_audio.Get();
    if (!voicing || !audio) {
        // Sounds without a voicing keep whatever pitch the caller set; for the others the pitch
        // chosen below replaces it.
        AppSound::Play(volume);
        return;
    }
    AppSoundManager* manager = AppSoundManager::Instance();
    // This player is left out of the count because its own earlier playback is stopped by the new
    // one. With a limit of 4, four others sounding means this request is dropped.
    if (voicing->maxCopies > 0 && manager && manager->Sounding(name, this) >= voicing->maxCopies) {
        playDropped(volume);
        return;
    }
    // Pitch first, then level, so the pitch of a sound does not depend on whether it varies in level.
    audio->SetPitch(1.0f + Random::DecorRange(-voicing->pitchSpread, voicing->pitchSpread));
    // Decibels become a factor through 10^(dB/20): ±3 dB scales the volume by about 0.71 to 1.41,
    // so 0.5 lands between 0.35 and 0.71. At zero spread no random number is drawn.
    if (voicing->levelSpreadDb > 0.0f)
        volume *=
            std::pow(10.0f, Random::DecorRange(-voicing->levelSpreadDb, voicing->levelSpreadDb) / 20.0f);
    AppSound::Play(volume);
}

void AppSoundSE::PlayOnce(float volume_) {
    // One-shots skip the voicing: no pitch or level variation, and no limit on copies.
    AppSound::PlayOnce(storedVolumeSE() * volume_);
}

}  // namespace mirabelto::game
