#include "platform/sdl/SdlWindow.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <system_error>

#include <SDL_image.h>

#include "engine/core/Log.h"
#ifndef __EMSCRIPTEN__
#include "platform/sdl/ChildProcess.h"
#endif
#include "platform/sdl/Letterbox.h"
#include "platform/sdl/SdlLibrary.h"

namespace mirabelto {
namespace {

IntSize orReference(IntSize size_) {
    return size_.w > 0 && size_.h > 0 ? size_ : SdlWindow::ReferenceSize;
}

// True when a window at (`x_`, `y_`) of size `size_` shows at least a grip's worth on some display, so a
// place remembered from a monitor that is gone is not restored off screen.
bool onSomeDisplay(int x_, int y_, IntSize size_) {
    constexpr int grip = 64;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect d;
        if (SDL_GetDisplayBounds(i, &d) != 0) continue;
        const SDL_Rect w{x_, y_, size_.w, size_.h};
        SDL_Rect seen;
        if (SDL_IntersectRect(&d, &w, &seen) && seen.w >= std::min(grip, size_.w) &&
            seen.h >= std::min(grip, size_.h))
            return true;
    }
    return false;
}

}  // namespace

IntSize SdlWindow::GameShape(IntSize screen_) {
    if (screen_.w <= 0 || screen_.h <= 0) return ReferenceSize;
    // Cross-multiplied, so the reference shape itself and every taller one keep their own size.
    const bool widerThanReference =
        std::int64_t(screen_.w) * ReferenceSize.h > std::int64_t(screen_.h) * ReferenceSize.w;
    return widerThanReference ? ReferenceSize : screen_;
}

IntSize SdlWindow::FitToDisplay(IntSize shape_, float heightOfDisplay_) {
    // Fit the portrait shape into the display with room for panels and title bars.
    int height = 960;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0)
        height = std::max(200, int(std::lround(usable.h * std::clamp(heightOfDisplay_, 0.1f, 1.0f))));
    int width = int(std::lround(double(height) * shape_.w / shape_.h));
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && width > usable.w) {
        width = usable.w;
        height = int(std::lround(double(width) * shape_.h / shape_.w));
    }
    return {width, height};
}

std::unique_ptr<SdlWindow> SdlWindow::CreateHeadless(const SdlWindowOptions& options_, std::string* error_) {
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->m_headless = true;
    const IntSize screen = orReference(options_.gameSize);
    w->m_gameSize = options_.keepPortrait ? GameShape(screen) : screen;
    if (!SdlLibrary::Acquire(true, error_)) return nullptr;
    w->m_libraryHeld = true;
    // XRGB: the frame is opaque like a screen, so saved pictures carry no stray transparency.
    w->m_surface = SDL_CreateRGBSurfaceWithFormat(0, screen.w, screen.h, 32, SDL_PIXELFORMAT_RGB888);
    if (w->m_surface) w->m_renderer = SDL_CreateSoftwareRenderer(w->m_surface);
    if (!w->m_renderer) {
        if (error_) *error_ = std::string("cannot create the headless renderer: ") + SDL_GetError();
        return nullptr;
    }
    w->m_device = std::make_unique<SdlRenderDevice>(w->m_renderer);
    w->m_device->SetDecoding(SdlRenderDevice::Decoding::WhenDrawn);
    SDL_Surface* surface = w->m_surface;
    w->m_device->SetFrameMemory([surface] { return surface; });
    w->updateGeometry();
    return w;
}

void SdlWindow::SetWindowClass(const std::string& class_) {
#ifdef __EMSCRIPTEN__
    (void)class_;  // a browser's page has no window class
#else
    // SDL reads the class from the environment when it makes the window, not from a hint.
    ChildProcess::SetForThisProcess("SDL_VIDEO_X11_WMCLASS", class_.c_str());
    ChildProcess::SetForThisProcess("SDL_VIDEO_WAYLAND_WMCLASS", class_.c_str());
#endif
}

void SdlWindow::SkipComposeTable() {
    // SDL's keyboard opens an input method, which parses the locale's whole compose table (a few
    // thousand lines read a character at a time, 12-16 ms of a windowed start). Compose sequences
    // only ever make typed text, and the game takes none: keys and buttons arrive as before.
#ifndef __EMSCRIPTEN__
    ChildProcess::SetForThisProcess("XCOMPOSEFILE", "/dev/null");
#endif
}

