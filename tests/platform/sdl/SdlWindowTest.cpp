#include "platform/sdl/SdlWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/ReferenceSize.h"
#include "platform/sdl/SdlTestSupport.h"

namespace mirabelto::test {
namespace {

TEST(SdlWindow, HeadlessSurfaceHasTheGivenOrReferenceSize) {
    auto reference = MakeHeadless({});
    ASSERT_TRUE(reference);
    EXPECT_TRUE(reference->Headless());
    EXPECT_EQ(reference->ViewportSize(), SdlWindow::ReferenceSize);
    reference.reset();
    auto small = MakeHeadless({90, 160});
    ASSERT_TRUE(small);
    EXPECT_EQ(small->ViewportSize(), (IntSize{90, 160}));
}

TEST(SdlWindow, HeadlessIgnoresAVideoDriverInTheEnvironment) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    auto window = MakeHeadless({32, 32});
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_TRUE(window);
}

TEST(SdlWindow, UnavailableDisplayGivesNothingAndAReason) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    std::string error;
    auto window = SdlWindow::CreateWindowed({}, &error);
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_FALSE(window);
    EXPECT_FALSE(error.empty());
}

// Needs a display (run under xvfb-run); skipped without one.
TEST(SdlWindow, WindowedFrameIsLetterboxedAndReadableAfterPresent) {
    std::string error;
    auto window = SdlWindow::CreateWindowed({}, &error);
    if (!window) GTEST_SKIP() << "no display: " << error;
    EXPECT_FALSE(window->Headless());
    const SDL_Rect vp = window->Viewport();
    const IntSize drawable = window->DrawableSize();
    EXPECT_GT(vp.w, 0);
    EXPECT_LE(vp.x + vp.w, drawable.w);
    EXPECT_LE(vp.y + vp.h, drawable.h);
    EXPECT_TRUE(vp.w == drawable.w || vp.h == drawable.h);
    EXPECT_NEAR(double(vp.w) / vp.h, double(REFERENCE_SIZE.w) / REFERENCE_SIZE.h, 0.01);

    RenderDevice& dev = window->Renderer();
    const IntSize size = window->ViewportSize();
    dev.BeginFrame(size, {0, 0, 1, 1});
    dev.Draw(RectQuad({0, 0, float(size.w) / 2, float(size.h)}, {1, 0, 0, 1}));
    dev.EndFrame();
    window->Present();
    TempDir dir;
    const Picture p = Snapshot(*window, dir);
    ASSERT_TRUE(p.surface);
    EXPECT_EQ(p.surface->w, size.w);
    EXPECT_EQ(p.surface->h, size.h);
    EXPECT_TRUE(Near(p.At(size.w / 4, size.h / 2), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(p.At(size.w * 3 / 4, size.h / 2), {0, 0, 255, 255}));
}

// What the virtual display really shows, read from the file Xvfb keeps its screen in (-fbdir, an
// XWD picture: a header of big-endian words, a colour map, then the rows): the RGB of each pixel of
// `area_` in root coordinates, row after row. Empty when there is no such file
// (MIRABELTO_SCREEN_FILE unset) or it is not a 32-bit screen.
std::vector<Uint32> ScreenPixels(const SDL_Rect& area_) {
    const char* file = std::getenv("MIRABELTO_SCREEN_FILE");
    if (!file || !*file) return {};
    std::FILE* f = std::fopen(file, "rb");
    if (!f) return {};
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    auto word = [&](std::size_t i_) -> Uint32 {
        if (bytes.size() < i_ * 4 + 4) return 0;
        const unsigned char* b = &bytes[i_ * 4];
        return Uint32(b[0]) << 24 | Uint32(b[1]) << 16 | Uint32(b[2]) << 8 | b[3];
    };
    const Uint32 headerSize = word(0), width = word(4), height = word(5), byteOrder = word(7), bpp = word(11),
                 bytesPerLine = word(12), colours = word(19);
    if (bpp != 32 || area_.x < 0 || area_.y < 0 || Uint32(area_.x + area_.w) > width ||
        Uint32(area_.y + area_.h) > height)
        return {};
    const std::size_t start = std::size_t(headerSize) + std::size_t(colours) * 12;
    if (bytes.size() < start + std::size_t(bytesPerLine) * height) return {};
    std::vector<Uint32> out;
    out.reserve(std::size_t(area_.w) * std::size_t(area_.h));
    for (int y = area_.y; y < area_.y + area_.h; ++y)
        for (int x = area_.x; x < area_.x + area_.w; ++x) {
            const unsigned char* p = &bytes[start + std::size_t(y) * bytesPerLine + std::size_t(x) * 4];
            const Uint32 v = byteOrder == 0 ? Uint32(p[0]) | Uint32(p[1]) << 8 | Uint32(p[2]) << 16
                                            : Uint32(p[3]) | Uint32(p[2]) << 8 | Uint32(p[1]) << 16;
            out.push_back(v & 0xffffff);
        }
    return out;
}

// With the software renderer the device draws straight into the window's surface and the window
// shows only the rectangles where a frame changed. After every present the surface must hold the
// very frame SDL alone draws (a headless device with no memory, spans or own fills), every pixel
// that changed since the last present must lie in a rectangle that was shown (so what is on screen
// is what a whole present would show; on a virtual display that keeps its screen in a file, the
// screen itself is read and must show the surface), and a resize, which makes the surface anew and
// letterboxes the frame, must be drawn whole, bars and all. Needs a display; skipped without one.
TEST(SdlWindow, AFrameShownInPartLeavesTheWindowHoldingTheWholeFrame) {
    setenv("SDL_RENDER_DRIVER", "software", 1);
    std::string error;
    auto window = SdlWindow::CreateWindowed({}, &error);
    unsetenv("SDL_RENDER_DRIVER");
    if (!window) GTEST_SKIP() << "no display: " << error;
    TempDir dir;
    {
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 30, 40, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_TRUE(picture);
        for (int y = 0; y < picture->h; ++y)
            for (int x = 0; x < picture->w; ++x)
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture->pixels) + y * picture->pitch)[x] =
                    (x + y) % 7 == 0 ? 0u : 0xc0000000u | Uint32(x * 8) << 16 | Uint32(y * 6) << 8 | 0x40u;
        ASSERT_EQ(IMG_SavePNG(picture, dir.File("figure.png").c_str()), 0);
        SDL_FreeSurface(picture);
    }
    const IntSize size = window->ViewportSize();  // the game's frame, stretched over the viewport
    std::unique_ptr<SdlWindow> reference;
    TextureId mine = 0, theirs = 0;
    auto draw = [&](RenderDevice& dev_, TextureId figure_, int i_) {
        dev_.BeginFrame(size, {0, 0, 0.4f, 1});
        dev_.Draw(RectQuad({0, 0, float(size.w), float(size.h) / 3}, {0.2f, 0.6f, 0.2f, 1}));
        // A square that moves and fades, one that shows every other frame, a turned picture.
        const float step = float(size.w) / 20;
        dev_.Draw(RectQuad({step * float(i_), float(size.h) / 4, step * 2, step * 2},
                           {1, 0.5f, 0, 1 - 0.04f * float(i_)}));
        if (i_ % 2 == 0)
            dev_.Draw(RectQuad({float(size.w) / 2, float(size.h) / 2, step, step}, {1, 1, 1, 1}));
        const float angle = 0.2f * float(i_), cs = std::cos(angle), sn = std::sin(angle);
        const float cx = float(size.w) * 0.6f, cy = float(size.h) * 0.7f, hw = step * 2, hh = step * 3;
        Quad q;
        const float lx[4] = {-hw, hw, hw, -hw}, ly[4] = {-hh, -hh, hh, hh};
        for (int k = 0; k < 4; ++k)
            q.corners[k] = {cx + lx[k] * cs - ly[k] * sn, cy + lx[k] * sn + ly[k] * cs};
        q.texture = figure_;
        q.color = {1, 1, 1, 1};
        dev_.Draw(q);
        dev_.EndFrame();
    };
    std::vector<Uint32> before;  // the surface after the last present
    long partial = 0, spans = 0, read = 0;
    for (int i = 0; i < 24; ++i) {
        if (i == 14) {
            // Wider: the surface is made anew and the frame sits between bars.
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window->Handle(), &ww, &wh);
            SDL_SetWindowSize(window->Handle(), ww * 3 / 2, wh);
            std::vector<InputEvent> events;
            for (int k = 0; k < 100 && window->Viewport().x == 0; ++k) {
                window->PollEvents(events);
                SDL_Delay(10);
            }
            ASSERT_GT(window->Viewport().x, 0) << "the window was not widened";
            before.clear();
        }
        const SDL_Rect vp = window->Viewport();
        if (!reference || reference->ViewportSize() != IntSize{vp.w, vp.h}) {
            reference = MakeHeadless({vp.w, vp.h});
            ASSERT_TRUE(reference);
            reference->Device().SetFrameMemory({});
            reference->Device().SetSpans(false);
            theirs = reference->Renderer().LoadTexture(dir.File("figure.png"));
            ASSERT_NE(theirs, 0u);
        }
        if (mine == 0) mine = window->Renderer().LoadTexture(dir.File("figure.png"));
        ASSERT_NE(mine, 0u);
        draw(window->Renderer(), mine, i);
        draw(reference->Renderer(), theirs, i);
        const std::vector<SDL_Rect> damage = window->Device().FrameDamage();
        window->Present();
        EXPECT_TRUE(window->Device().DrawsIntoMemory()) << "frame " << i;
        spans += window->Device().SpanDrawCount();
        if (window->Device().DamagedPixels() < long(vp.w) * vp.h) ++partial;
        const Picture want = Snapshot(*reference, dir);
        ASSERT_TRUE(want.surface);
        SDL_Surface* shown = SDL_GetWindowSurface(window->Handle());
        ASSERT_TRUE(shown);
        ASSERT_EQ(shown->format->BytesPerPixel, 4);
        long off = 0, unshown = 0, bars = 0;
        std::vector<Uint32> now(std::size_t(shown->w) * std::size_t(shown->h));
        for (int y = 0; y < shown->h; ++y)
            for (int x = 0; x < shown->w; ++x) {
                const Uint32 px = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(shown->pixels) +
                                                                   y * shown->pitch + x * 4);
                SDL_Color c{};
                SDL_GetRGB(px, shown->format, &c.r, &c.g, &c.b);
                const Uint32 rgb = Uint32(c.r) << 16 | Uint32(c.g) << 8 | c.b;
                now[std::size_t(y) * std::size_t(shown->w) + std::size_t(x)] = rgb;
                const bool inside = x >= vp.x && x < vp.x + vp.w && y >= vp.y && y < vp.y + vp.h;
                if (!inside) {
                    bars += rgb != 0 ? 1 : 0;
                } else {
                    const SDL_Color w = want.At(x - vp.x, y - vp.y);
                    off += (c.r != w.r || c.g != w.g || c.b != w.b) ? 1 : 0;
                }
                if (before.empty() || before[std::size_t(y) * std::size_t(shown->w) + std::size_t(x)] == rgb)
                    continue;
                bool covered = false;
                for (const SDL_Rect& r : damage)
                    covered = covered || (x >= vp.x + r.x && x < vp.x + r.x + r.w && y >= vp.y + r.y &&
                                          y < vp.y + r.y + r.h);
                unshown += covered ? 0 : 1;
            }
        EXPECT_EQ(off, 0) << "frame " << i << ": the surface is not the frame";
        EXPECT_EQ(unshown, 0) << "frame " << i << ": pixels changed outside the rectangles shown";
        EXPECT_EQ(bars, 0) << "frame " << i << ": the bars are not black";
        // Without a window manager the window's inside sits where SDL says, and nothing covers it.
        SDL_Rect onScreen{0, 0, shown->w, shown->h};
        SDL_GetWindowPosition(window->Handle(), &onScreen.x, &onScreen.y);
        const std::vector<Uint32> screen = ScreenPixels(onScreen);
        if (!screen.empty()) {
            ++read;
            long wrong = 0;
            for (std::size_t k = 0; k < screen.size(); ++k) wrong += screen[k] != now[k] ? 1 : 0;
            EXPECT_EQ(wrong, 0) << "frame " << i << ": the screen does not show the frame";
        }
        before = std::move(now);
    }
    if (std::getenv("MIRABELTO_SCREEN_FILE")) {
        EXPECT_EQ(read, 24) << "the virtual display's screen could not be read";
    }
    EXPECT_GT(partial, 12) << "the frames were not shown in part";
    EXPECT_GT(spans, 0) << "the turned picture did not go through the span rasteriser";
}

}  // namespace
}  // namespace mirabelto::test

