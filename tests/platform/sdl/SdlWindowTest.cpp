#include "platform/sdl/SdlWindow.h"

#include <algorithm>
#include <cstdlib>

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

// With the software renderer the window shows a frame that changed in part by updating those
// rectangles of its surface alone: after every present the surface must hold the whole frame.
// Needs a display; skipped without one.
TEST(SdlWindow, AFrameShownInPartLeavesTheWindowHoldingTheWholeFrame) {
    setenv("SDL_RENDER_DRIVER", "software", 1);
    std::string error;
    auto window = SdlWindow::CreateWindowed({}, &error);
    unsetenv("SDL_RENDER_DRIVER");
    if (!window) GTEST_SKIP() << "no display: " << error;
    RenderDevice& dev = window->Renderer();
    const IntSize size = window->ViewportSize();
    const SDL_Rect vp = window->Viewport();
    TempDir dir;
    long partial = 0;
    for (int i = 0; i < 12; ++i) {
        dev.BeginFrame(size, {0, 0, 0.4f, 1});
        dev.Draw(RectQuad({0, 0, float(size.w), float(size.h) / 3}, {0.2f, 0.6f, 0.2f, 1}));
        // A square that moves and fades, and one that shows every other frame.
        const float step = float(size.w) / 20;
        dev.Draw(RectQuad({step * float(i), float(size.h) / 4, step * 2, step * 2},
                          {1, 0.5f, 0, 1 - 0.05f * float(i)}));
        if (i % 2 == 0) dev.Draw(RectQuad({float(size.w) / 2, float(size.h) / 2, step, step}, {1, 1, 1, 1}));
        dev.EndFrame();
        window->Present();
        if (window->Device().DamagedPixels() < long(size.w) * size.h) ++partial;
        const Picture frame = Snapshot(*window, dir);
        ASSERT_TRUE(frame.surface);
        SDL_Surface* shown = SDL_GetWindowSurface(window->Handle());
        ASSERT_TRUE(shown);
        ASSERT_EQ(shown->format->BytesPerPixel, 4);
        long off = 0;
        for (int y = 0; y < size.h; y += 2)
            for (int x = 0; x < size.w; x += 2) {
                const Uint32 px = *reinterpret_cast<const Uint32*>(
                    static_cast<const Uint8*>(shown->pixels) + (y + vp.y) * shown->pitch + (x + vp.x) * 4);
                SDL_Color c{};
                SDL_GetRGB(px, shown->format, &c.r, &c.g, &c.b);
                const SDL_Color want = frame.At(x, y);
                off += (c.r != want.r || c.g != want.g || c.b != want.b) ? 1 : 0;
            }
        EXPECT_EQ(off, 0) << "frame " << i;
    }
    EXPECT_GT(partial, 5) << "the frames were not shown in part";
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