std::unique_ptr<SdlWindow> SdlWindow::CreateWindowed(const SdlWindowOptions& options_, std::string* error_) {
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    const IntSize shape = orReference(options_.gameSize);
    w->m_gameSize = options_.keepPortrait ? GameShape(shape) : shape;
    if (!options_.windowClass.empty()) SetWindowClass(options_.windowClass);
    if (!SdlLibrary::Acquire(false, error_)) return nullptr;
    w->m_libraryHeld = true;
    // Without a display SDL falls back to drivers that draw nowhere; a window nobody can see is
    // worse than a clear error. Asking for one by name (SDL_VIDEODRIVER) is still allowed.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string chosen = driver ? driver : "";
    if ((chosen == "offscreen" || chosen == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
        if (error_)
            *error_ = "no display to open a window on (SDL found only its " + chosen +
                      " driver); "
                      "run with --headless, or set DISPLAY or WAYLAND_DISPLAY";
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");

    const IntSize fitted = FitToDisplay(shape, options_.heightOfDisplay);
    int width = fitted.w, height = fitted.h;
    // The size the player left it at, unless the command line asks for a shape.
    const std::optional<WindowPlacement>& last = options_.placement;
    if (last && last->size.w > 0 && last->size.h > 0 && options_.gameSize.w <= 0) {
        width = last->size.w;
        height = last->size.h;
    }
    width = std::max(width, MinimumSize.w);
    height = std::max(height, MinimumSize.h);
    int x = int(SDL_WINDOWPOS_CENTERED), y = int(SDL_WINDOWPOS_CENTERED);
    if (last && last->hasPosition && onSomeDisplay(last->x, last->y, {width, height})) {
        x = last->x;
        y = last->y;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen || (last && last->fullscreen)) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->m_window = SDL_CreateWindow(options_.title.c_str(), x, y, width, height, flags);
    if (!w->m_window) {
        if (error_) *error_ = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    // Until the desktop reports where it put the window, the place asked for is the place.
    w->m_windowed.size = {width, height};
    w->m_windowed.hasPosition = x != int(SDL_WINDOWPOS_CENTERED);
    w->m_windowed.x = x;
    w->m_windowed.y = y;
    // Set before the window shows: a dock reads it when the window maps.
    w->setIcon(options_.iconFile);
    // The software renderer asked for by name (SDL_RENDER_DRIVER=software) draws into the window's
    // own surface. Left to itself SDL would show that surface through a GL texture: the GL driver
    // loaded for nothing, and without a GPU a software GL busy on every core for each present.
    const char* wanted = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (wanted && SDL_strcasecmp(wanted, "software") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    w->m_renderer = SDL_CreateRenderer(w->m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!w->m_renderer) {
        // No GPU driver: SDL's software renderer still plays.
        Log::Error(std::string("no accelerated renderer (") + SDL_GetError() + "), drawing in software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        w->m_renderer = SDL_CreateRenderer(w->m_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!w->m_renderer) {
        if (error_) *error_ = std::string("cannot create a renderer: ") + SDL_GetError();
        return nullptr;
    }
    // After the renderer: making a GL renderer may make the window anew, without the desktop's size
    // hints of the first one.
    SDL_SetWindowMinimumSize(w->m_window, MinimumSize.w, MinimumSize.h);
    w->m_device = std::make_unique<SdlRenderDevice>(w->m_renderer);
#ifdef __EMSCRIPTEN__
    // A page decodes each picture when first drawn. Its threads are a few pre-started workers,
    // which the ads and analytics stand-ins need; decoding threads beside them left a page frozen
    // on its first screen now and then, its main thread spinning in a wait.
    w->m_device->SetDecoding(SdlRenderDevice::Decoding::WhenDrawn);
#else
    // The pictures of the first screen decode beside each other while its scene loads, and the
    // rest while it shows; the window is not held blank for the whole game's pictures.
    w->m_device->SetDecoding(SdlRenderDevice::Decoding::Ahead);
#endif
    SDL_RendererInfo info{};
    w->m_surfaceRects =
        SDL_GetRendererInfo(w->m_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (w->m_surfaceRects) {
        // SDL's software renderer draws into the window's surface, which is plain memory: the device
        // draws its frame there too, and the window shows it by the rectangles that changed. The
        // surface is asked for anew every frame: a resize makes it anew.
        SdlWindow* self = w.get();
        w->m_device->SetFrameMemory([self] {
            self->awaitSurface();
            return SDL_GetWindowSurface(self->m_window);
        });
#ifdef MADV_POPULATE_WRITE
        // The surface's pages taken ahead (a shared-memory image takes each on its first touch).
        // By the kernel, not by writing: a resize may make SDL free this surface before the first
        // frame, even inside an event poll, and the kernel then just finds the range gone.
        SDL_Surface* surface = SDL_GetWindowSurface(w->m_window);
        const unsigned cores = std::thread::hardware_concurrency();
        if (surface && surface->pixels && !SDL_MUSTLOCK(surface) && cores > 1) {
            const std::uintptr_t page = 4096, at = reinterpret_cast<std::uintptr_t>(surface->pixels);
            const std::uintptr_t from = at & ~(page - 1),
                                 to = at + std::uintptr_t(surface->pitch) * surface->h;
            const std::uintptr_t parts = cores > 3 ? 2 : 1,
                                 share = ((to - from) / parts + page - 1) & ~(page - 1);
            try {
                for (std::uintptr_t start = from; start < to; start += share)
                    w->m_surfaceFaults.emplace_back([start, length = std::min(share, to - start)] {
                        madvise(reinterpret_cast<void*>(start), length, MADV_POPULATE_WRITE);
                    });
            } catch (const std::system_error&) {
                // No thread to be had: the first frame takes the pages itself, as it always could.
            }
        }
#endif
    }
    w->updateGeometry();
    return w;
}

void SdlWindow::awaitSurface() {
    for (std::thread& t : m_surfaceFaults) t.join();
    m_surfaceFaults.clear();
}

void SdlWindow::FinishOpening() {
    if (m_headless || m_finished) return;
    m_finished = true;
    SdlLibrary::StartInputDevices();
    openAccelerometer();
}

SdlWindow::~SdlWindow() {
    awaitSurface();
    m_device.reset();
    for (SDL_GameController* c : m_controllers) SDL_GameControllerClose(c);
    if (m_sensor) SDL_SensorClose(m_sensor);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_libraryHeld) SdlLibrary::Release();
}

void SdlWindow::openAccelerometer() {
    if (SDL_WasInit(SDL_INIT_SENSOR) == 0) return;
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        m_sensor = SDL_SensorOpen(i);
        if (!m_sensor) continue;
        m_mapper.SetAccelerometer(SDL_SensorGetInstanceID(m_sensor));
        Log::Write(std::string("accelerometer: ") + SDL_SensorGetName(m_sensor), "808080");
        return;
    }
}

void SdlWindow::controllerAdded(int deviceIndex_) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex_);
    for (SDL_GameController* c : m_controllers)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex_);
    if (!c) {
        Log::Write(std::string("cannot open a game controller: ") + SDL_GetError(), "808080");
        return;
    }
    m_controllers.push_back(c);
    const char* name = SDL_GameControllerName(c);
    Log::Write(std::string("game controller: ") + (name ? name : "unnamed"), "808080");
}

void SdlWindow::controllerRemoved(SDL_JoystickID instance_) {
    std::erase_if(m_controllers, [instance_](SDL_GameController* c_) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c_)) != instance_) return false;
        SDL_GameControllerClose(c_);
        return true;
    });
}

