// The 2D physics of an engine: one Box2D world, stepped in the frame's fixed stage (Engine's
// FIXED_STEP, 0.02 s). Installed once per engine with InstallPhysics; the first body installs it
// when the host did not.
//
// Units: positions and sizes are canvas units (UNITS_PER_METRE of them to the metre), velocities
// canvas units per second, angles degrees counter-clockwise; gravity is in metres per second
// squared, masses in kilograms, densities in kilograms per square metre.
//
// Each fixed step: bodies whose objects code has moved since the last step are carried to the new
// place (velocity kept), the world steps, and every moving body writes its place back to its
// object's Transform (position and rotation; scale and z stay). Only bodies of objects active in
// the hierarchy, with their component enabled, take part: a hidden object's body is out of the
// world until it is shown again.
//
// Resting: a group of touching bodies that has moved and turned slower than Box2D's sleep
// tolerances for its time to sleep is put to sleep, even when the contact solver has not pushed
// every overlap out. Box2D alone keeps such a group awake, and a tall heap always keeps a few
// centimetres of overlap low down, so it would be stepped (and redrawn) for ever.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

class b2World;

namespace mirabelto {

class PhysicsBody;

class PhysicsWorld final : public EngineSystem {
  public:
    static constexpr float UNITS_PER_METRE = 100.0f;
    static constexpr Vec2 DEFAULT_GRAVITY{0, -9.81f};
    static constexpr int VELOCITY_ITERATIONS = 8;
    static constexpr int POSITION_ITERATIONS = 3;

    PhysicsWorld();
    ~PhysicsWorld() override;

    Vec2 Gravity() const;
    // A change wakes every sleeping body, so a resting pile follows a new pull at once.
    PhysicsWorld& SetGravity(Vec2 metresPerSecondSquared_);

    // Bodies taking part in the simulation now (objects active, components enabled).
    int SimulatedBodyCount() const;
    // Of those, the dynamic ones not asleep (a pile at rest has none).
    int AwakeBodyCount() const;

    // One step of dt_ seconds, as the engine's fixed stage calls it.
    void OnFixedStep(float dt_) override;

    // Internal to engine/physics: the Box2D world the components put their bodies in.
    b2World& world() { return *m_world; }

  private:
    void restStillGroups(float dt_);

    std::unique_ptr<b2World> m_world;
    std::vector<PhysicsBody*> m_moving;  // scratch of the step: awake, non-static bodies
    std::vector<int> m_groupOf;          // scratch: union-find parents, one per m_moving entry
    std::vector<float> m_groupStill;     // scratch: the least stillFor in each group
};

// Adds the PhysicsWorld to the engine (once; later calls return the same one).
PhysicsWorld& InstallPhysics(Engine& engine_);

}  // namespace mirabelto
