/*
 * Owns one ALC context and the AL objects its voices share. BufferFor caches a clip's samples by
 * clip address through weak references, so a buffer lasts as long as some voice, one-shot or
 * fading source holds it. PlayOneShot puts such a buffer on a pooled source tagged with the voice,
 * and later calls find their sounds by that tag. Each Update ends faded sources, then refreshes
 * the voices, then returns finished one-shots to the pool. AL acts on whichever context is
 * current, so AL work here follows a call to Use.
 */
#include "platform/audio/OpenAlContext.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "platform/audio/OpenAlVoice.h"

namespace mirabelto {

OpenAlClipBuffer::~OpenAlClipBuffer() {
    // AL refuses to delete a buffer that is still attached to a source, so holders detach it from
    // their source before they drop their reference.
    m_context->Use();
    alDeleteBuffers(1, &m_id);
}

OpenAlContext::OpenAlContext(ALCdevice* device_, ALCcontext* context_, bool loopback_, std::string name_)
    : m_device(device_), m_context(context_), m_loopback(loopback_), m_name(std::move(name_)) {
    Use();
    ALCint rate = 0;
    alcGetIntegerv(m_device, ALC_FREQUENCY, 1, &rate);
    m_sampleRate = rate;
    // Sounds are not placed in space: every source sits on the listener and never fades with distance.
    alDistanceModel(AL_NONE);
}

OpenAlContext::~OpenAlContext() {
    Use();
    // AL objects go while their context still exists; dropping a buffer reference can run
    // ~OpenAlClipBuffer, which calls Use on this object.
    for (Retired& retired : m_retired) end(retired);
    m_retired.clear();
    for (OneShot& shot : m_oneShots) {
        alSourceStop(shot.source);
        alSourcei(shot.source, AL_BUFFER, 0);
        shot.buffer.reset();
        alDeleteSources(1, &shot.source);
    }
    m_oneShots.clear();
    // A context must not be current when it is destroyed, and a device closes only once its
    // contexts are gone, hence this order.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_context);
    alcCloseDevice(m_device);
}

void OpenAlContext::Use() {
    if (alcGetCurrentContext() != m_context) alcMakeContextCurrent(m_context);
}

ALenum OpenAlContext::FormatOf(const AudioClip& clip_) {
    return clip_.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

std::shared_ptr<OpenAlClipBuffer> OpenAlContext::BufferFor(const std::shared_ptr<const AudioClip>& clip_) {
    Use();
    auto it = m_buffers.find(clip_.get());
    // A clip's address can come back for a new clip once the old one is gone: only a live clip
    // matches its entry.
    if (it != m_buffers.end() && !it->second.clip.expired()) {
        if (auto buffer = it->second.buffer.lock()) return buffer;
    }
    // Entries whose buffer is gone are swept on each miss, so the map does not keep one for every
    // clip ever played. The sweep may invalidate `it`, which is not used after this.
    std::erase_if(m_buffers, [](const auto& entry_) { return entry_.second.buffer.expired(); });

    // AL holds an error until it is read, so an older one is cleared here; otherwise it would be
    // blamed on alGenBuffers.
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) {
        if (!m_loggedBufferFailure) Log::Error("audio: OpenAL has no buffer for '" + clip_->Name() + "'");
        m_loggedBufferFailure = true;
        return nullptr;
    }
    // One second of stereo at 48000 Hz comes to 48000 × 2 × 2 = 192000 bytes.
    const ALsizei bytes =
        ALsizei(clip_->FrameCount() * std::size_t(clip_->Channels()) * sizeof(std::int16_t));
    if (clip_->Format() == AudioClip::SampleFormat::Int16 && !clip_->Streamed()) {
        alBufferData(id, FormatOf(*clip_), clip_->Int16Samples().data(), bytes, clip_->SampleRate());
    } else {
        // FormatOf knows only 16-bit formats, so other clips are first copied out as 16-bit
        // samples. alBufferData takes its own copy, so the vector need not outlive the call.
        std::vector<std::int16_t> pcm(clip_->FrameCount() * std::size_t(clip_->Channels()));
        clip_->CopyInt16(0, clip_->FrameCount(), pcm.data());
        alBufferData(id, FormatOf(*clip_), pcm.data(), bytes, clip_->SampleRate());
    }
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &id);
        if (!m_loggedBufferFailure)
            Log::Error("audio: OpenAL refused the samples of '" + clip_->Name() + "'");
        m_loggedBufferFailure = true;
        return nullptr;
    }
    auto buffer = std::make_shared<OpenAlClipBuffer>(this, id);
    // This may replace the entry of a dead clip at the same address. Sources still playing that
    // older buffer keep it through their own references.
    m_buffers[clip_.get()] = {clip_, buffer};
    return buffer;
}

void OpenAlContext::Register(OpenAlVoice* voice_) {
    m_voices.push_back(voice_);
}

void OpenAlContext::Unregister(OpenAlVoice* voice_) {
    std::erase(m_voices, voice_);
    // One-shots are keyed by the voice's address, so they end with it; a later voice at the same
    // address would otherwise take them for its own.
    StopOneShots(voice_);
}

void OpenAlContext::release(OneShot& shot_) {
    // AL rejects a buffer change on a playing or paused source, so the stop comes first.
    alSourceStop(shot_.source);
    alSourcei(shot_.source, AL_BUFFER, 0);
    shot_.buffer.reset();
    shot_.owner = nullptr;
}

