// What the harnesses share: a scratch folder for loaders that read files, made once per process
// and removed at exit.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace mirabelto::fuzz {

class Scratch {
  public:
    static Scratch& Get() {
        static Scratch scratch;
        return scratch;
    }
    const std::filesystem::path& Path() const { return m_path; }
    // Writes `text_` to `relative_` under the scratch folder (creating its folders); the full path.
    std::string Write(const std::string& relative_, std::string_view text_) const {
        const auto file = m_path / relative_;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(text_.data(), std::streamsize(text_.size()));
        return file.string();
    }
    // Copies one of our fixture files into the scratch folder.
    void CopyFixture(const std::string& fixture_, const std::string& relative_) const {
        const auto file = m_path / relative_;
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::copy_file(std::filesystem::path(MIRABELTO_FUZZ_FIXTURES) / fixture_, file,
                                   std::filesystem::copy_options::overwrite_existing);
    }

  private:
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mirabelto-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data())) m_path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    std::filesystem::path m_path;
};

inline std::string_view Text(const std::uint8_t* data_, std::size_t size_) {
    return {reinterpret_cast<const char*>(data_), size_};
}

// A broken promise of a loader's contract: abort, so libFuzzer keeps the input as a crash.
#define MIRABELTO_FUZZ_CHECK(condition_)                                                              \
    do {                                                                                              \
        if (!(condition_)) {                                                                          \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition_, __FILE__, __LINE__); \
            std::abort();                                                                             \
        }                                                                                             \
    } while (0)

}  // namespace mirabelto::fuzz
