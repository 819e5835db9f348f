// The device's gravity, as Tilt input events report it (the accelerometer, the arrow keys on a
// desktop, replay lines): a direction in units of standard gravity, in device coordinates (x to the
// right of the screen, y up it, z out of it). LEVEL is a device held upright and still.
//
// Readings are kept whether the gyroscope is on or off, so switching it on gives the attitude the
// device has at that moment; while it is off, Gravity reads LEVEL. Installed once per engine with
// InstallGyroscope; tilt events that come before it is installed are not seen.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace mirabelto {

class Gyroscope final : public EngineSystem {
  public:
    static constexpr Vec3 LEVEL{0, -1, 0};

    bool enabled() const { return m_enabled; }
    Gyroscope& SetEnabled(bool enabled_) {
        m_enabled = enabled_;
        return *this;
    }
    Vec3 Gravity() const { return m_enabled ? m_reading : LEVEL; }

    // Keeps Tilt readings; consumes nothing, so other systems see them too.
    bool OnInput(const InputEvent& event_) override;

  private:
    bool m_enabled = false;
    Vec3 m_reading = LEVEL;
};

// Adds the Gyroscope to the engine (once; later calls return the same one).
Gyroscope& InstallGyroscope(Engine& engine_);

}  // namespace mirabelto
