/*
 * Plays a clip and one-shots for a game object through a voice of the engine's audio device. The
 * component keeps its own copy of clip, volume, pitch and loop; their setters store there first
 * and pass the value on if a voice exists. The voice is made on the first Play or PlayOneShot,
 * when ensureVoice hands it the stored settings. Disabling stops the sound but keeps the voice,
 * and OnDestroy releases it.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClipAsset.h"
#include "engine/audio/SilentAudioDevice.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/scene/FieldReader.h"

namespace mirabelto {
namespace {

// Stands in when the host gave no device: nobody else would call Update, so it keeps time itself.
class PrivateSilentAudio final : public EngineSystem {
  public:
    void OnEndOfFrame() override { device.Update(Engine::Get().DeltaTime()); }
    SilentAudioDevice device;
};

}  // namespace

AudioSource::~AudioSource() = default;

AudioDevice* AudioSource::Device() {
    if (!Engine::Exists()) return nullptr;
    Engine& engine = Engine::Get();
    // The host's device wins whenever there is one. Otherwise the first call adds one silent
    // system to the engine, and later calls find and share it, so playback still advances.
    if (auto* device = engine.GetService<AudioDevice>()) return device;
    auto* own = engine.GetSystem<PrivateSilentAudio>();
    if (!own) own = &engine.AddSystem(std::make_unique<PrivateSilentAudio>());
    return &own->device;
}

AudioVoice* AudioSource::ensureVoice() {
    if (m_voice) return m_voice.get();
    AudioDevice* device = Device();
    if (!device) return nullptr;
    m_voice = device->CreateVoice();
    m_voice->SetGain(m_volume);
    m_voice->SetPitch(m_pitch);
    m_voice->SetLoop(m_loop);
    m_voice->SetClip(m_clip);
    return m_voice.get();
}

AudioSource& AudioSource::SetClip(std::shared_ptr<const AudioClip> clip_) {
    // Callers hand the cached clip back to ask for the track that already plays.
    if (clip_ == m_clip) return *this;
    m_clip = std::move(clip_);
    if (m_voice) m_voice->SetClip(m_clip);
    return *this;
}

AudioSource& AudioSource::SetVolume(float volume_) {
    // std::clamp would let NaN through, so non-finite values are dropped and the old volume stays.
    if (!std::isfinite(volume_)) return *this;
    m_volume = std::clamp(volume_, 0.0f, 1.0f);
    if (m_voice) m_voice->SetGain(m_volume);
    return *this;
}

AudioSource& AudioSource::SetPitch(float pitch_) {
    if (!std::isfinite(pitch_)) return *this;
    // Stored unclamped; the voice limits it to MinPitch..MaxPitch, so 10 is kept here but plays at
    // 8.
    m_pitch = pitch_;
    if (m_voice) m_voice->SetPitch(m_pitch);
    return *this;
}

AudioSource& AudioSource::SetLoop(bool loop_) {
    m_loop = loop_;
    if (m_voice) m_voice->SetLoop(m_loop);
    return *this;
}

AudioSource& AudioSource::SetPlayOnAwake(bool playOnAwake_) {
    m_playOnAwake = playOnAwake_;
    return *this;
}

void AudioSource::Play() {
    // An inactive source ignores Play rather than remembering it; enabling starts sound only
    // through m_playOnAwake.
    if (!isActiveAndEnabled()) return;
    if (AudioVoice* voice = ensureVoice()) voice->Play();
}

void AudioSource::Stop() {
    if (m_voice) m_voice->Stop();
}

void AudioSource::Pause() {
    if (m_voice) m_voice->Pause();
}

void AudioSource::UnPause() {
    if (m_voice && isActiveAndEnabled()) m_voice->UnPause();
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip_, float volumeScale_) {
    if (!clip_ || !std::isfinite(volumeScale_) || !isActiveAndEnabled()) return;
    if (AudioVoice* voice = ensureVoice()) voice->PlayOneShot(std::move(clip_), std::max(volumeScale_, 0.0f));
}

bool AudioSource::isPlaying() const {
    // A paused voice still reports IsPlaying, so pause is excluded here.
    return m_voice && m_voice->IsPlaying() && !m_voice->IsPaused();
}

bool AudioSource::isPaused() const {
    return m_voice && m_voice->IsPaused();
}

float AudioSource::time() const {
    return m_voice ? float(m_voice->PlaybackPosition()) : 0.0f;
}

void AudioSource::OnEnable() {
    // Happens on every enable, so a source that was disabled and comes back plays from the start
    // again.
    if (m_playOnAwake && m_clip) Play();
}

void AudioSource::OnDisable() {
    // Stopped rather than paused: a source coming back starts fresh, as the game expects of a
    // pooled player that was put away.
    Stop();
}

void AudioSource::OnDestroy() {
    m_voice.reset();
}

void AudioSource::Deserialize(FieldReader& fields_) {
    std::string path;
    if (fields_.Read("clip", path)) {
        std::shared_ptr<AudioClipAsset> asset;
        if (Engine::Exists()) asset = Engine::Get().assets().Load<AudioClipAsset>(path);
        if (asset && asset->clip())
            m_clip = asset->clip();
        else
            fields_.Error("clip \"" + path + "\" not found; the source stays silent");
    }
    float volume = m_volume;
    // Goes through the setter, so 1.5 in the data becomes 1; when Read yields nothing the current
    // volume stays.
    if (fields_.Read("volume", volume)) SetVolume(volume);
    fields_.Read("pitch", m_pitch);
    fields_.Read("loop", m_loop);
    fields_.Read("playOnAwake", m_playOnAwake);
}

}  // namespace mirabelto
