/*
 * Plays one clip at a time on a source of its own and passes one-shots on to the context. SetClip
 * chooses between one shared buffer and streaming, and Play starts from the first frame either
 * way. For a stream, Play fills the queue through queueStreamBuffer, and Refresh then recycles
 * played buffers the same way, so a stream lasts only while the context keeps calling Update.
 * m_queuedStarts mirrors the AL queue, one entry per queued buffer, and both the position and the
 * end of the clip are worked out from it.
 */
#include "platform/audio/OpenAlVoice.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "platform/audio/OpenAlContext.h"

namespace mirabelto {

OpenAlVoice::OpenAlVoice(std::shared_ptr<OpenAlContext> context_, ALuint source_, double streamThreshold_)
    : m_context(std::move(context_)), m_source(source_), m_streamThreshold(streamThreshold_) {
    m_context->Use();
    alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
    m_context->Register(this);
}

OpenAlVoice::~OpenAlVoice() {
    m_context->Use();
    // Leaving the context first ends this voice's one-shots and keeps Update from refreshing a
    // dying voice. The own clip is then cut without a fade, since a fade would only create a fresh
    // source to delete.
    m_context->Unregister(this);
    stopOwn(false);
    alDeleteSources(1, &m_source);
    // The buffers go after the source, when nothing has them attached any more.
    m_buffer.reset();
    if (m_streamBuffers[0] != 0) alDeleteBuffers(StreamBuffers, m_streamBuffers.data());
}

ALint OpenAlVoice::sourceState() const {
    m_context->Use();
    ALint state = AL_STOPPED;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    return state;
}

bool OpenAlVoice::ownPlaying() const {
    if (!m_active) return false;
    const ALint state = sourceState();
    if (!m_streamed) return state == AL_PLAYING || state == AL_PAUSED;
    // A stream that ran dry between two updates is stopped but not over: Refresh restarts it.
    if (state != AL_STOPPED) return true;
    // The last frames are not queued yet, so the next Refresh still has something to feed.
    if (!m_streamDrained) return true;
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    return std::size_t(processed) < m_queuedStarts.size();
}

void OpenAlVoice::stopOwn(bool fade_) {
    // Only a source that is really sounding is worth a fade; a paused or zero-gain one can be cut
    // without being heard.
    if (fade_ && m_active && m_gain > 0.0f && sourceState() == AL_PLAYING) {
        alGetError();
        ALuint fresh = 0;
        alGenSources(1, &fresh);
        std::array<ALuint, StreamBuffers> freshBuffers{};
        // The queued buffers leave with the old source, so a stream needs a new set as well.
        // Without one the fresh source is given back and the old one is cut.
        if (alGetError() == AL_NO_ERROR && m_streamed && m_streamBuffers[0] != 0) {
            alGenBuffers(StreamBuffers, freshBuffers.data());
            if (alGetError() != AL_NO_ERROR) {
                freshBuffers.fill(0);
                alDeleteSources(1, &fresh);
                fresh = 0;
            }
        }
        if (fresh != 0) {
            std::vector<ALuint> queued;
            if (m_streamed && m_streamBuffers[0] != 0) {
                queued.assign(m_streamBuffers.begin(), m_streamBuffers.end());
                m_streamBuffers = freshBuffers;
            }
            // The context gets a second reference to the clip's buffer; the voice keeps its own,
            // so Play can use it again at once.
            m_context->Retire(m_source, std::move(queued), m_buffer);
            m_source = fresh;
            alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
            m_queuedStarts.clear();
            m_active = false;
            return;
        }
        // No source to spare: cut it as before.
    }
    // Setting the buffer to 0 also empties a stream's queue, which frees its buffers for
    // refilling.
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    m_queuedStarts.clear();
    m_active = false;
}

void OpenAlVoice::SetClip(std::shared_ptr<const AudioClip> clip_) {
    m_context->Use();
    // This has to run while m_streamed and m_buffer still describe the old clip, as they decide
    // what goes along with the fading source.
    stopOwn();
    m_reader.reset();
    m_clip = std::move(clip_);
    m_buffer.reset();
    // A clip exactly as long as the threshold still plays whole.
    m_streamed = m_clip && (m_clip->Streamed() || m_clip->Length() > m_streamThreshold);
    if (!m_clip || m_clip->FrameCount() == 0) return;
    if (!m_streamed) {
        m_buffer = m_context->BufferFor(m_clip);
        return;
    }
    // Stream buffers are made for the first streamed clip and kept for later ones, even while a
    // short clip plays in between.
    if (m_streamBuffers[0] == 0) {
        alGetError();
        alGenBuffers(StreamBuffers, m_streamBuffers.data());
        if (alGetError() != AL_NO_ERROR) {
            m_streamBuffers.fill(0);
            Log::Error("audio: OpenAL has no stream buffers for '" + m_clip->Name() + "'");
        }
    }
}

bool OpenAlVoice::queueStreamBuffer(ALuint buffer_) {
    const std::size_t frames = m_clip->FrameCount();
    const std::size_t channels = std::size_t(m_clip->Channels());
    m_scratch.resize(StreamBufferFrames * channels);
    if (!m_reader) {
        m_reader = m_clip->OpenReader();
        m_reader->Seek(m_cursor);
    }
    auto rewind = [&] {
        m_cursor = 0;
        return m_reader->Seek(0);
    };
    if (m_cursor >= frames && m_loop && !rewind()) return false;
    const std::size_t start = m_cursor;
    std::size_t filled = 0;
    // A looping stream is filled across the wrap, so there is no gap. With 500000 frames and the
    // cursor at 495000, it reads 5000 frames, rewinds and reads 3192 more; the recorded start is
    // 495000 and the cursor ends at 3192.
    while (filled < StreamBufferFrames) {
        if (m_cursor >= frames) {
            if (!m_loop || !rewind()) break;
        }
        const std::size_t n =
            m_reader->Read(StreamBufferFrames - filled, m_scratch.data() + filled * channels);
        if (n == 0) {
            // A file that stopped decoding ends the clip here rather than spinning on it.
            m_cursor = frames;
            // This holds for a looping stream too, so Refresh stops asking the failed reader for
            // more.
            m_streamDrained = true;
            break;
        }
        m_cursor += n;
        filled += n;
    }
    if (m_cursor >= frames && !m_loop) m_streamDrained = true;
    if (filled == 0) return false;
    alBufferData(buffer_, OpenAlContext::FormatOf(*m_clip), m_scratch.data(),
                 ALsizei(filled * channels * sizeof(std::int16_t)), m_clip->SampleRate());
    // Queue and m_queuedStarts have to change together, because Refresh drops one start for each
    // buffer it takes off.
    alSourceQueueBuffers(m_source, 1, &buffer_);
    m_queuedStarts.push_back(start);
    return true;
}

void OpenAlVoice::Play() {
    if (!m_clip || m_clip->FrameCount() == 0) return;
    m_context->Use();
    stopOwn();
    if (m_streamed) {
        if (m_streamBuffers[0] == 0) return;
        // The flag may be left from a looping short clip. On a queue AL would repeat the queued
        // buffers itself and report none as processed, so Refresh could never refill them.
        alSourcei(m_source, AL_LOOPING, AL_FALSE);
        m_cursor = 0;
        // A reader that cannot go back is dropped, and queueStreamBuffer opens a new one at the
        // cursor.
        if (m_reader && !m_reader->Seek(0)) m_reader.reset();
        m_streamDrained = false;
        for (ALuint buffer : m_streamBuffers) {
            // A short stream may not need all the buffers: 20000 frames without looping fill 8192,
            // 8192 and 3616, and the fourth call finds nothing left.
            if (!queueStreamBuffer(buffer)) break;
        }
    } else {
        if (!m_buffer) return;
        alSourcei(m_source, AL_BUFFER, ALint(m_buffer->Id()));
        alSourcei(m_source, AL_LOOPING, m_loop ? AL_TRUE : AL_FALSE);
    }
    // After a fade the source is a fresh one with AL's defaults, so gain and pitch are set again
    // here.
    alSourcef(m_source, AL_GAIN, m_gain);
    alSourcef(m_source, AL_PITCH, m_pitch);
    alSourcePlay(m_source);
    m_active = true;
    if (m_paused) {
        m_paused = false;
        m_context->PauseOneShots(this, false);
    }
}

void OpenAlVoice::Stop() {
    m_context->Use();
    stopOwn();
    m_context->StopOneShots(this);
    m_paused = false;
}

void OpenAlVoice::Pause() {
    // With nothing sounding the voice does not become paused, so a later Play or one-shot is not
    // held back.
    if (m_paused || !IsPlaying()) return;
    m_paused = true;
    if (sourceState() == AL_PLAYING) alSourcePause(m_source);
    m_context->PauseOneShots(this, true);
}

void OpenAlVoice::UnPause() {
    if (!m_paused) return;
    m_paused = false;
    // A stream that had run dry is stopped, not paused; Refresh restarts it.
    if (sourceState() == AL_PAUSED) alSourcePlay(m_source);
    m_context->PauseOneShots(this, false);
}

void OpenAlVoice::SetGain(float gain_) {
    m_gain = std::max(gain_, 0.0f);
    m_context->Use();
    alSourcef(m_source, AL_GAIN, m_gain);
    m_context->SetOneShotGain(this, m_gain);
}

void OpenAlVoice::SetPitch(float pitch_) {
    m_pitch = std::clamp(pitch_, MinPitch, MaxPitch);
    m_context->Use();
    alSourcef(m_source, AL_PITCH, m_pitch);
    m_context->SetOneShotPitch(this, m_pitch);
}

void OpenAlVoice::SetLoop(bool loop_) {
    m_loop = loop_;
    if (m_streamed) {
        // Turning looping on after the last frames were queued: keep feeding from the start.
        if (m_loop) m_streamDrained = false;
        return;
    }
    m_context->Use();
    alSourcei(m_source, AL_LOOPING, m_loop ? AL_TRUE : AL_FALSE);
}

void OpenAlVoice::PlayOneShot(std::shared_ptr<const AudioClip> clip_, float gain_) {
    if (!clip_ || clip_->FrameCount() == 0) return;
    // A pause outlives nothing: once everything ended, a new one-shot plays straight away.
    if (m_paused && !IsPlaying()) m_paused = false;
    m_context->PlayOneShot(this, clip_, gain_, m_gain, m_pitch, m_paused);
}

bool OpenAlVoice::IsPlaying() const {
    return ownPlaying() || m_context->OneShotsPlaying(this);
}

bool OpenAlVoice::IsPaused() const {
    return m_paused && IsPlaying();
}

double OpenAlVoice::PlaybackPosition() const {
    if (!ownPlaying()) return 0.0;
    ALint offset = 0;
    alGetSourcei(m_source, AL_SAMPLE_OFFSET, &offset);
    std::size_t frame = std::size_t(std::max(offset, 0));
    if (m_streamed) {
        if (m_queuedStarts.empty()) return 0.0;
        // AL counts the offset from the front of the queue, and the remainder handles a wrap: a
        // front start of 495000 plus 6000 in a clip of 500000 frames is frame 1000.
        frame = (m_queuedStarts.front() + frame) % m_clip->FrameCount();
    }
    return double(frame) / double(m_clip->SampleRate());
}

void OpenAlVoice::Refresh() {
    if (!m_active) return;
    const ALint state = sourceState();
    if (!m_streamed) {
        if (state == AL_STOPPED || state == AL_INITIAL) m_active = false;
        return;
    }
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    // Played buffers leave at the front and return refilled at the back. With starts 0, 8192,
    // 16384, 24576 and two processed, the queue becomes 16384, 24576, 32768, 40960.
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        if (!m_queuedStarts.empty()) m_queuedStarts.pop_front();
        if (!m_streamDrained) queueStreamBuffer(buffer);
    }
    if (state != AL_STOPPED) return;
    // `state` was read before the refill. A stopped source with an empty queue has reached the
    // end; one with buffers only ran dry and is started again, unless a pause holds it.
    if (m_queuedStarts.empty()) {
        m_active = false;
    } else if (!m_paused) {
        alSourcePlay(m_source);
    }
}

}  // namespace mirabelto
