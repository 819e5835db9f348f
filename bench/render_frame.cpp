// Cost of one 640 × 1136 frame through the SDL software renderer (the headless path, and the
// worst case of a machine without a GPU). BM_SceneFrame: a full-screen background, 20 rotated
// sprites and 10 labels; the argument is how many labels change text each frame (0 is the idle
// frame, where every label comes from the text cache). The busiest screens of the game follow:
// the round (an opaque background, the line of characters, the buttons and two labels) and the
// end-of-round pile of 300 tilted characters, both from an atlas with transparent margins.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Math.h"
#include "platform/sdl/FontLocator.h"
#include "platform/sdl/SdlWindow.h"

namespace {

using namespace mirabelto;

// A gradient with an alpha channel, every pixel opaque.
std::string writePng(const std::string& file_, int w_, int h_, Uint32 seed_) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_ABGR8888);
    for (int y = 0; y < h_; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w_; ++x)
            row[x] = 0xff000000u | ((x * 255 / w_) << 16) | ((y * 255 / h_) << 8) | (seed_ & 0xff);
    }
    IMG_SavePNG(s, file_.c_str());
    SDL_FreeSurface(s);
    return file_;
}

// A gradient without an alpha channel (8-bit RGB), as the game's backgrounds are stored.
std::string writeRgbPng(const std::string& file_, int w_, int h_, Uint8 seed_) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 24, SDL_PIXELFORMAT_RGB24);
    for (int y = 0; y < h_; ++y) {
        Uint8* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w_; ++x) {
            row[3 * x] = Uint8(x * 255 / w_);
            row[3 * x + 1] = Uint8(y * 255 / h_);
            row[3 * x + 2] = seed_;
        }
    }
    IMG_SavePNG(s, file_.c_str());
    SDL_FreeSurface(s);
    return file_;
}

// An atlas of 5 × 2 figures of 200 × 260 texels, each an opaque ellipse on a transparent cell.
constexpr int CellW = 200, CellH = 260;
std::string writeAtlasPng(const std::string& file_) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1024, 522, 32, SDL_PIXELFORMAT_ABGR8888);
    for (int y = 0; y < s->h; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const float u = float(x % CellW) / CellW - 0.5f, v = float(y % CellH) / CellH - 0.5f;
            const bool inside = x < 5 * CellW && y < 2 * CellH && u * u + v * v < 0.2f;
            row[x] = inside ? 0xff000000u | Uint32(x * 37 % 255) << 8 | Uint32(y % 255) : 0u;
        }
    }
    IMG_SavePNG(s, file_.c_str());
    SDL_FreeSurface(s);
    return file_;
}

Rect cell(int i_) {
    return {float(i_ % 5 * CellW), float(i_ / 5 % 2 * CellH), float(CellW), float(CellH)};
}

Quad quad(Vec2 centre_, Vec2 size_, float degrees_, TextureId tex_, Rect src_, Color c_ = {}) {
    const Affine2 m = Affine2::Trs(centre_, degrees_, {1, 1});
    Quad q;
    const Vec2 h = size_ * 0.5f;
    q.corners[0] = m.Apply({-h.x, -h.y});
    q.corners[1] = m.Apply({h.x, -h.y});
    q.corners[2] = m.Apply({h.x, h.y});
    q.corners[3] = m.Apply({-h.x, h.y});
    q.src = src_;
    q.texture = tex_;
    q.color = c_;
    return q;
}

Quad quad(Vec2 centre_, Vec2 size_, float degrees_, TextureId tex_, IntSize texSize_, Color c_ = {}) {
    return quad(centre_, size_, degrees_, tex_, Rect{0, 0, float(texSize_.w), float(texSize_.h)}, c_);
}

