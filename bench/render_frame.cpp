// Cost of one 640 × 1136 frame through the SDL software renderer (the headless path, and the
// worst case of a machine without a GPU): a full-screen background, 20 rotated sprites and 10
// labels. The argument is how many labels change text each frame; 0 is the idle frame, where the
// quads are the same and every label comes from the text cache.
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

Quad quad(Vec2 centre_, Vec2 size_, float degrees_, TextureId tex_, IntSize texSize_, Color c_ = {}) {
    const Affine2 m = Affine2::Trs(centre_, degrees_, {1, 1});
    Quad q;
    const Vec2 h = size_ * 0.5f;
    q.corners[0] = m.Apply({-h.x, -h.y});
    q.corners[1] = m.Apply({h.x, -h.y});
    q.corners[2] = m.Apply({h.x, h.y});
    q.corners[3] = m.Apply({-h.x, h.y});
    q.src = {0, 0, float(texSize_.w), float(texSize_.h)};
    q.texture = tex_;
    q.color = c_;
    return q;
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
            const TextureId t = dev.TextTexture(text, 36, 0, &ts);
            dev.Draw(quad({320, 80.0f + 100 * i}, {float(ts.w), float(ts.h)}, 0, t, ts, {1, 0.9f, 0.2f, 1}));
        }
        dev.EndFrame();
        window->Present();
    }
    state_.SetItemsProcessed(state_.iterations());
    window.reset();
    std::filesystem::remove_all(dir);
}
// The floor under every frame: clearing and copying the full-screen background.
void BM_BackgroundOnly(benchmark::State& state_) {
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
    const TextureId bg = dev.LoadTexture(writePng((dir / "bg.png").string(), size.w, size.h, 40));
    for (auto _ : state_) {
        dev.BeginFrame(size, {0, 0, 0, 1});
        dev.Draw(quad({size.w / 2.0f, size.h / 2.0f}, {float(size.w), float(size.h)}, 0, bg, size));
        dev.EndFrame();
        window->Present();
    }
    window.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BackgroundOnly)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_SceneFrame)->ArgName("changingLabels")->Arg(0)->Arg(2)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