OpenAlContext::OneShot* OpenAlContext::freeOneShot() {
    for (OneShot& shot : m_oneShots) {
        if (!shot.owner) return &shot;
    }
    // The pool grows only when no slot is free; if AL has no source to give, a busy one is taken
    // over below. The returned pointer leads into the vector and holds only until the pool grows
    // again.
    if (int(m_oneShots.size()) < MaxOneShots) {
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() == AL_NO_ERROR) {
            alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
            OneShot shot;
            shot.source = source;
            m_oneShots.push_back(std::move(shot));
            return &m_oneShots.back();
        }
    }
    if (m_oneShots.empty()) return nullptr;
    // Every source is busy: the sound that has played longest matters least.
    OneShot* oldest =
        &*std::min_element(m_oneShots.begin(), m_oneShots.end(),
                           [](const OneShot& a_, const OneShot& b_) { return a_.serial < b_.serial; });
    release(*oldest);
    return oldest;
}

void OpenAlContext::PlayOneShot(const OpenAlVoice* owner_, const std::shared_ptr<const AudioClip>& clip_,
                                float gainScale_, float voiceGain_, float pitch_, bool paused_) {
    Use();
    // The buffer comes first, so that a clip that cannot be uploaded does not cost the oldest
    // one-shot its source.
    auto buffer = BufferFor(clip_);
    if (!buffer) return;
    OneShot* shot = freeOneShot();
    if (!shot) return;
    shot->owner = owner_;
    shot->buffer = std::move(buffer);
    shot->gainScale = std::max(gainScale_, 0.0f);
    shot->serial = ++m_serial;
    alSourcei(shot->source, AL_BUFFER, ALint(shot->buffer->Id()));
    alSourcef(shot->source, AL_GAIN, voiceGain_ * shot->gainScale);
    alSourcef(shot->source, AL_PITCH, pitch_);
    alSourcePlay(shot->source);
    // Pausing affects only a playing source, so it is started first. That leaves it AL_PAUSED, the
    // state PauseOneShots looks for when resuming.
    if (paused_) alSourcePause(shot->source);
}

bool OpenAlContext::OneShotsPlaying(const OpenAlVoice* owner_) {
    Use();
    for (const OneShot& shot : m_oneShots) {
        if (shot.owner != owner_) continue;
        ALint state = AL_STOPPED;
        alGetSourcei(shot.source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING || state == AL_PAUSED) return true;
    }
    return false;
}

void OpenAlContext::StopOneShots(const OpenAlVoice* owner_) {
    Use();
    for (OneShot& shot : m_oneShots) {
        if (shot.owner == owner_) release(shot);
    }
}

void OpenAlContext::PauseOneShots(const OpenAlVoice* owner_, bool pause_) {
    Use();
    for (OneShot& shot : m_oneShots) {
        if (shot.owner != owner_) continue;
        ALint state = AL_STOPPED;
        alGetSourcei(shot.source, AL_SOURCE_STATE, &state);
        if (pause_ && state == AL_PLAYING) alSourcePause(shot.source);
        // Playing a source that is not paused would start it over, so finished one-shots are left
        // alone.
        if (!pause_ && state == AL_PAUSED) alSourcePlay(shot.source);
    }
}

void OpenAlContext::SetOneShotGain(const OpenAlVoice* owner_, float voiceGain_) {
    Use();
    for (OneShot& shot : m_oneShots) {
        // The shot's own scale is kept apart from the voice's gain: 0.5 on the voice and 0.8 on
        // the shot give 0.4.
        if (shot.owner == owner_) alSourcef(shot.source, AL_GAIN, voiceGain_ * shot.gainScale);
    }
}

void OpenAlContext::SetOneShotPitch(const OpenAlVoice* owner_, float pitch_) {
    Use();
    for (OneShot& shot : m_oneShots) {
        if (shot.owner == owner_) alSourcef(shot.source, AL_PITCH, pitch_);
    }
}

void OpenAlContext::Retire(ALuint source_, std::vector<ALuint> buffers_,
                           std::shared_ptr<OpenAlClipBuffer> buffer_) {
    Use();
    alSourcef(source_, AL_GAIN, 0.0f);
    m_retired.push_back({source_, std::move(buffers_), std::move(buffer_), FadeUpdates});
}

void OpenAlContext::end(Retired& retired_) {
    alSourceStop(retired_.source);
    alSourcei(retired_.source, AL_BUFFER, 0);
    alDeleteSources(1, &retired_.source);
    if (!retired_.buffers.empty()) alDeleteBuffers(ALsizei(retired_.buffers.size()), retired_.buffers.data());
    retired_.buffer.reset();
}

void OpenAlContext::Update() {
    Use();
    std::erase_if(m_retired, [](Retired& retired_) {
        // With FadeUpdates at 3 the count drops to 2, then 1, then 0, so the source ends on the
        // third Update after Retire.
        if (--retired_.updatesLeft > 0) return false;
        end(retired_);
        return true;
    });
    for (OpenAlVoice* voice : m_voices) voice->Refresh();
    for (OneShot& shot : m_oneShots) {
        if (!shot.owner) continue;
        ALint state = AL_STOPPED;
        alGetSourcei(shot.source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) release(shot);
    }
}

}  // namespace mirabelto
