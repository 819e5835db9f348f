#include "platform/audio/OpenAlAudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <dlfcn.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <system_error>

#include "engine/core/Log.h"
#include "platform/audio/OpenAlContext.h"
#include "platform/audio/OpenAlVoice.h"

namespace mirabelto {
namespace {

// ALSA's handler for its own complaints; this one keeps them to itself.
void silentAlsa(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card the libraries under OpenAL write their own complaints straight to stderr
// (ALSA alone prints a dozen lines about card 0), and OpenAL Soft logs its backends' failures;
// the one line OpenAudioDevice prints says all a player needs. A log level the user set for OpenAL
// is kept. ALSA is reached through the loader because OpenAL loads it that way too: both then share
// the one loaded library, whose handler this sets; the library stays loaded for the handler.
void quietSoundLibraries() {
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&silentAlsa);
}

void setWhy(std::string* why_, std::string text_) {
    if (why_) *why_ = std::move(text_);
}

}  // namespace

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::Open(std::string* why_) {
    // OpenAL Soft reports a missing sound card on stderr in its own words; our one line says it
    // better. A player who wants its diagnostics sets ALSOFT_LOGLEVEL themselves.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        setWhy(why_, "no OpenAL output device opens");
        return nullptr;
    }
    // OpenAL Soft's output limiter catches what still sums over full scale (the end-of-round rain
    // over the music) instead of letting it clip. Only OpenAL Soft has it; elsewhere (a browser's
    // OpenAL) the context is made as it comes, and the mix's own levels keep it under full scale.
    std::vector<ALCint> attributes;
    if (alcIsExtensionPresent(device, "ALC_SOFT_output_limiter"))
        attributes.insert(attributes.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE});
    attributes.push_back(0);
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (!context) {
        setWhy(why_, "OpenAL cannot make a context on its output device");
        alcCloseDevice(device);
        return nullptr;
    }
    const ALCchar* name = nullptr;
    if (alcIsExtensionPresent(device, "ALC_ENUMERATE_ALL_EXT"))
        name = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
    if (!name) name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    auto shared = std::make_shared<OpenAlContext>(device, context, false,
                                                  std::string("OpenAL: ") + (name ? name : "default"));
    return std::unique_ptr<OpenAlAudioDevice>(new OpenAlAudioDevice(std::move(shared)));
}

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::OpenLoopback(int sampleRate_, std::string* why_) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        setWhy(why_, "OpenAL lacks ALC_SOFT_loopback");
        return nullptr;
    }
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    if (!openLoopback || !formatSupported) {
        setWhy(why_, "OpenAL lacks the loopback functions");
        return nullptr;
    }
    ALCdevice* device = openLoopback(nullptr);
    if (!device) {
        setWhy(why_, "OpenAL cannot open a loopback device");
        return nullptr;
    }
    if (!formatSupported(device, sampleRate_, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        setWhy(why_, "OpenAL loopback cannot mix stereo float at " + std::to_string(sampleRate_) + " Hz");
        alcCloseDevice(device);
        return nullptr;
    }
    // Plain stereo panning and no limiter, so that what tests measure is the mix itself.
    std::vector<ALCint> attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                      ALC_FLOAT_SOFT,           ALC_FREQUENCY,   sampleRate_};
    if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF"))
        attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_FALSE});
    if (alcIsExtensionPresent(device, "ALC_SOFT_output_limiter"))
        attributes.insert(attributes.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
    attributes.push_back(0);
    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (!context) {
        setWhy(why_, "OpenAL cannot make a loopback context");
        alcCloseDevice(device);
        return nullptr;
    }
    auto shared = std::make_shared<OpenAlContext>(device, context, true, "OpenAL loopback");
    return std::unique_ptr<OpenAlAudioDevice>(new OpenAlAudioDevice(std::move(shared)));
}

OpenAlAudioDevice::OpenAlAudioDevice(std::shared_ptr<OpenAlContext> context_)
    : m_context(std::move(context_)) {}

OpenAlAudioDevice::~OpenAlAudioDevice() = default;

std::unique_ptr<AudioVoice> OpenAlAudioDevice::CreateVoice() {
    m_context->Use();
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        static bool logged = false;
        if (!logged) Log::Error("audio: OpenAL has no more sources; further sounds stay silent");
        logged = true;
        return m_overflow.CreateVoice();
    }
    return std::make_unique<OpenAlVoice>(m_context, source, StreamThreshold);
}

void OpenAlAudioDevice::Update(double dt_) {
    m_context->Update();
    m_overflow.Update(dt_);
}

void OpenAlAudioDevice::SetListenerGain(float gain_) {
    m_listenerGain = std::max(gain_, 0.0f);
    m_context->Use();
    alListenerf(AL_GAIN, m_listenerGain);
}

std::string OpenAlAudioDevice::Name() const {
    return m_context->Name();
}

bool OpenAlAudioDevice::IsLoopback() const {
    return m_context->IsLoopback();
}

int OpenAlAudioDevice::SampleRate() const {
    return m_context->SampleRate();
}

void OpenAlAudioDevice::Render(float* stereo_, int frames_) {
    assert(m_context->IsLoopback() && "OpenAlAudioDevice::Render needs a loopback device");
    if (!m_context->IsLoopback() || frames_ <= 0) return;
    static const auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    m_context->Use();
    render(m_context->Device(), stereo_, frames_);
}

std::vector<float> OpenAlAudioDevice::Render(int frames_) {
    std::vector<float> out(std::size_t(std::max(frames_, 0)) * 2);
    Render(out.data(), frames_);
    return out;
}

std::unique_ptr<AudioDevice> OpenAudioDevice(bool headless_) {
    return AudioDeviceOpening(headless_).Get();
}

AudioDeviceOpening::AudioDeviceOpening(bool headless_) : m_headless(headless_) {
    if (headless_) return;
    // On this thread: it sets the environment, which the other threads may be reading.
    quietSoundLibraries();
    try {
        m_thread = std::thread([this] { m_device = OpenAlAudioDevice::Open(&m_why); });
    } catch (const std::system_error&) {
        // No thread: Get opens the device itself.
    }
}

AudioDeviceOpening::~AudioDeviceOpening() {
    if (m_thread.joinable()) m_thread.join();
}

std::unique_ptr<AudioDevice> AudioDeviceOpening::Get() {
    if (m_taken) return nullptr;
    m_taken = true;
    if (m_headless) return std::make_unique<SilentAudioDevice>();
    if (m_thread.joinable())
        m_thread.join();
    else
        m_device = OpenAlAudioDevice::Open(&m_why);
    if (m_device) return std::move(m_device);
    Log::Error("audio: " + m_why + "; playing silently");
    return std::make_unique<SilentAudioDevice>();
}

}  // namespace mirabelto
