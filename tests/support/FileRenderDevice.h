// A render device that draws nothing but writes a small file where a capture asks it to, as a
// real device would: enough for the screenshot routines without a software renderer.
#pragma once

#include <fstream>
#include <string>

#include "engine/render/RenderDevice.h"

namespace mirabelto::test {

class FileRenderDevice final : public NullRenderDevice {
  public:
    static constexpr const char* CONTENT = "new capture";

    bool SavePng(const std::string& file_, std::string* = nullptr) override {
        std::ofstream out(file_, std::ios::binary);
        out << CONTENT;
        return bool(out);
    }
};

}  // namespace mirabelto::test
