// The OpenAL Soft audio device. Each voice owns one AL source; one-shots share a small pool of
// sources kept by the device. Clips up to StreamThreshold seconds play from one AL buffer
// (uploaded once per clip and shared); longer ones stream through a few queued buffers that
// Update refills, and loop by refilling from the start.
//
// Besides the default output there is a loopback device (ALC_SOFT_loopback): nothing reaches a
// sound card, and Render mixes a given number of frames into memory — for tests and benchmarks.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/SilentAudioDevice.h"

namespace mirabelto {

class OpenAlContext;

class OpenAlAudioDevice final : public AudioDevice {
  public:
    // Clips longer than this (seconds at normal pitch) stream instead of sitting in one buffer.
    static constexpr double StreamThreshold = 10.0;

    // The default output device; nullptr when none opens, with the reason in `why_` (no log).
    static std::unique_ptr<OpenAlAudioDevice> Open(std::string* why_ = nullptr);
    // A loopback device mixing stereo float frames at `sampleRate_`; nullptr (and `why_`) when
    // the library lacks ALC_SOFT_loopback.
    static std::unique_ptr<OpenAlAudioDevice> OpenLoopback(int sampleRate_ = 48000,
                                                           std::string* why_ = nullptr);

    ~OpenAlAudioDevice() override;

    std::unique_ptr<AudioVoice> CreateVoice() override;
    void Update(double dt_) override;
    void SetListenerGain(float gain_) override;
    float ListenerGain() const override { return m_listenerGain; }
    std::string Name() const override;

    bool IsLoopback() const;
    // Output rate of the mixer in frames per second.
    int SampleRate() const;

    // Loopback devices only (a programming mistake otherwise): mixes the next `frames_` frames of
    // everything playing into `stereo_` (2 × frames_ floats, left/right interleaved). Sounds
    // advance only as frames are rendered, so tests decide exactly how much time passes.
    void Render(float* stereo_, int frames_);
    std::vector<float> Render(int frames_);

  private:
    explicit OpenAlAudioDevice(std::shared_ptr<OpenAlContext> context_);

    // Shared with the voices so that either side may go first.
    std::shared_ptr<OpenAlContext> m_context;
    // Voices handed out once the library has no more sources: they keep time silently.
    SilentAudioDevice m_overflow;
    float m_listenerGain = 1.0f;
};

// The device a run plays through: the silent device when `headless_`, otherwise OpenAL's default
// output, falling back to the silent device (with one log line) when no device opens. The sound
// libraries' own complaints on the way (ALSA's, OpenAL Soft's) are kept off stderr.
std::unique_ptr<AudioDevice> OpenAudioDevice(bool headless_);

// OpenAudioDevice begun on a thread of its own, so that the sound system starts while the window
// opens (OpenAL Soft probes its backends for a good part of a start-up). Get, on the thread that
// made it, waits for the device and says its one line there. Without a thread to be had the
// device opens in Get. Dropped without Get, it waits for the opening and closes the device.
class AudioDeviceOpening {
  public:
    explicit AudioDeviceOpening(bool headless_);
    ~AudioDeviceOpening();
    AudioDeviceOpening(const AudioDeviceOpening&) = delete;
    AudioDeviceOpening& operator=(const AudioDeviceOpening&) = delete;
    // The device, once; nullptr after that.
    std::unique_ptr<AudioDevice> Get();

  private:
    bool m_headless;
    bool m_taken = false;
    std::thread m_thread;
    std::unique_ptr<OpenAlAudioDevice> m_device;  // filled by the thread
    std::string m_why;                            // why it did not open
};

}  // namespace mirabelto
