// Test tones written to a temporary folder with libsndfile, so audio tests depend on nothing the
// content pipeline makes. Shared by the engine and platform audio tests.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace mirabelto::test {

struct Tone {
    double seconds = 1.0;
    double frequency = 440.0;
    float amplitude = 0.5f;
    int sampleRate = 44100;
    int channels = 1;
};

inline std::vector<float> ToneSamples(const Tone& tone_) {
    const auto frames = std::size_t(std::lround(tone_.seconds * tone_.sampleRate));
    std::vector<float> samples(frames * std::size_t(tone_.channels));
    for (std::size_t f = 0; f < frames; ++f) {
        const float s =
            tone_.amplitude *
            float(std::sin(2.0 * std::numbers::pi * tone_.frequency * double(f) / tone_.sampleRate));
        for (int c = 0; c < tone_.channels; ++c)
            samples[f * std::size_t(tone_.channels) + std::size_t(c)] = s;
    }
    return samples;
}

// Writes a 16-bit WAV; returns false when libsndfile cannot create it.
inline bool WriteToneWav(const std::filesystem::path& file_, const Tone& tone_) {
    SF_INFO info{};
    info.samplerate = tone_.sampleRate;
    info.channels = tone_.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sf = sf_open(file_.string().c_str(), SFM_WRITE, &info);
    if (!sf) return false;
    const std::vector<float> samples = ToneSamples(tone_);
    const sf_count_t frames = sf_count_t(samples.size() / std::size_t(tone_.channels));
    const bool ok = sf_writef_float(sf, samples.data(), frames) == frames;
    sf_close(sf);
    return ok;
}

}  // namespace mirabelto::test
