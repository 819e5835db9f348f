// Shared by the SDL backend tests: a temporary folder, headless windows and reading pixels back.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/sdl/SdlWindow.h"
#include "support/TempDir.h"

namespace mirabelto::test {

inline std::unique_ptr<SdlWindow> MakeHeadless(IntSize size_) {
    SdlWindowOptions options;
    options.gameSize = size_;
    std::string error;
    auto window = SdlWindow::CreateHeadless(options, &error);
    EXPECT_TRUE(window) << error;
    return window;
}

// The frame as saved by SavePng and read back, in a format whose pixels are easy to pick.
struct Picture {
    SDL_Surface* surface = nullptr;
    Picture() = default;
    explicit Picture(SDL_Surface* s_)
        : surface(s_ ? SDL_ConvertSurfaceFormat(s_, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr) {
        if (s_) SDL_FreeSurface(s_);
    }
    Picture(Picture&& o) noexcept : surface(o.surface) { o.surface = nullptr; }
    ~Picture() {
        if (surface) SDL_FreeSurface(surface);
    }
    SDL_Color At(int x_, int y_) const {
        const Uint8* p = static_cast<const Uint8*>(surface->pixels) + y_ * surface->pitch + x_ * 4;
        return {p[0], p[1], p[2], p[3]};  // ABGR8888 is R, G, B, A in memory order
    }
};

inline Picture Snapshot(SdlWindow& window_, const TempDir& dir_) {
    const std::string file = dir_.File("frame.png");
    EXPECT_TRUE(window_.Renderer().SavePng(file));
    Picture p(IMG_Load(file.c_str()));
    EXPECT_TRUE(p.surface) << IMG_GetError();
    return p;
}

inline ::testing::AssertionResult Near(SDL_Color got_, SDL_Color want_, int tolerance_ = 3) {
    auto off = [&](Uint8 a, Uint8 b) { return std::abs(int(a) - int(b)) > tolerance_; };
    if (off(got_.r, want_.r) || off(got_.g, want_.g) || off(got_.b, want_.b))
        return ::testing::AssertionFailure()
               << "got (" << int(got_.r) << "," << int(got_.g) << "," << int(got_.b) << ") want ("
               << int(want_.r) << "," << int(want_.g) << "," << int(want_.b) << ")";
    return ::testing::AssertionSuccess();
}

// An axis-aligned quad in the corner order the device expects.
inline Quad RectQuad(Rect r_, Color c_, TextureId texture_ = 0, Rect src_ = {}) {
    Quad q;
    q.corners[0] = {r_.x, r_.y};
    q.corners[1] = {r_.x + r_.w, r_.y};
    q.corners[2] = {r_.x + r_.w, r_.y + r_.h};
    q.corners[3] = {r_.x, r_.y + r_.h};
    q.src = src_;
    q.texture = texture_;
    q.color = c_;
    return q;
}

}  // namespace mirabelto::test
