/*
 * Keeps a body's settings in the component and mirrors them into a Box2D body once one exists.
 * Until the first OnEnable the setters only fill fields; OnEnable makes the body from them, and
 * from then on velocity, mass and placement are read from Box2D while the fields hold the last
 * values set. Disabling keeps the body, destroying drops it. Its shapes come from the object's
 * colliders, so OnEnable and the type, mass and rotation setters end in applyMass.
 */
#include "engine/physics/Rigidbody2D.h"

#include <box2d/b2_body.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsUnits.h"
#include "engine/scene/FieldReader.h"

namespace mirabelto {
namespace pu = physics_units;

Rigidbody2D::~Rigidbody2D() = default;

Rigidbody2D& Rigidbody2D::SetBodyType(BodyType type_) {
    m_type = type_;
    if (body()) {
        m_body.SetType(type_);
        // The set mass counts for dynamic bodies only, so a change of type decides anew whether it
        // applies.
        applyMass();
    }
    return *this;
}

Rigidbody2D& Rigidbody2D::SetGravityScale(float scale_) {
    m_gravityScale = scale_;
    if (b2Body* b = body()) {
        b->SetGravityScale(scale_);
        // Box2D does not integrate a sleeping body, so it would ignore the new pull until
        // something else woke it.
        b->SetAwake(true);
    }
    return *this;
}

float Rigidbody2D::mass() const {
    if (b2Body* b = body()) return b->GetMass();
    return m_mass;
}

Rigidbody2D& Rigidbody2D::SetMass(float kilograms_) {
    m_mass = kilograms_ > 0 ? kilograms_ : 0;
    applyMass();
    return *this;
}

Rigidbody2D& Rigidbody2D::SetFixedRotation(bool fixed_) {
    m_fixedRotation = fixed_;
    if (b2Body* b = body()) {
        b->SetFixedRotation(fixed_);
        // Box2D's SetFixedRotation recomputes the mass from the shapes, which drops a set mass;
        // this puts it back.
        applyMass();
    }
    return *this;
}

Vec2 Rigidbody2D::velocity() const {
    if (b2Body* b = body()) return pu::ToUnits(b->GetLinearVelocity());
    return m_velocity;
}

Rigidbody2D& Rigidbody2D::SetVelocity(Vec2 unitsPerSecond_) {
    m_velocity = unitsPerSecond_;
    if (b2Body* b = body()) b->SetLinearVelocity(pu::ToMetres(unitsPerSecond_));
    return *this;
}

float Rigidbody2D::angularVelocity() const {
    if (b2Body* b = body()) return pu::ToDegrees(b->GetAngularVelocity());
    return m_angularVelocity;
}

Rigidbody2D& Rigidbody2D::SetAngularVelocity(float degreesPerSecond_) {
    m_angularVelocity = degreesPerSecond_;
    if (b2Body* b = body()) b->SetAngularVelocity(pu::ToRadians(degreesPerSecond_));
    return *this;
}

Vec2 Rigidbody2D::position() const {
    if (b2Body* b = body()) return pu::ToUnits(b->GetPosition());
    const Vec3 p = transform().Position();
    return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
    if (b2Body* b = body()) return pu::ToDegrees(b->GetAngle());
    return transform().Rotation();
}

bool Rigidbody2D::simulated() const {
    b2Body* b = body();
    return b && b->IsEnabled();
}

bool Rigidbody2D::sleeping() const {
    b2Body* b = body();
    return b && !b->IsAwake();
}

void Rigidbody2D::applyMass() {
    b2Body* b = body();
    if (!b) return;
    // Starting from the shapes' own mass keeps repeated calls from scaling an already scaled
    // value, and leaves nothing more to do when the set mass is 0.
    b->ResetMassData();
    if (m_mass <= 0 || b->GetType() != b2_dynamicBody) return;
    // Keep the shapes' centre and spread, only weigh them differently.
    b2MassData md;
    b->GetMassData(&md);
    const float centreSq = b2Dot(md.center, md.center);
    const float k = md.mass > 0 ? m_mass / md.mass : 0;
    // Box2D gives the inertia about the body's origin, so the part due to the centre's offset
    // comes off before scaling and goes back on with the new mass. Shapes of 2 kg centred 1 m out
    // with I = 3 leave 1 about the centre; a set mass of 6 gives k = 3 and I = 1 * 3 + 6 * 1 = 9.
    const float aboutCentre = md.I - md.mass * centreSq;
    md.I = k > 0 ? aboutCentre * k + m_mass * centreSq : 0;
    md.mass = m_mass;
    b->SetMassData(&md);
}

void Rigidbody2D::OnEnable() {
    if (!body()) {
        b2Body* b = m_body.Create(*this, m_type);
        b->SetGravityScale(m_gravityScale);
        b->SetFixedRotation(m_fixedRotation);
        b->SetLinearVelocity(pu::ToMetres(m_velocity));
        b->SetAngularVelocity(pu::ToRadians(m_angularVelocity));
    }
    body()->SetEnabled(true);
    // Colliders woken before this component stood alone or waited; now they belong to this body.
    for (auto& c : gameObject().components()) {
        auto* collider = dynamic_cast<Collider2D*>(c.get());
        if (!collider || !collider->m_live || collider->onBody(body())) continue;
        collider->detach();
        collider->attach();
    }
    // Attaching shapes can make Box2D recompute the mass, so this comes after the loop.
    applyMass();
}

void Rigidbody2D::OnDisable() {
    if (b2Body* b = body()) b->SetEnabled(false);
}

void Rigidbody2D::OnDestroy() {
    // The shapes go with the body; colliders that stay become a static body of their own.
    std::vector<Collider2D*> colliders;
    for (auto& c : gameObject().components())
        if (auto* collider = dynamic_cast<Collider2D*>(c.get()); collider && collider->m_fixture) {
            // Destroying the body frees its fixtures, so the pointers are cleared first and
            // attaching waits until the body is gone.
            collider->m_fixture = nullptr;
            colliders.push_back(collider);
        }
    m_body.Destroy();
    for (Collider2D* collider : colliders)
        if (collider->m_live) collider->attach();
}

// Only fills fields; OnEnable passes them on when it makes the body.
void Rigidbody2D::Deserialize(FieldReader& fields_) {
    std::string type;
    if (fields_.Read("bodyType", type)) {
        if (type == "Dynamic")
            m_type = BodyType::Dynamic;
        else if (type == "Kinematic")
            m_type = BodyType::Kinematic;
        else if (type == "Static")
            m_type = BodyType::Static;
        else
            fields_.Error("bodyType \"" + type +
                          "\" is not Dynamic, Kinematic or Static; the body is Dynamic");
    }
    fields_.Read("gravityScale", m_gravityScale);
    if (fields_.Read("mass", m_mass) && m_mass < 0) {
        fields_.Error("mass should not be negative; the colliders decide it");
        m_mass = 0;
    }
    fields_.Read("fixedRotation", m_fixedRotation);
    fields_.Read("velocity", m_velocity);
    fields_.Read("angularVelocity", m_angularVelocity);
}

}  // namespace mirabelto
