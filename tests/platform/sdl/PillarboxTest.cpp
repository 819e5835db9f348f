// The portrait game on screens of other shapes, through the whole drawing path: the window's
// viewport, the engine's canvases and the SDL device.
#include <cstdlib>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/assets/Sprite.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/ReferenceSize.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/NodeBuilder.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiSystem.h"
#include "platform/sdl/SdlTestSupport.h"

namespace mirabelto::test {
namespace {

constexpr SDL_Color Red{255, 0, 0, 255};

// A picture of the reference shape with a red disc in its middle, transparent around it.
std::string writeDisc(const TempDir& dir_, int radius_) {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, REFERENCE_SIZE.w, REFERENCE_SIZE.h, 32, SDL_PIXELFORMAT_ABGR8888);
    const int cx = REFERENCE_SIZE.w / 2, cy = REFERENCE_SIZE.h / 2;
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const bool in = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius_ * radius_;
            row[x] = in ? SDL_MapRGBA(s->format, 255, 0, 0, 255) : SDL_MapRGBA(s->format, 0, 0, 0, 0);
        }
    }
    const std::string file = dir_.File("disc.png");
    EXPECT_EQ(IMG_SavePNG(s, file.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    return file;
}

// Draws one frame of a canvas laid out like the game's layer canvases (reference size, matching
// the height) whose only child shows the disc picture stretched over the whole canvas, as the
// game's backgrounds are.
void drawDiscScene(SdlWindow& window_, const std::string& disc_) {
    Engine engine;
    RegisterEngineComponents(engine.registry());
    InstallUi(engine);
    Screen screen;
    screen.size = window_.ViewportSize();
    engine.SetService<Screen>(&screen);
    engine.SetService<RenderDevice>(&window_.Renderer());
    GameObject* root = NodeBuilder::Build(nlohmann::json::parse(R"({ "name": "Canvas", "rect": {},
        "components": [ { "type": "Canvas" },
                        { "type": "CanvasScaler", "referenceResolution": [640, 1136], "match": 1 } ],
        "children": [ { "name": "Disc", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0] },
                        "components": [ { "type": "Image" } ] } ] })"),
                                          nullptr, "test");
    ASSERT_TRUE(root);
    engine.Find("Disc")->GetComponent<Image>()->SetSprite(std::make_shared<Sprite>(
        "disc", disc_, Rect{0, 0, float(REFERENCE_SIZE.w), float(REFERENCE_SIZE.h)}));
    engine.Frame(1 / 60.f);
    engine.RenderNow();
}

// The red run through the middle of the picture, across and down, in pixels.
IntSize discExtent(const Picture& p_) {
    IntSize extent;
    for (int x = 0; x < p_.surface->w; ++x) extent.w += Near(p_.At(x, p_.surface->h / 2), Red, 60) ? 1 : 0;
    for (int y = 0; y < p_.surface->h; ++y) extent.h += Near(p_.At(p_.surface->w / 2, y), Red, 60) ? 1 : 0;
    return extent;
}

void expectRoundBetweenBars(SdlWindow& window_, IntSize screen_, const TempDir& dir_) {
    const SDL_Rect vp = window_.Viewport();
    SCOPED_TRACE(testing::Message() << "screen " << screen_.w << "x" << screen_.h << ", viewport " << vp.x
                                    << "," << vp.y << " " << vp.w << "x" << vp.h);
    // The reference portrait shape, as tall as the screen, centred: bars at the sides only.
    EXPECT_EQ(vp.h, screen_.h);
    EXPECT_EQ(vp.y, 0);
    EXPECT_NEAR(double(vp.w), double(vp.h) * REFERENCE_SIZE.w / REFERENCE_SIZE.h, 1.0);
    EXPECT_NEAR(2.0 * vp.x, double(screen_.w - vp.w), 1.0);
    EXPECT_EQ(window_.ViewportSize(), (IntSize{vp.w, vp.h}));

    const Picture p = Snapshot(window_, dir_);
    ASSERT_TRUE(p.surface);
    EXPECT_EQ((IntSize{p.surface->w, p.surface->h}), (IntSize{vp.w, vp.h}));
    const IntSize disc = discExtent(p);
    // 400 of 1136 units across: the disc is the same fraction of the picture's height both ways.
    EXPECT_NEAR(disc.h, 400.0 * vp.h / REFERENCE_SIZE.h, 3.0);
    EXPECT_NEAR(disc.w, disc.h, 2.0) << "the disc is " << disc.w << " wide and " << disc.h << " high";
}

TEST(SdlWindow, ScreensWiderThanPortraitShowTheGameRoundBetweenSideBars) {
    TempDir dir;
    const std::string disc = writeDisc(dir, 200);
    const IntSize screens[] = {{1280, 720}, {1136, 1136}, {900, 1136}, {2560, 1080}};
    for (IntSize size : screens) {
        SdlWindowOptions options;
        options.gameSize = size;
        options.keepPortrait = true;
        std::string error;
        auto window = SdlWindow::CreateHeadless(options, &error);
        ASSERT_TRUE(window) << error;
        drawDiscScene(*window, disc);
        expectRoundBetweenBars(*window, size, dir);
        // The bars themselves are black, whatever the game clears its frame with.
        SDL_Renderer* r = window->RendererHandle();
        SDL_RenderSetViewport(r, nullptr);
        Uint32 pixel = 0xffffffff;
        const SDL_Rect left{1, size.h / 2, 1, 1};
        ASSERT_EQ(SDL_RenderReadPixels(r, &left, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0) << SDL_GetError();
        EXPECT_EQ(pixel & 0xffffff, 0u) << std::hex << pixel;
    }
}

TEST(SdlWindow, ReferenceAndTallerScreensKeepTheirOwnShape) {
    for (IntSize size : {IntSize{640, 1136}, IntSize{1080, 2340}, IntSize{720, 1280}}) {
        SdlWindowOptions options;
        options.gameSize = size;
        options.keepPortrait = true;
        std::string error;
        auto window = SdlWindow::CreateHeadless(options, &error);
        ASSERT_TRUE(window) << error;
        EXPECT_EQ(window->ViewportSize(), size);
        EXPECT_EQ(SdlWindow::GameShape(size), size);
    }
    EXPECT_EQ(SdlWindow::GameShape({641, 1136}), REFERENCE_SIZE);
}

// Needs a display (run under xvfb-run); skipped without one.
TEST(SdlWindow, ALandscapeWindowShowsTheGameRoundBetweenSideBars) {
    SdlWindowOptions options;
    options.gameSize = {1280, 720};
    options.keepPortrait = true;
    std::string error;
    auto window = SdlWindow::CreateWindowed(options, &error);
    if (!window) GTEST_SKIP() << "no display: " << error;
    const IntSize drawable = window->DrawableSize();
    EXPECT_GT(drawable.w, drawable.h) << "the window opens in the shape asked for";
    TempDir dir;
    drawDiscScene(*window, writeDisc(dir, 200));
    window->Present();
    expectRoundBetweenBars(*window, drawable, dir);
}

}  // namespace
}  // namespace mirabelto::test
