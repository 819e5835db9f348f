// A render device that draws nothing but writes a small file where a capture asks it to, as a
// real device would: enough for the screenshot routines without a software renderer.
#pragma once

#include <fstream>
#include <string>

#include "engine/render/RenderDevice.h"

namespace mirabelto::test {

class FileRenderDevice final : public RenderDevice {
  public:
    static constexpr const char* CONTENT = "new capture";

    void BeginFrame(IntSize, Color) override {}
    TextureId LoadTexture(const std::string&) override { return 0; }
    IntSize TextureSize(TextureId) const override { return {}; }
    TextureId TextTexture(const std::string&, int, int, IntSize* size) override {
        if (size) *size = {};
        return 0;
    }
    void Draw(const Quad&) override {}
    void SetClip(const Rect&) override {}
    void EndFrame() override {}
    bool SavePng(const std::string& file_) override {
        std::ofstream out(file_, std::ios::binary);
        out << CONTENT;
        return bool(out);
    }
};

}  // namespace mirabelto::test
