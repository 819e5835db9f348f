// A temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace mirabelto::test {

class TempDir {
  public:
    TempDir() {
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path() /
                 ("mirabelto-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }
    // Writes a file (creating its folders) and returns its full path.
    std::filesystem::path Write(const std::string& relative_, const std::string& text_) const {
        const auto file = m_path / relative_;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text_;
        return file;
    }

  private:
    std::filesystem::path m_path;
};

}  // namespace mirabelto::test