void SdlWindow::setIcon(const std::string& file_) {
    if (file_.empty()) return;
    SDL_Surface* icon = IMG_Load(file_.c_str());
    if (!icon) {
        Log::Error("window icon " + file_ + ": " + IMG_GetError());
        return;
    }
    SDL_SetWindowIcon(m_window, icon);
    SDL_FreeSurface(icon);
}

void SdlWindow::updateGeometry() {
    IntSize window;
    if (m_headless) {
        m_drawable = {m_surface->w, m_surface->h};
        window = m_drawable;
    } else {
        SDL_GetRendererOutputSize(m_renderer, &m_drawable.w, &m_drawable.h);
        SDL_GetWindowSize(m_window, &window.w, &window.h);
    }
    m_viewport = LetterboxViewport(m_drawable, m_gameSize);
    // Offscreen keeps the finished frame readable after it was shown; without target textures the
    // frame goes straight into the viewport, as it does into a software window's surface, which
    // keeps it until it is drawn over.
    m_device->SetOutput(m_viewport, !m_headless && !m_surfaceRects && SDL_RenderTargetSupported(m_renderer));
    m_mapper.SetGeometry(window, m_drawable, m_viewport);
}

bool SdlWindow::IsFullscreenToggle(const SDL_KeyboardEvent& key_) {
    const SDL_Keycode sym = key_.keysym.sym;
    if (sym == SDLK_F11) return true;
    return (sym == SDLK_RETURN || sym == SDLK_KP_ENTER || sym == SDLK_RETURN2) &&
           (key_.keysym.mod & KMOD_ALT);
}

