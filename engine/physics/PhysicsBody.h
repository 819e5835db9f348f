// One Box2D body tied to the object of the component that owns it (a Rigidbody2D, or a collider
// that stands alone as a static body). The owner creates and destroys it; the world carries it to
// wherever code placed the object before a step (Pull) and writes its place back after (Push).
// Internal to engine/physics.
#pragma once

#include <vector>

#include "engine/core/Math.h"

class b2Body;

namespace mirabelto {

class Component;
class GameObject;
class PhysicsWorld;

// What one pass of Pulls or Pushes works out once for bodies that share a parent (a pile's
// characters under one root), rather than once a body: each ancestor's local matrix and
// rotation, and the parent's inverse world matrix. The body's own place is still combined with
// them exactly as Transform does, operation for operation, so the result is the same to the bit.
class ParentPlacement {
  public:
    // The parent's chain, worked out when `parent_` is not the one held.
    void Use(const GameObject& parent_);
    // The held chain is stale once `moved_` (the parent or one of its ancestors) has moved.
    void Moved(const GameObject& moved_);

    struct Link {
        Affine2 local;
        float rotation = 0;
    };
    const std::vector<Link>& Chain() const { return m_chain; }  // the parent first, the root last
    const Affine2& ParentInverse();
    float ParentRotation() const { return m_parentRotation; }

  private:
    const GameObject* m_parent = nullptr;
    std::vector<Link> m_chain;
    float m_parentRotation = 0;
    bool m_haveInverse = false;
    Affine2 m_inverse;
};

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
    void Pull(ParentPlacement& parents_);
    void Push(ParentPlacement& parents_);
    void Forget() { m_body = nullptr; }  // the world is going away first

    // The world's count of how long the body has kept still (see PhysicsWorld::OnFixedStep).
    float stillFor = 0;
    int group = -1;  // the touching group it is in during that step's count

  private:
    void notePlacement();
    void notePlacement(ParentPlacement& parents_);

    b2Body* m_body = nullptr;
    Component* m_owner = nullptr;
    Vec2 m_position;  // the world placement last exchanged with the object
    float m_rotation = 0;
};

}  // namespace mirabelto
