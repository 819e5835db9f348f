// The one place where canvas units meet Box2D's metres (and degrees meet radians). Box2D tunes its
// tolerances for bodies of about 0.1 to 10 m, so a character a hundred or two units tall is a body
// of one or two metres. Only the .cpp files of engine/physics include this header.
#pragma once

#include <box2d/b2_math.h>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace mirabelto::physics_units {

constexpr float METRES_PER_UNIT = 1.0f / PhysicsWorld::UNITS_PER_METRE;
constexpr float RADIANS_PER_DEGREE = 3.14159265358979f / 180.0f;

inline float ToMetres(float units_) {
    return units_ * METRES_PER_UNIT;
}
inline float ToUnits(float metres_) {
    return metres_ * PhysicsWorld::UNITS_PER_METRE;
}
inline b2Vec2 ToMetres(Vec2 units_) {
    return {ToMetres(units_.x), ToMetres(units_.y)};
}
inline Vec2 ToUnits(const b2Vec2& metres_) {
    return {ToUnits(metres_.x), ToUnits(metres_.y)};
}
inline float ToRadians(float degrees_) {
    return degrees_ * RADIANS_PER_DEGREE;
}
inline float ToDegrees(float radians_) {
    return radians_ / RADIANS_PER_DEGREE;
}

}  // namespace mirabelto::physics_units
