// Mixing cost: one second of output with 16 voices playing, rendered through the loopback device in
// frame-sized pieces with an Update after each, as the frame loop drives a real device.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "platform/audio/OpenAlAudioDevice.h"

namespace {

constexpr int Rate = 48000;
constexpr int Frame = Rate / 60;

std::shared_ptr<const mirabelto::AudioClip> tone(double seconds_, double frequency_, int channels_) {
    const auto frames = std::size_t(seconds_ * 44100);
    std::vector<std::int16_t> pcm(frames * std::size_t(channels_));
    for (std::size_t f = 0; f < frames; ++f) {
        const auto s = std::int16_t(8000 * std::sin(2 * std::numbers::pi * frequency_ * double(f) / 44100));
        for (int c = 0; c < channels_; ++c) pcm[f * std::size_t(channels_) + std::size_t(c)] = s;
    }
    return std::make_shared<mirabelto::AudioClip>("Tone", 44100, channels_, std::move(pcm));
}

// range(0): how many of the 16 voices play a streamed (long) clip.
void BM_MixOneSecond16Voices(benchmark::State& state_) {
    auto device = mirabelto::OpenAlAudioDevice::OpenLoopback(Rate);
    if (!device) {
        state_.SkipWithError("no OpenAL loopback device");
        return;
    }
    const int streamed = int(state_.range(0));
    std::vector<std::unique_ptr<mirabelto::AudioVoice>> voices;
    for (int i = 0; i < 16; ++i) {
        auto voice = device->CreateVoice();
        const bool longClip = i < streamed;
        voice->SetClip(tone(longClip ? 12.0 : 0.8, 220.0 + 40.0 * i, longClip ? 2 : 1));
        voice->SetLoop(true);
        voice->SetGain(0.1f);
        voice->SetPitch(0.8f + 0.05f * float(i));
        voice->Play();
        voices.push_back(std::move(voice));
    }
    std::vector<float> out(2 * Frame);
    for (auto _ : state_) {
        for (int f = 0; f < 60; ++f) {
            device->Render(out.data(), Frame);
            device->Update(1.0 / 60);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state_.SetItemsProcessed(state_.iterations() * Rate);
}
BENCHMARK(BM_MixOneSecond16Voices)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