void BM_SceneFrame(benchmark::State& state_) {
    const int changing = int(state_.range(0));
    std::string error;
    if (FontLocator::Find(FontSearch::Default(), &error).empty()) {
        state_.SkipWithError(error.c_str());
        return;
    }
    auto window = SdlWindow::CreateHeadless({}, &error);
    if (!window) {
        state_.SkipWithError(error.c_str());
        return;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "mirabelto-bench-render";
    std::filesystem::create_directories(dir);
    RenderDevice& dev = window->Renderer();
    const IntSize size = window->ViewportSize();
    const TextureId bg = dev.LoadTexture(writePng((dir / "bg.png").string(), size.w, size.h, 40));
    const TextureId sprite = dev.LoadTexture(writePng((dir / "sprite.png").string(), 128, 128, 200));
    const IntSize spriteSize = dev.TextureSize(sprite);

    long frame = 0;
    for (auto _ : state_) {
        ++frame;
        dev.BeginFrame(size, {0, 0, 0, 1});
        dev.Draw(quad({size.w / 2.0f, size.h / 2.0f}, {float(size.w), float(size.h)}, 0, bg, size));
        for (int i = 0; i < 20; ++i)
            dev.Draw(quad({60.0f + 90 * (i % 6), 200.0f + 150 * (i / 6)}, {110, 110}, float(i * 17 % 90),
                          sprite, spriteSize, {1, 1, 1, 0.9f}));
        for (int i = 0; i < 10; ++i) {
            std::string text = i % 2 ? "スコア " : "Score ";
            text += std::to_string(i < changing ? frame * 10 + i : i);
            IntSize ts;
            const TextureId t = dev.TextTexture(text, 36, 0, TextAlign::Left, &ts);
            dev.Draw(quad({320, 80.0f + 100 * i}, {float(ts.w), float(ts.h)}, 0, t, ts, {1, 0.9f, 0.2f, 1}));
        }
        dev.EndFrame();
        window->Present();
    }
    state_.SetItemsProcessed(state_.iterations());
    window.reset();
    std::filesystem::remove_all(dir);
}
// The floor under every frame: clearing and copying the full-screen background. Argument 1 is an
// RGB image (no alpha channel, as the game's backgrounds are), 0 one with an opaque alpha channel;
// both must draw as a plain copy.
void BM_BackgroundOnly(benchmark::State& state_) {
    const bool rgb = state_.range(0) != 0;
    std::string error;
    auto window = SdlWindow::CreateHeadless({}, &error);
    if (!window) {
        state_.SkipWithError(error.c_str());
        return;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "mirabelto-bench-render-bg";
    std::filesystem::create_directories(dir);
    RenderDevice& dev = window->Renderer();
    const IntSize size = window->ViewportSize();
    const std::string file = (dir / "bg.png").string();
    const TextureId bg =
        dev.LoadTexture(rgb ? writeRgbPng(file, size.w, size.h, 40) : writePng(file, size.w, size.h, 40));
    for (auto _ : state_) {
        dev.BeginFrame(size, {0, 0, 0, 1});
        dev.Draw(quad({size.w / 2.0f, size.h / 2.0f}, {float(size.w), float(size.h)}, 0, bg, size));
        dev.EndFrame();
        window->Present();
    }
    window.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BackgroundOnly)->ArgName("rgb")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The round: the opaque background, the line of 8 characters from the front (the largest) to the
// back, their belts, the two answer buttons and the clock and score labels. The line steps every
// frame, so every frame is drawn anew.
void BM_RoundFrame(benchmark::State& state_) {
    std::string error;
    auto window = SdlWindow::CreateHeadless({}, &error);
    if (!window) {
        state_.SkipWithError(error.c_str());
        return;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "mirabelto-bench-render-round";
    std::filesystem::create_directories(dir);
    RenderDevice& dev = window->Renderer();
    const IntSize size = window->ViewportSize();
    const TextureId bg = dev.LoadTexture(writeRgbPng((dir / "bg.png").string(), size.w, size.h, 90));
    const TextureId atlas = dev.LoadTexture(writeAtlasPng((dir / "atlas.png").string()));
    const TextureId button = dev.LoadTexture(writePng((dir / "button.png").string(), 280, 200, 7));
    long frame = 0;
    for (auto _ : state_) {
        ++frame;
        dev.BeginFrame(size, {0, 0, 0, 1});
        dev.Draw(quad({size.w / 2.0f, size.h / 2.0f}, {float(size.w), float(size.h)}, 0, bg, size));
        const float step = float(frame % 10);
        for (int i = 7; i >= 0; --i) {
            const float scale = 4 * (0.35f - 0.038f * float(i));
            const float y = 820 - 150 * float(i) * scale + step;
            dev.Draw(quad({320, y}, {CellW * scale, CellH * scale}, 0, atlas, cell(i)));
            dev.Draw(quad({320, y + 130 * scale}, {240 * scale, 36 * scale}, 0, button, IntSize{280, 200}));
        }
        dev.Draw(quad({170, 1000}, {280, 200}, 0, button, IntSize{280, 200}));
        dev.Draw(quad({470, 1000}, {280, 200}, 0, button, IntSize{280, 200}));
        for (int i = 0; i < 2; ++i) {
            IntSize ts;
            const TextureId t =
                dev.TextTexture(std::to_string(i ? frame % 30 : frame % 100), 48, 0, TextAlign::Left, &ts);
            dev.Draw(quad({150.0f + 340 * i, 60}, {float(ts.w), float(ts.h)}, 0, t, ts, {1, 1, 1, 1}));
        }
        dev.EndFrame();
        window->Present();
    }
    window.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RoundFrame)->Unit(benchmark::kMicrosecond);

// The end-of-round pile: the opaque background and 300 characters at half size, each tilted its
// own way. The argument is how many of them move a little every frame, the last dropped (on top)
// first: 300 while the bodies settle or the phone is tilted, a few while the last drops land, 0
// for the pile at rest.
void BM_PileFrame(benchmark::State& state_) {
    const int moving = int(state_.range(0));
    std::string error;
    auto window = SdlWindow::CreateHeadless({}, &error);
    if (!window) {
        state_.SkipWithError(error.c_str());
        return;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "mirabelto-bench-render-pile";
    std::filesystem::create_directories(dir);
    RenderDevice& dev = window->Renderer();
    const IntSize size = window->ViewportSize();
    const TextureId bg = dev.LoadTexture(writeRgbPng((dir / "bg.png").string(), size.w, size.h, 90));
    const TextureId atlas = dev.LoadTexture(writeAtlasPng((dir / "atlas.png").string()));
    long frame = 0;
    for (auto _ : state_) {
        ++frame;
        dev.BeginFrame(size, {0, 0, 0, 1});
        dev.Draw(quad({size.w / 2.0f, size.h / 2.0f}, {float(size.w), float(size.h)}, 0, bg, size));
        for (int i = 0; i < 300; ++i) {
            const Vec2 at{60.0f + float(i % 9) * 65, 1080.0f - float(i / 9) * 30};
            const long turn = i >= 300 - moving ? frame : 0;
            dev.Draw(quad(at, {CellW * 0.5f, CellH * 0.5f}, float((i * 47 + turn) % 360), atlas, cell(i)));
        }
        dev.EndFrame();
        window->Present();
    }
    window.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PileFrame)->ArgName("moving")->Arg(300)->Arg(9)->Arg(0)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_SceneFrame)->ArgName("changingLabels")->Arg(0)->Arg(2)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
