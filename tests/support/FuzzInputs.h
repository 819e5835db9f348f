// The inputs a fuzz harness starts from (fuzz/corpus/<harness>/ and the test fixtures that
// fuzz/fixture_seeds.txt names for it) and the crashes it once found (fuzz/regressions/<harness>/),
// for tests that feed them through the same loader as the harness.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace mirabelto::test {

inline std::vector<std::filesystem::path> FuzzInputs(const std::string& harness_) {
    std::vector<std::filesystem::path> files;
    for (const char* kind : {"corpus", "regressions"}) {
        const auto folder = std::filesystem::path(MIRABELTO_FUZZ_DIR) / kind / harness_;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::ifstream list(std::filesystem::path(MIRABELTO_FUZZ_DIR) / "fixture_seeds.txt");
    std::string harness, relative;
    for (std::string line; std::getline(list, line);) {
        std::istringstream fields(line);
        if (line.empty() || line[0] == '#' || !(fields >> harness >> relative) || harness != harness_)
            continue;
        files.push_back(std::filesystem::path(MIRABELTO_TEST_FIXTURES) / relative);
    }
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string ReadBytes(const std::filesystem::path& file_) {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace mirabelto::test
