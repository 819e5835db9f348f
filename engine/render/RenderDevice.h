// The drawing device the engine renders through. The engine works out every quad in screen pixels
// (origin top-left, y down) and hands them over in drawing order; the device only rasterises.
// platform/ implements it with SDL2; NullRenderDevice draws nothing (tests).
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Math.h"

namespace mirabelto {

using TextureId = std::uint32_t;  // 0 means "no texture": a quad then fills with its colour

// Where each line of a text sits across the width of its block (the widest line's width).
enum class TextAlign { Left, Center, Right };

// One textured quad: corners in screen pixels in the order top-left, top-right, bottom-right,
// bottom-left of the source rectangle; src in texels of the texture.
struct Quad {
    Vec2 corners[4];
    Rect src;
    TextureId texture = 0;
    Color color;
};

class RenderDevice {
  public:
    virtual ~RenderDevice() = default;

    // Starts a frame of the given size in pixels, cleared to `clear`.
    virtual void BeginFrame(IntSize size, Color clear) = 0;
    // Loads a PNG once per path; later calls return the same id. 0 when it cannot be read.
    virtual TextureId LoadTexture(const std::string& file) = 0;
    virtual IntSize TextureSize(TextureId texture) const = 0;
    // Rasterises white text (tint it through Quad::color) and returns its texture, cached by
    // (text, pixel size, wrap width, alignment) until it goes unused for a while. Every line is
    // aligned on its own inside the block. 0 when no font is available.
    virtual TextureId TextTexture(const std::string& utf8, int pixelSize, int wrapWidth, TextAlign align,
                                  IntSize* size) = 0;
    virtual void Draw(const Quad& quad) = 0;
    // Clip rectangle in screen pixels for the following draws; an empty Rect ends clipping.
    virtual void SetClip(const Rect& clip) = 0;
    virtual void EndFrame() = 0;
    // Writes the last finished frame as PNG. False when it cannot, with the reason in `error`, or
    // in the log when `error` is null.
    virtual bool SavePng(const std::string& file, std::string* error = nullptr) = 0;
    // Why the last SavePng failed to write its file, as an errno value (ENOSPC: the disk is full,
    // EISDIR: a folder is in the way); 0 after a success or when the failure was not the file's.
    virtual int SavePngError() const { return 0; }
};

class NullRenderDevice : public RenderDevice {
  public:
    void BeginFrame(IntSize, Color) override {}
    TextureId LoadTexture(const std::string&) override { return 0; }
    IntSize TextureSize(TextureId) const override { return {}; }
    TextureId TextTexture(const std::string&, int, int, TextAlign, IntSize* size) override {
        if (size) *size = {};
        return 0;
    }
    void Draw(const Quad&) override {}
    void SetClip(const Rect&) override {}
    void EndFrame() override {}
    bool SavePng(const std::string&, std::string* error = nullptr) override {
        if (error) *error = "nothing is drawn";
        return false;
    }
};

}  // namespace mirabelto