namespace mirabelto::test {
namespace {

// Needs a display; skipped without one.
TEST(SdlWindow, ResizedWindowMovesTheViewportAndPointer) {
    std::string error;
    auto window = SdlWindow::CreateWindowed({}, &error);
    if (!window) GTEST_SKIP() << "no display: " << error;
    SDL_SetWindowSize(window->Handle(), 800, 400);
    std::vector<InputEvent> events;
    for (int i = 0; i < 100 && window->DrawableSize().w < 800; ++i) {
        window->PollEvents(events);
        SDL_Delay(10);
    }
    const IntSize drawable = window->DrawableSize();
    ASSERT_GE(drawable.w, 800) << "the window was not resized";
    const SDL_Rect vp = window->Viewport();
    EXPECT_EQ(vp.h, drawable.h);
    EXPECT_GT(vp.x, 0);  // bars left and right
    EXPECT_EQ(window->ViewportSize(), (IntSize{vp.w, vp.h}));

    // A press on the left bar is nobody's; one in the middle lands in the middle of the viewport.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window->Handle(), &ww, &wh);
    events.clear();
    for (int x : {2, ww / 2}) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = wh / 2;
        SDL_PushEvent(&e);
    }
    window->PollEvents(events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, InputEvent::Kind::PointerDown);
    EXPECT_NEAR(events[0].pos.x, vp.w / 2.0, 1.0);
    EXPECT_NEAR(events[0].pos.y, vp.h / 2.0, 1.0);
}

}  // namespace
}  // namespace mirabelto::test

