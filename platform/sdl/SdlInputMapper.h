// Turns SDL events into the engine's InputEvents: mouse and touch become one pointer in viewport
// pixels, key and controller-button presses become key names, the controller's left stick and the
// accelerometer become Tilt, background and foreground become Pause and Resume.
#pragma once

#include <SDL.h>

#include <vector>

#include "engine/core/InputEvent.h"

namespace mirabelto {

class SdlInputMapper {
  public:
    // `window_`: the window in SDL's window coordinates (what mouse events use); `drawable_`: the
    // same area in pixels; `viewport_`: the game's picture inside it, in drawable pixels.
    void SetGeometry(IntSize window_, IntSize drawable_, SDL_Rect viewport_);
    // Sensor update events from this sensor become Tilt; -1 (no accelerometer) gives tilt to the
    // arrow keys instead.
    void SetAccelerometer(SDL_SensorID sensor_) { m_accelerometer = sensor_; }

    // Appends what `event_` means for the game, possibly nothing:
    // - One pointer at a time. A press (left button, or the first finger) that lands on the
    //   letterbox bars belongs to nobody and is dropped with its moves and release. Moves are
    //   reported only while the pointer is down. SDL's mouse copies of touches are ignored.
    // - Key presses without auto-repeat, named as SDL_GetKeyName names them.
    // - Without an accelerometer, the arrow keys tilt as well: each press or release of an arrow
    //   is also a Tilt toward the arrows held (Left and Right along x, Up and Down along y, one g
    //   long), and a Tilt of (0, -1, 0), level, once none is held. The key event comes first.
    // - Pause once when the game goes to the background (minimised, hidden, focus lost), Resume
    //   once when it comes back; a pointer held at that moment is released at (-1, -1), outside
    //   the viewport, so nothing is clicked by accident, and arrows held are let go (level).
    // - Game-controller button presses (SDL's game-controller events) become keys named as in
    //   engine/input/PadButtons.h; releases and buttons without a name there give nothing.
    // - The left stick of any controller tilts: outside a dead zone of StickDeadZone of its travel,
    //   the stick's direction (right along x, up along y) blends with level by how far it is
    //   pushed, one g long; a stick pushed all the way tilts like the arrow key of its direction.
    //   Back inside the dead zone, or when its controller goes away, it is level (0, -1, 0) again.
    //   A Tilt is reported only when it changed.
    // - Quit once for a close request.
    void Map(const SDL_Event& event_, std::vector<InputEvent>& out_);

    static constexpr float StickDeadZone = 0.25f;

    bool Paused() const { return m_paused; }

  private:
    enum class Owner { None, Mouse, Finger };

    Vec2 fromWindow(float x_, float y_) const;
    Vec2 fromNormalized(float x_, float y_) const;
    bool insideViewport(Vec2 p_) const;
    void pointer(InputEvent::Kind kind_, Vec2 p_, std::vector<InputEvent>& out_);
    void pause(bool background_, std::vector<InputEvent>& out_);
    // Updates the arrows held; true when sym_ is an arrow whose state changed.
    bool arrow(SDL_Keycode sym_, bool down_);
    void arrowTilt(std::vector<InputEvent>& out_) const;
    void stickTilt(std::vector<InputEvent>& out_);

    SDL_Rect m_viewport{0, 0, 0, 0};
    IntSize m_drawable;
    float m_scaleX = 1, m_scaleY = 1;  // window coordinates to drawable pixels (high-DPI)
    Owner m_owner = Owner::None;
    SDL_FingerID m_finger = 0;
    bool m_paused = false;
    bool m_quit = false;
    SDL_SensorID m_accelerometer = -1;
    unsigned m_arrows = 0;             // bits: left, right, up, down
    SDL_JoystickID m_stickOwner = -1;  // the controller whose left stick moved last
    float m_stickX = 0, m_stickY = 0;  // its left stick, -1..1, y down as SDL reports it
    Vec3 m_stickTilt{0, -1, 0};        // what the stick reported last
};

}  // namespace mirabelto
