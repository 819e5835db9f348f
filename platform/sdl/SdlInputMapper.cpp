/*
 * Map takes one SDL event at a time and appends the InputEvents it stands for, if any, to the
 * caller's list. Pointer positions are converted with the geometry last given to SetGeometry,
 * which has to come first: the initial viewport is empty and rejects every press. A press claims
 * the pointer through m_owner, and other presses are dropped until its release or a pause frees
 * it. Tilt can come from the arrow keys, the left stick or the accelerometer, and the first two
 * keep their state between events. Flags filter out repeated background and quit events.
 */
#include "platform/sdl/SdlInputMapper.h"

#include <algorithm>
#include <cmath>

#include "engine/input/PadButtons.h"

namespace mirabelto {
namespace {
constexpr unsigned LEFT = 1, RIGHT = 2, UP = 4, DOWN = 8;

unsigned arrowBit(SDL_Keycode sym_) {
    switch (sym_) {
        case SDLK_LEFT:
            return LEFT;
        case SDLK_RIGHT:
            return RIGHT;
        case SDLK_UP:
            return UP;
        case SDLK_DOWN:
            return DOWN;
        default:
            return 0;
    }
}

// Null marks a button the game has no name for, such as the guide button or a stick click, and Map
// then drops the press.
const char* padName(Uint8 button_) {
    switch (button_) {
        case SDL_CONTROLLER_BUTTON_A:
            return pad::A;
        case SDL_CONTROLLER_BUTTON_B:
            return pad::B;
        case SDL_CONTROLLER_BUTTON_X:
            return pad::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return pad::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return pad::Back;
        case SDL_CONTROLLER_BUTTON_START:
            return pad::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return pad::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return pad::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return pad::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return pad::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return pad::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return pad::Right;
        default:
            return nullptr;
    }
}
}  // namespace

// On a high-DPI screen an 800-wide window may hold 1600 pixels, a scale of 2. A window size of
// zero gives 1 instead of a division by zero.
void SdlInputMapper::SetGeometry(IntSize window_, IntSize drawable_, SDL_Rect viewport_) {
    m_viewport = viewport_;
    m_drawable = drawable_;
    m_scaleX = window_.w > 0 ? float(drawable_.w) / float(window_.w) : 1.0f;
    m_scaleY = window_.h > 0 ? float(drawable_.h) / float(window_.h) : 1.0f;
}

// Scales to drawable pixels first, because the viewport's offset is in those. With a scale of 2
// and a viewport starting at x = 100, a mouse at 400 becomes 800 - 100 = 700.
Vec2 SdlInputMapper::fromWindow(float x_, float y_) const {
    return {x_ * m_scaleX - float(m_viewport.x), y_ * m_scaleY - float(m_viewport.y)};
}

// SDL gives touches as 0..1 across the window, so the drawable size alone converts them: 0.5 of
// 1600 pixels, less an offset of 100, is 700.
Vec2 SdlInputMapper::fromNormalized(float x_, float y_) const {
    return {x_ * float(m_drawable.w) - float(m_viewport.x), y_ * float(m_drawable.h) - float(m_viewport.y)};
}

// The right and bottom edges are outside: in a viewport 400 wide, x = 399.5 counts and 400 does
// not. Map tests only presses with this.
bool SdlInputMapper::insideViewport(Vec2 p_) const {
    return p_.x >= 0 && p_.y >= 0 && p_.x < float(m_viewport.w) && p_.y < float(m_viewport.h);
}

void SdlInputMapper::pointer(InputEvent::Kind kind_, Vec2 p_, std::vector<InputEvent>& out_) {
    InputEvent e;
    e.kind = kind_;
    e.pos = p_;
    out_.push_back(e);
}

bool SdlInputMapper::arrow(SDL_Keycode sym_, bool down_) {
    const unsigned bit = arrowBit(sym_);
    if (bit == 0 || m_accelerometer >= 0) return false;
    const unsigned was = m_arrows;
    m_arrows = down_ ? (m_arrows | bit) : (m_arrows & ~bit);
    // An unchanged mask means no new Tilt, for example when a release arrives after pause()
    // already cleared the arrows.
    return m_arrows != was;
}

void SdlInputMapper::arrowTilt(std::vector<InputEvent>& out_) const {
    const float x = float((m_arrows & RIGHT) != 0) - float((m_arrows & LEFT) != 0);
    const float y = float((m_arrows & UP) != 0) - float((m_arrows & DOWN) != 0);
    InputEvent e;
    e.kind = InputEvent::Kind::Tilt;
    // Opposite arrows cancel out; nothing left over is a device held level.
    const float length = std::hypot(x, y);
    e.tilt = length > 0 ? Vec3{x / length, y / length, 0} : Vec3{0, -1, 0};
    out_.push_back(e);
}

void SdlInputMapper::stickTilt(std::vector<InputEvent>& out_) {
    // Canvas directions: right is +x, up is +y; SDL's stick y grows downward.
    float x = m_stickX, y = -m_stickY;
    // A stick pushed into a corner can exceed length 1, so the push is capped here, while the
    // direction below is divided by the uncapped length.
    const float pushed = std::min(1.0f, std::hypot(x, y));
    Vec3 tilt{0, -1, 0};
    if (pushed > StickDeadZone) {
        // Rescaled so the tilt starts from level at the dead zone's edge.
        const float k = (pushed - StickDeadZone) / (1 - StickDeadZone);
        const float length = std::hypot(x, y);
        x = x / length * k;
        y = y / length * k;
        // The stick's direction weighs k, level the rest; what the screen's plane lacks of one g
        // points into the screen, as it would for a device laid back.
        const float gx = x, gy = y - (1 - k);
        // For a stick held at 0.625 to the right, k = 0.375 / 0.75 = 0.5, so gx = 0.5 and gy = 0 -
        // 0.5 = -0.5. inPlane is then about 0.707 and the tilt about (0.5, -0.5, -0.707), one g
        // long.
        const float inPlane = std::hypot(gx, gy);
        // The two weights add up to 1, so only rounding can take the length past 1; dividing by it
        // brings the tilt back to one g.
        if (inPlane > 1) {
            tilt = {gx / inPlane, gy / inPlane, 0};
        } else {
            tilt = {gx, gy, -std::sqrt(std::max(0.0f, 1 - inPlane * inPlane))};
        }
    }
    // Exact comparison is enough: inside the dead zone the same constants are assigned each time,
    // so a stick jittering at rest reports nothing.
    if (tilt.x == m_stickTilt.x && tilt.y == m_stickTilt.y && tilt.z == m_stickTilt.z) return;
    m_stickTilt = tilt;
    InputEvent e;
    e.kind = InputEvent::Kind::Tilt;
    e.tilt = tilt;
    out_.push_back(e);
}

void SdlInputMapper::pause(bool background_, std::vector<InputEvent>& out_) {
    if (background_ == m_paused) return;
    // The release and the level tilt are appended before Pause, so the game finds them ahead of
    // it.
    if (background_ && m_owner != Owner::None) {
        pointer(InputEvent::Kind::PointerUp, {-1, -1}, out_);
        m_owner = Owner::None;
    }
    // The key releases may never reach a window that lost focus.
    if (background_ && m_arrows != 0) {
        m_arrows = 0;
        arrowTilt(out_);
    }
    m_paused = background_;
    InputEvent e;
    e.kind = background_ ? InputEvent::Kind::Pause : InputEvent::Kind::Resume;
    out_.push_back(e);
}

void SdlInputMapper::Map(const SDL_Event& event_, std::vector<InputEvent>& out_) {
    switch (event_.type) {
        case SDL_MOUSEBUTTONDOWN: {
            const auto& b = event_.button;
            if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT || m_owner != Owner::None) return;
            const Vec2 p = fromWindow(float(b.x), float(b.y));
            if (!insideViewport(p)) return;
            m_owner = Owner::Mouse;
            pointer(InputEvent::Kind::PointerDown, p, out_);
            return;
        }
        case SDL_MOUSEMOTION:
            if (event_.motion.which == SDL_TOUCH_MOUSEID || m_owner != Owner::Mouse) return;
            // No viewport test here: a drag may leave the picture, so positions can be negative or
            // past its size.
            pointer(InputEvent::Kind::PointerMove, fromWindow(float(event_.motion.x), float(event_.motion.y)),
                    out_);
            return;
        case SDL_MOUSEBUTTONUP: {
            const auto& b = event_.button;
            if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT || m_owner != Owner::Mouse)
                return;
            m_owner = Owner::None;
            pointer(InputEvent::Kind::PointerUp, fromWindow(float(b.x), float(b.y)), out_);
            return;
        }
        case SDL_FINGERDOWN: {
            const auto& f = event_.tfinger;
            if (m_owner != Owner::None) return;
            const Vec2 p = fromNormalized(f.x, f.y);
            if (!insideViewport(p)) return;
            m_owner = Owner::Finger;
            // The id ties later moves and the release to this finger. A second finger put down
            // meanwhile stays ignored until it is lifted, even if the first goes up before it.
            m_finger = f.fingerId;
            pointer(InputEvent::Kind::PointerDown, p, out_);
            return;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const auto& f = event_.tfinger;
            if (m_owner != Owner::Finger || f.fingerId != m_finger) return;
            const bool up = event_.type == SDL_FINGERUP;
            if (up) m_owner = Owner::None;
            pointer(up ? InputEvent::Kind::PointerUp : InputEvent::Kind::PointerMove,
                    fromNormalized(f.x, f.y), out_);
            return;
        }
        case SDL_KEYDOWN: {
            if (event_.key.repeat != 0) return;
            const char* name = SDL_GetKeyName(event_.key.keysym.sym);
            if (name && *name) {
                InputEvent e;
                e.kind = InputEvent::Kind::Key;
                e.key = name;
                out_.push_back(e);
            }
            if (arrow(event_.key.keysym.sym, true)) arrowTilt(out_);
            return;
        }
        case SDL_KEYUP:
            if (arrow(event_.key.keysym.sym, false)) arrowTilt(out_);
            return;
        case SDL_CONTROLLERBUTTONDOWN:
            if (const char* name = padName(event_.cbutton.button)) {
                InputEvent e;
                e.kind = InputEvent::Kind::Key;
                e.key = name;
                out_.push_back(e);
            }
            return;
        case SDL_CONTROLLERAXISMOTION: {
            const auto& a = event_.caxis;
            if (a.axis != SDL_CONTROLLER_AXIS_LEFTX && a.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
            // Both axes are cleared when another controller takes over: an event brings one axis
            // only, and the old controller's other axis would be mixed in.
            if (a.which != m_stickOwner) {
                m_stickOwner = a.which;
                m_stickX = m_stickY = 0;
            }
            // The raw axis runs from -32768 to 32767, so the lowest value divides to just under -1
            // and is clamped.
            const float v = std::clamp(float(a.value) / 32767.0f, -1.0f, 1.0f);
            (a.axis == SDL_CONTROLLER_AXIS_LEFTX ? m_stickX : m_stickY) = v;
            stickTilt(out_);
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            if (event_.cdevice.which != m_stickOwner) return;
            // Joystick ids start at 0, so -1 matches no controller. With both axes at 0, stickTilt
            // reports level unless that was its last report.
            m_stickOwner = -1;
            m_stickX = m_stickY = 0;
            stickTilt(out_);
            return;
        case SDL_WINDOWEVENT:
            switch (event_.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    pause(true, out_);
                    return;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    pause(false, out_);
                    return;
                case SDL_WINDOWEVENT_CLOSE:
                    break;  // handled with SDL_QUIT below
                default:
                    return;
            }
            // Only the close request reaches this point, since every other window event has
            // returned.
            [[fallthrough]];
        case SDL_QUIT:
            // Closing the only window sends both a close and SDL_QUIT; the game needs to hear it once.
            if (m_quit) return;
            m_quit = true;
            out_.push_back(InputEvent{InputEvent::Kind::Quit, {}, {}, {}});
            return;
        case SDL_APP_WILLENTERBACKGROUND:
            pause(true, out_);
            return;
        case SDL_APP_DIDENTERFOREGROUND:
            pause(false, out_);
            return;
        case SDL_SENSORUPDATE: {
            if (m_accelerometer < 0 || event_.sensor.which != m_accelerometer) return;
            // The accelerometer measures the push that holds the device up; gravity is its opposite.
            const float* d = event_.sensor.data;
            InputEvent e;
            e.kind = InputEvent::Kind::Tilt;
            // Metres per second squared become g: a phone held upright reads about +9.8 on y,
            // which gives about (0, -1, 0), the same level the arrows and the stick use.
            e.tilt = {-d[0] / SDL_STANDARD_GRAVITY, -d[1] / SDL_STANDARD_GRAVITY,
                      -d[2] / SDL_STANDARD_GRAVITY};
            out_.push_back(e);
            return;
        }
        default:
            return;
    }
}

}  // namespace mirabelto