namespace mirabelto::test {
namespace {

// Needs a display; skipped without one. A virtual controller is plugged in, pressed and pulled out
// while the window runs, as a real one would be. Controllers are started once the window has shown
// its first frame, not before.
TEST(SdlWindow, AControllerPluggedInWhilePlayingIsHeardAndLetGo) {
    std::string error;
    auto window = SdlWindow::CreateWindowed({}, &error);
    if (!window) GTEST_SKIP() << "no display: " << error;
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "the first frame does not wait for controllers";
    window->FinishOpening();
    ASSERT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(device);
    ASSERT_TRUE(stick) << SDL_GetError();
    std::vector<InputEvent> events;
    auto pollUntil = [&](auto pred_) {
        for (int i = 0; i < 100; ++i) {
            SDL_JoystickUpdate();
            window->PollEvents(events);
            if (pred_()) return true;
            SDL_Delay(5);
        }
        return false;
    };
    window->PollEvents(events);  // the window opens the new controller
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    EXPECT_TRUE(pollUntil([&] {
        return std::any_of(events.begin(), events.end(), [](const InputEvent& e_) {
            return e_.kind == InputEvent::Kind::Key && e_.key == "PadA";
        });
    })) << "pressing A gave no PadA key";
    events.clear();
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, SDL_JOYSTICK_AXIS_MAX);
    EXPECT_TRUE(pollUntil([&] {
        return !events.empty() && events.back().kind == InputEvent::Kind::Tilt &&
               events.back().tilt.x > 0.99f;
    })) << "the left stick did not tilt";
    events.clear();
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(device);
    EXPECT_TRUE(pollUntil([&] {
        return !events.empty() && events.back().kind == InputEvent::Kind::Tilt &&
               events.back().tilt.y < -0.99f;
    })) << "pulling the controller out did not level the tilt";
}

}  // namespace
}  // namespace mirabelto::test