bool SdlWindow::Fullscreen() const {
    return m_window &&
           (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

bool SdlWindow::SetFullscreen(bool on_) {
    if (!m_window) return false;
    if (on_) noteWindowedPlace();
    if (SDL_SetWindowFullscreen(m_window, on_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Error(std::string("cannot switch fullscreen: ") + SDL_GetError());
        return false;
    }
    m_presentNeeded = true;
    updateGeometry();
    return true;
}

void SdlWindow::noteWindowedPlace() {
    // While fullscreen (or maximised by the desktop) the window's size is not the player's choice.
    if (!m_window || (SDL_GetWindowFlags(m_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED))) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    if (w > 0 && h > 0) m_windowed.size = {w, h};
    if (m_windowed.hasPosition || m_positionKnown) {
        // A window asked for a place has its frame put there, while SDL reports where its inside is:
        // the frame's corner is kept, or every run would creep down by the title bar.
        int top = 0, left = 0;
        if (SDL_GetWindowBordersSize(m_window, &top, &left, nullptr, nullptr) != 0) top = left = 0;
        SDL_GetWindowPosition(m_window, &m_windowed.x, &m_windowed.y);
        m_windowed.x -= left;
        m_windowed.y -= top;
        m_windowed.hasPosition = true;
    }
}

std::optional<WindowPlacement> SdlWindow::Placement() const {
    if (m_headless || !m_window) return std::nullopt;
    WindowPlacement p = m_windowed;
    p.fullscreen = Fullscreen();
    return p;
}

void SdlWindow::PollEvents(std::vector<InputEvent>& out_) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_KEYDOWN && IsFullscreenToggle(e.key)) {
            if (!e.key.repeat && !m_headless) SetFullscreen(!Fullscreen());
            continue;
        }
        if (e.type == SDL_WINDOWEVENT && !m_headless &&
            (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
            if (e.window.event == SDL_WINDOWEVENT_MOVED) m_positionKnown = true;
            noteWindowedPlace();
        }
        // Whatever the window showed may be gone: show the frame again even if it did not change.
        if (e.type == SDL_WINDOWEVENT || e.type == SDL_RENDER_TARGETS_RESET ||
            e.type == SDL_RENDER_DEVICE_RESET)
            m_presentNeeded = true;
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED ||
             e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED))
            updateGeometry();
        if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) updateGeometry();
        if (e.type == SDL_CONTROLLERDEVICEADDED) controllerAdded(e.cdevice.which);
        m_mapper.Map(e, out_);
        if (e.type == SDL_CONTROLLERDEVICEREMOVED) controllerRemoved(e.cdevice.which);
    }
}

void SdlWindow::Present() {
    if (m_headless) return;  // the surface keeps the frame for SavePng
    if (m_surfaceRects) {
        // The frame was drawn into the window's surface: only where it changed is shown again.
        if (!m_device->FrameChanged() && !m_presentNeeded) return;
        SDL_RenderFlush(m_renderer);
        const std::vector<SDL_Rect>& damage = m_device->FrameDamage();
        const bool whole = damage.size() == 1 && damage[0].w == m_viewport.w && damage[0].h == m_viewport.h;
        if (!m_presentNeeded && !whole) {
            std::vector<SDL_Rect> shown;
            for (const SDL_Rect& r : damage)
                shown.push_back({r.x + m_viewport.x, r.y + m_viewport.y, r.w, r.h});
            if (shown.empty() || SDL_UpdateWindowSurfaceRects(m_window, shown.data(), int(shown.size())) == 0)
                return;
        }
        // A window event may have spoilt what shows, the frame was drawn whole (the bars with it, after
        // a new surface), or a part could not be shown: all of it.
        m_presentNeeded = false;
        SDL_RenderPresent(m_renderer);
        return;
    }
    SDL_Texture* frame = m_device->FrameTexture();
    // A game at rest: the screen already shows this very frame.
    if (frame && !m_device->FrameChanged() && !m_presentNeeded) return;
    const bool whole = m_presentNeeded || !m_surfaceRects || !frame;
    m_presentNeeded = false;
    if (!whole) {
        // The window shows the frame before: only where this one differs is copied and shown.
        SDL_RenderSetViewport(m_renderer, &m_viewport);
        std::vector<SDL_Rect> shown;
        for (const SDL_Rect& r : m_device->FrameDamage()) {
            SDL_RenderCopy(m_renderer, frame, &r, &r);
            shown.push_back({r.x + m_viewport.x, r.y + m_viewport.y, r.w, r.h});
        }
        SDL_RenderFlush(m_renderer);
        if (shown.empty() || SDL_UpdateWindowSurfaceRects(m_window, shown.data(), int(shown.size())) == 0)
            return;
        // The surface could not be shown in part: all of it then, bars and all.
    }
    if (frame) {
        SDL_RenderSetViewport(m_renderer, nullptr);
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        SDL_RenderSetViewport(m_renderer, &m_viewport);
        SDL_RenderCopy(m_renderer, frame, nullptr, nullptr);
    }
    SDL_RenderPresent(m_renderer);
}

}  // namespace mirabelto
