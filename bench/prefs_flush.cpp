// What the end-of-frame save costs: a frame that changed entries (a burst of 1,000 SetInt calls
// over a given number of keys, then Flush into a real file with its fsyncs and rename), and the
// far more common frame that changed nothing.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/prefs/FilePreferenceStore.h"

namespace {
namespace fs = std::filesystem;
using mirabelto::FilePreferenceStore;

class BenchFolder {
  public:
    BenchFolder() {
        std::string pattern = (fs::temp_directory_path() / "mirabelto-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) m_path = pattern;
    }
    ~BenchFolder() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& Path() const { return m_path; }

  private:
    fs::path m_path;
};

constexpr int BurstSize = 1000;

std::vector<std::string> makeKeys(int count_) {
    std::vector<std::string> keys;
    for (int i = 0; i < count_; ++i) keys.push_back("Stage_" + std::to_string(i) + "_Score");
    return keys;
}

void BM_BurstThenFlush(benchmark::State& state_) {
    BenchFolder folder;
    FilePreferenceStore store(folder.Path());
    const auto keys = makeKeys(int(state_.range(0)));
    std::int32_t value = 0;
    for (auto _ : state_) {
        for (int i = 0; i < BurstSize; ++i) store.SetInt(keys[size_t(i) % keys.size()], ++value);
        if (!store.Flush()) state_.SkipWithError("flush failed");
    }
    state_.counters["file_bytes"] = double(fs::file_size(store.FilePath()));
    state_.SetItemsProcessed(state_.iterations() * BurstSize);
}
BENCHMARK(BM_BurstThenFlush)->ArgName("keys")->Arg(1)->Arg(32)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same burst without the write: separates the in-memory cost from the disk's.
void BM_BurstOnly(benchmark::State& state_) {
    BenchFolder folder;
    FilePreferenceStore store(folder.Path());
    const auto keys = makeKeys(int(state_.range(0)));
    std::int32_t value = 0;
    for (auto _ : state_)
        for (int i = 0; i < BurstSize; ++i) store.SetInt(keys[size_t(i) % keys.size()], ++value);
    state_.SetItemsProcessed(state_.iterations() * BurstSize);
}
BENCHMARK(BM_BurstOnly)->ArgName("keys")->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FlushWhenClean(benchmark::State& state_) {
    BenchFolder folder;
    FilePreferenceStore store(folder.Path());
    for (const auto& key : makeKeys(int(state_.range(0)))) store.SetInt(key, 1);
    if (!store.Save()) state_.SkipWithError("save failed");
    for (auto _ : state_) benchmark::DoNotOptimize(store.Flush());
}
BENCHMARK(BM_FlushWhenClean)->ArgName("keys")->Arg(1000);

}  // namespace
