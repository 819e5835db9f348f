// A fresh folder under the system temp folder for one test, removed with everything in it at the
// end. The one temporary-folder helper of all the test programs.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace mirabelto::test {

class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mirabelto-test-XXXXXX").string();
        if (::mkdtemp(pattern.data())) m_path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string str() const { return m_path.string(); }
    std::filesystem::path operator/(const std::string& name_) const { return m_path / name_; }
    std::string File(const std::string& name_) const { return (m_path / name_).string(); }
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
