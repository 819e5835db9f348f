// What an OpenAL device and its voices share: the ALC device and context, one AL buffer per clip
// that plays whole, the pool of sources for one-shots, and the list of live voices for Update.
// Voices and the device each hold it by shared_ptr, so the context closes after the last of them.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace mirabelto {

class OpenAlVoice;
class OpenAlContext;

// One clip uploaded whole. Released when no source plays it any more.
class OpenAlClipBuffer {
  public:
    OpenAlClipBuffer(OpenAlContext* context_, ALuint id_) : m_context(context_), m_id(id_) {}
    ~OpenAlClipBuffer();
    OpenAlClipBuffer(const OpenAlClipBuffer&) = delete;
    OpenAlClipBuffer& operator=(const OpenAlClipBuffer&) = delete;
    ALuint Id() const { return m_id; }

  private:
    OpenAlContext* m_context;
    ALuint m_id;
};

class OpenAlContext {
  public:
    // One-shots beyond this many at once take the source of the oldest one still sounding.
    static constexpr int MaxOneShots = 32;

    // Takes ownership of both handles.
    OpenAlContext(ALCdevice* device_, ALCcontext* context_, bool loopback_, std::string name_);
    ~OpenAlContext();
    OpenAlContext(const OpenAlContext&) = delete;
    OpenAlContext& operator=(const OpenAlContext&) = delete;

    // Makes this context current; every AL call goes after it (loopback devices for tests may
    // live beside the real one).
    void Use();

    ALCdevice* Device() const { return m_device; }
    bool IsLoopback() const { return m_loopback; }
    const std::string& Name() const { return m_name; }
    int SampleRate() const { return m_sampleRate; }

    // The shared buffer holding `clip_` whole; nullptr (logged once) when AL refuses it.
    std::shared_ptr<OpenAlClipBuffer> BufferFor(const std::shared_ptr<const AudioClip>& clip_);
    // AL_FORMAT_MONO16 or AL_FORMAT_STEREO16.
    static ALenum FormatOf(const AudioClip& clip_);

    void Register(OpenAlVoice* voice_);
    void Unregister(OpenAlVoice* voice_);

    // One-shots, keyed by the voice that started them. `paused_` starts one held at its start.
    void PlayOneShot(const OpenAlVoice* owner_, const std::shared_ptr<const AudioClip>& clip_,
                     float gainScale_, float voiceGain_, float pitch_, bool paused_);
    bool OneShotsPlaying(const OpenAlVoice* owner_);
    void StopOneShots(const OpenAlVoice* owner_);
    void PauseOneShots(const OpenAlVoice* owner_, bool pause_);
    void SetOneShotGain(const OpenAlVoice* owner_, float voiceGain_);
    void SetOneShotPitch(const OpenAlVoice* owner_, float pitch_);

    // Takes over a voice's playing source to fade it out instead of cutting it: its gain goes to 0,
    // which OpenAL Soft ramps over its next mix update, and FadeUpdates updates later the source is
    // stopped and deleted with `buffers_` (the stream buffers it had queued; the clip's shared
    // buffer is held until then by `buffer_`).
    static constexpr int FadeUpdates = 3;
    void Retire(ALuint source_, std::vector<ALuint> buffers_, std::shared_ptr<OpenAlClipBuffer> buffer_);

    // Refreshes every live voice (streams), frees finished one-shot sources and ends faded ones.
    void Update();

  private:
    struct OneShot {
        ALuint source = 0;
        const OpenAlVoice* owner = nullptr;  // nullptr: free
        std::shared_ptr<OpenAlClipBuffer> buffer;
        float gainScale = 1.0f;
        std::uint64_t serial = 0;
    };
    struct Retired {
        ALuint source = 0;
        std::vector<ALuint> buffers;
        std::shared_ptr<OpenAlClipBuffer> buffer;
        int updatesLeft = 0;
    };
    struct CachedBuffer {
        std::weak_ptr<const AudioClip> clip;
        std::weak_ptr<OpenAlClipBuffer> buffer;
    };

    OneShot* freeOneShot();
    void release(OneShot& shot_);
    static void end(Retired& retired_);

    ALCdevice* m_device;
    ALCcontext* m_context;
    bool m_loopback;
    std::string m_name;
    int m_sampleRate = 0;
    std::vector<OpenAlVoice*> m_voices;
    std::vector<OneShot> m_oneShots;
    std::vector<Retired> m_retired;
    std::uint64_t m_serial = 0;
    std::unordered_map<const AudioClip*, CachedBuffer> m_buffers;
    bool m_loggedBufferFailure = false;
};

}  // namespace mirabelto
