// A physics body for its object (see PhysicsWorld for units and the step). The body is made when
// the component is first enabled, at the object's world placement, with the colliders of the same
// object as its shapes; it leaves the simulation while the object is inactive or the component
// disabled, and comes back where the object then stands, with the velocity it had.
//
// Settings made before the body exists are kept and applied when it is made.
//
// Template fields: "bodyType" ("Dynamic", "Kinematic" or "Static"), "gravityScale", "mass" (kg;
// 0 or absent: the colliders' area times density), "fixedRotation", "velocity" ([x, y] units/s),
// "angularVelocity" (degrees/s).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsBody.h"

namespace mirabelto {

class Collider2D;

class Rigidbody2D final : public Component {
    MIRABELTO_COMPONENT(Rigidbody2D)
  public:
    ~Rigidbody2D() override;

    BodyType bodyType() const { return m_type; }
    Rigidbody2D& SetBodyType(BodyType type_);
    float gravityScale() const { return m_gravityScale; }
    Rigidbody2D& SetGravityScale(float scale_);
    // The body's mass in kg (the set mass before the body exists).
    float mass() const;
    // kg; 0 gives the mass back to the colliders (area times density).
    Rigidbody2D& SetMass(float kilograms_);
    bool fixedRotation() const { return m_fixedRotation; }
    Rigidbody2D& SetFixedRotation(bool fixed_);

    Vec2 velocity() const;
    Rigidbody2D& SetVelocity(Vec2 unitsPerSecond_);
    float angularVelocity() const;
    Rigidbody2D& SetAngularVelocity(float degreesPerSecond_);

    // Where the body is: world units and degrees (the object's own placement before it exists).
    Vec2 position() const;
    float rotation() const;
    // Taking part in the simulation now.
    bool simulated() const;
    // At rest and skipped by the world until something touches or moves it.
    bool sleeping() const;

    void Deserialize(FieldReader& fields_) override;

    // Internal to engine/physics: the body, once made.
    b2Body* body() const { return m_body.body(); }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class Collider2D;
    void applyMass();

    PhysicsBody m_body;
    BodyType m_type = BodyType::Dynamic;
    float m_gravityScale = 1;
    float m_mass = 0;
    bool m_fixedRotation = false;
    Vec2 m_velocity;
    float m_angularVelocity = 0;
};

}  // namespace mirabelto
