// Loading cost of each game sound: Decode/ is a whole decode, Asset/ what the asset store pays on
// first use (music only checked and measured, to stream as it plays). One benchmark per file found
// under the generated content's Audio folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipAsset.h"
#include "mirabelto/BuildTree.h"

namespace {

void decode(benchmark::State& state_, const std::string& file_, double streamAbove_) {
    double seconds = 0;
    for (auto _ : state_) {
        auto clip = mirabelto::AudioClip::Load(file_, "Bench", mirabelto::AudioClip::SampleFormat::Int16,
                                               streamAbove_);
        if (!clip) {
            state_.SkipWithError(("cannot decode " + file_).c_str());
            return;
        }
        seconds = clip->Length();
        benchmark::DoNotOptimize(clip->Int16Samples().data());
    }
    state_.counters["clip_s"] = seconds;
    state_.counters["audio_s_per_s"] =
        benchmark::Counter(seconds * double(state_.iterations()), benchmark::Counter::kIsRate);
}

// Registered before main: one benchmark per sound, named by its runtime path.
const bool Registered = [] {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(mirabelto::build::GeneratedContentDir) / "Audio";
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".ogg" || it->path().extension() == ".wav") files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string name = fs::relative(file, root).replace_extension().generic_string();
        benchmark::RegisterBenchmark(("Decode/" + name).c_str(), decode, file.string(),
                                     mirabelto::AudioClip::NeverStream)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Asset/" + name).c_str(), decode, file.string(),
                                     mirabelto::AudioClipAsset::StreamAbove)
            ->Unit(benchmark::kMillisecond);
    }
    if (files.empty()) {
        benchmark::RegisterBenchmark("Decode/NoSoundsBuilt", [root](benchmark::State& state_) {
            for (auto _ : state_) {
            }
            state_.SkipWithError(("no sounds under " + root.string() + "; build mirabelto_content").c_str());
        });
    }
    return true;
}();

}  // namespace
