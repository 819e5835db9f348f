#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSource.h"

namespace mirabelto {
namespace {

// Only one Engine exists at a time and listeners always leave through OnDisable (destroying an
// active object disables it first), so a plain count stays right across engines.
int g_active = 0;

void applyGain() {
    if (AudioDevice* device = AudioSource::Device()) device->SetListenerGain(g_active > 0 ? 1.0f : 0.0f);
}

}  // namespace

int AudioListener::ActiveCount() {
    return g_active;
}

void AudioListener::OnEnable() {
    ++g_active;
    applyGain();
}

void AudioListener::OnDisable() {
    if (g_active > 0) --g_active;
    applyGain();
}

}  // namespace mirabelto
