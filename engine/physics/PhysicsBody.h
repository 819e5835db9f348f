// One Box2D body tied to the object of the component that owns it (a Rigidbody2D, or a collider
// that stands alone as a static body). The owner creates and destroys it; the world carries it to
// wherever code placed the object before a step (Pull) and writes its place back after (Push).
// Internal to engine/physics.
#pragma once

#include "engine/core/Math.h"

class b2Body;

namespace mirabelto {

class Component;
class PhysicsWorld;

enum class BodyType { Static, Kinematic, Dynamic };

class PhysicsBody {
  public:
    PhysicsBody() = default;
    ~PhysicsBody() { Destroy(); }
    PhysicsBody(const PhysicsBody&) = delete;
    PhysicsBody& operator=(const PhysicsBody&) = delete;

    // Creates the body at the owner's world placement in the engine's world (installing it when
    // needed). Does nothing when the body exists. owner_ outlives the body (it owns this object).
    b2Body* Create(Component& owner_, BodyType type_);
    void Destroy();
    b2Body* body() const { return m_body; }
    void SetType(BodyType type_);

    // Called by the world only.
    void Pull();
    void Push();
    void Forget() { m_body = nullptr; }  // the world is going away first

    // The world's count of how long the body has kept still (see PhysicsWorld::OnFixedStep).
    float stillFor = 0;
    int group = -1;  // the touching group it is in during that step's count

  private:
    void notePlacement();

    b2Body* m_body = nullptr;
    Component* m_owner = nullptr;
    Vec2 m_position;  // the world placement last exchanged with the object
    float m_rotation = 0;
};

}  // namespace mirabelto
