#include "engine/input/Gyroscope.h"
#include "engine/core/InputEvent.h"

#include <cmath>

namespace mirabelto {

bool Gyroscope::OnInput(const InputEvent& event_) {
    if (event_.kind != InputEvent::Kind::Tilt) return false;
    const Vec3 t = event_.tilt;
    // A replay line or a sensor glitch with NaN would carry into the world's gravity for good.
    if (std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z)) m_reading = t;
    return false;
}

Gyroscope& InstallGyroscope(Engine& engine_) {
    if (auto* gyro = engine_.GetSystem<Gyroscope>()) return *gyro;
    return engine_.AddSystem(std::make_unique<Gyroscope>());
}

}  // namespace mirabelto
