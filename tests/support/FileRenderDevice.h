// A render device that draws nothing but writes a small file where a capture asks it to, as a
// real device would: enough for the screenshot routines without a software renderer.
#pragma once

#include <cerrno>
#include <fstream>
#include <string>

#include "engine/render/RenderDevice.h"

namespace mirabelto::test {

class FileRenderDevice final : public NullRenderDevice {
  public:
    static constexpr const char* CONTENT = "new capture";

    bool SavePng(const std::string& file_, std::string* = nullptr) override {
        m_error = failWith;
        if (failWith) return false;
        errno = 0;
        std::ofstream out(file_, std::ios::binary);
        out << CONTENT;
        if (!out) m_error = errno;
        return bool(out);
    }
    int SavePngError() const override { return m_error; }

    int failWith = 0;  // an errno: every capture fails with it (ENOSPC: a full disk)

  private:
    int m_error = 0;
};

}  // namespace mirabelto::test
