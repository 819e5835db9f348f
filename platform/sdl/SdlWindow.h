// The game's window on SDL2, or its headless stand-in: SDL's dummy video driver and the software
// renderer drawing onto a surface in memory, so tests and servers need no display. Both modes
// share the device, the event mapping and the drawing code.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/ReferenceSize.h"
#include "engine/render/Window.h"
#include "platform/sdl/SdlInputMapper.h"
#include "platform/sdl/SdlRenderDevice.h"
#include "platform/sdl/WindowPlacement.h"

namespace mirabelto {

struct SdlWindowOptions {
    std::string title = "Mirabelto";
    // The screen's shape; empty means REFERENCE_SIZE. Headless: the surface size; windowed: the
    // window's starting shape. The game is drawn at this shape, letterboxed when the window's
    // shape changes later.
    IntSize gameSize;
    // Draw the game at GameShape(gameSize) instead: a screen wider than the reference portrait
    // shows it at the reference aspect with bars at the sides, never stretched.
    bool keepPortrait = false;
    bool fullscreen = false;        // windowed only: the desktop's fullscreen mode
    float heightOfDisplay = 0.85f;  // windowed only: starting height as a share of the usable display
    // Windowed only. The window's class (X11 WM_CLASS, Wayland app id), which the desktop matches
    // to its launcher: the desktop entry's id. Empty: SDL's default (the program's name). A class
    // already set in SDL_VIDEO_X11_WMCLASS or SDL_VIDEO_WAYLAND_WMCLASS is left as it is.
    std::string windowClass;
    // Windowed only. A PNG for the window's icon; empty: none. One that cannot be loaded is logged.
    std::string iconFile;
    // Windowed only. Where the window stood last time (WindowPlacement): its size unless gameSize
    // is given, its position when that still lies on a display, and fullscreen (as is `fullscreen`).
    std::optional<WindowPlacement> placement;
};

class SdlWindow final : public Window {
  public:
    static constexpr IntSize ReferenceSize = REFERENCE_SIZE;
    // The smallest window, in window coordinates: half the reference canvas, where every label and
    // button of every screen can still be read and hit.
    static constexpr IntSize MinimumSize{REFERENCE_SIZE.w / 2, REFERENCE_SIZE.h / 2};

    // True for the keys that switch between the window and the whole screen: F11, and Alt with
    // Enter (either Enter key). They belong to the window, never to the game.
    static bool IsFullscreenToggle(const SDL_KeyboardEvent& key_);

    // The shape the game is drawn at inside a screen of `screen_` pixels: the screen's own when it
    // is as tall as the reference or taller (tall phones fit through the game's canvases), the
    // reference otherwise, so that a landscape or squarish screen never stretches the portrait
    // picture but shows it whole between bars.
    static IntSize GameShape(IntSize screen_);
    // The size a new window of `shape_` opens at on the first display (SDL's video started): its
    // share `heightOfDisplay_` of the usable height, narrowed to the usable width if need be.
    static IntSize FitToDisplay(IntSize shape_, float heightOfDisplay_);

    // Puts the window class where SDL reads it (the environment; an existing value is kept). A
    // program with other threads reading the environment calls this before starting them:
    // setenv can move the environment under a reader on another thread.
    static void SetWindowClass(const std::string& class_);
    // A resizable, high-DPI aware portrait window sized to fit the display. nullptr with `error_`
    // filled when no window or renderer can be made; the caller reports it and exits with 1.
    static std::unique_ptr<SdlWindow> CreateWindowed(const SdlWindowOptions& options_, std::string* error_);
    // A surface of options_.gameSize (the reference size when empty) drawn by the software
    // renderer under the dummy video driver. nullptr with `error_` filled when SDL cannot start.
    static std::unique_ptr<SdlWindow> CreateHeadless(const SdlWindowOptions& options_, std::string* error_);

    // Windowed, once the first frame is shown: the window's sensors (the accelerometer) and game
    // controllers, which the first frame does not need and would wait for. Once; headless nothing.
    void FinishOpening();

    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Drains SDL's queue (events pushed by tests included). A resize updates the viewport before
    // the events that follow it are mapped. Game controllers are opened as they are plugged in
    // (those present at start arrive the same way) and closed as they go. The fullscreen keys
    // (IsFullscreenToggle) switch fullscreen on a window and reach the game in no mode.
    void PollEvents(std::vector<InputEvent>& out_) override;
    IntSize ViewportSize() const override { return {m_viewport.w, m_viewport.h}; }
    RenderDevice& Renderer() override { return *m_device; }
    SdlRenderDevice& Device() { return *m_device; }
    // Windowed: letterbox bars in black, the finished frame into the viewport, then shown (on SDL's
    // software renderer the frame is already in the window's surface, and only the rectangles where
    // it changed are shown). A frame the device did not change is not shown again unless a window
    // event (exposed, resized...) may have spoilt what is on screen.
    void Present() override;
    bool Headless() const override { return m_headless; }

    // Windowed: the desktop's fullscreen (the game keeps its bars) on or off. False when the
    // desktop refuses; headless there is nothing to switch.
    bool SetFullscreen(bool on_);
    bool Fullscreen() const;
    // Windowed: what WindowPlacement remembers of this window now (the size and position it had
    // when last windowed). Headless: nothing.
    std::optional<WindowPlacement> Placement() const;

    // Drawable area (headless: the surface) and viewport in pixels; the viewport's origin is inside
    // the drawable area, and its shape is GameShape's.
    IntSize DrawableSize() const { return m_drawable; }
    SDL_Rect Viewport() const { return m_viewport; }
    SDL_Window* Handle() const { return m_window; }
    SDL_Renderer* RendererHandle() const { return m_renderer; }

  private:
    SdlWindow() = default;
    void updateGeometry();
    void noteWindowedPlace();
    void openAccelerometer();
    void setIcon(const std::string& file_);
    void controllerAdded(int deviceIndex_);
    void controllerRemoved(SDL_JoystickID instance_);

    bool m_headless = false;
    IntSize m_gameSize = ReferenceSize;
    SDL_Window* m_window = nullptr;
    SDL_Surface* m_surface = nullptr;  // headless target
    SDL_Renderer* m_renderer = nullptr;
    SDL_Sensor* m_sensor = nullptr;
    std::vector<SDL_GameController*> m_controllers;
    std::unique_ptr<SdlRenderDevice> m_device;
    SdlInputMapper m_mapper;
    IntSize m_drawable;
    SDL_Rect m_viewport{0, 0, 0, 0};
    bool m_libraryHeld = false;
    bool m_finished = false;  // FinishOpening has run
    bool m_presentNeeded = true;
    // SDL's software renderer draws into the window's surface, and so does the device (no frame
    // texture): a frame that changed in part is shown by updating those rectangles alone.
    bool m_surfaceRects = false;
    // The window's new surface has its pages taken (the kernel's zeroed pages, some 8 ms for a
    // full-height window) by these threads while the first scenes load, not by the first frame;
    // joined before the frame is first drawn there.
    std::vector<std::thread> m_surfaceFaults;
    void awaitSurface();
    WindowPlacement m_windowed;    // the last size and position while not fullscreen
    bool m_positionKnown = false;  // the desktop has said where the window is
};

}  // namespace mirabelto
