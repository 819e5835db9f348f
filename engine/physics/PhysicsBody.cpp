/*
 * Keeps a Box2D body and its owner's Transform in agreement around each physics step. Create
 * records the object's world placement and builds the body there; Pull later compares the object
 * with that record and teleports the body if code moved it, and Push writes the simulated place
 * back and renews the record. ParentPlacement caches the ancestors' transforms during a pass, so
 * bodies under one parent share the work, and it must be told when a pushed object moves.
 */
#include "engine/physics/PhysicsBody.h"

#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/MemoryRoom.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsUnits.h"

namespace mirabelto {
namespace pu = physics_units;

namespace {
b2BodyType toBox2d(BodyType type_) {
    switch (type_) {
        case BodyType::Static:
            return b2_staticBody;
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

// Writing a place through the parents' inverse and reading it back is not exact; a move by code
// smaller than this is not worth a teleport.
constexpr float SAME_PLACE = 1e-3f;
}  // namespace

// The owner is set before notePlacement(), which reads through it. The placement noted here is
// also what the first Pull compares with, so an object that has not moved is not teleported. The
// world finds this object again through the user data, so its address must not change while the
// body exists. An existing body is returned as it is, with its type unchanged.
b2Body* PhysicsBody::Create(Component& owner_, BodyType type_) {
    if (m_body) return m_body;
    m_owner = &owner_;
    notePlacement();
    b2BodyDef def;
    def.type = toBox2d(type_);
    def.position = pu::ToMetres(m_position);
    def.angle = pu::ToRadians(m_rotation);
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    RequireRoom();  // Box2D does not check its allocations
    m_body = InstallPhysics(Engine::Get()).world().CreateBody(&def);
    return m_body;
}

// Without a body the type is not remembered; Create takes it as an argument.
void PhysicsBody::SetType(BodyType type_) {
    if (m_body) m_body->SetType(toBox2d(type_));
}

// After Forget() the pointer is null, so nothing here reaches into a world that is gone.
void PhysicsBody::Destroy() {
    if (!m_body) return;
    m_body->GetWorld()->DestroyBody(m_body);
    m_body = nullptr;
}

void PhysicsBody::notePlacement() {
    const Transform& t = m_owner->transform();
    const Vec3 p = t.Position();
    m_position = {p.x, p.y};
    m_rotation = t.Rotation();
}

// The cache holds one parent, so it pays off when siblings follow one another. The inverse is left
// until ParentInverse() asks for it, as only Push needs it.
void ParentPlacement::Use(const GameObject& parent_) {
    if (m_parent == &parent_) return;
    m_parent = &parent_;
    m_haveInverse = false;
    m_chain.clear();
    for (const GameObject* p = &parent_; p; p = p->parent()) {
        const Transform& t = p->transform();
        m_chain.push_back({t.LocalMatrix(), t.localRotation()});
    }
    // As Transform::Rotation() adds them up: the parent's own, then each ancestor's in turn.
    m_parentRotation = m_chain.front().rotation;
    for (std::size_t i = 1; i < m_chain.size(); ++i) m_parentRotation += m_chain[i].rotation;
}

// Moving a sibling keeps the chain; moving the held parent or anything above it clears the
// pointer, which makes the next Use() rebuild.
void ParentPlacement::Moved(const GameObject& moved_) {
    for (const GameObject* p = m_parent; p; p = p->parent())
        if (p == &moved_) {
            m_parent = nullptr;
            return;
        }
}

// Needs a preceding Use(), since it starts from the front of the chain.
const Affine2& ParentPlacement::ParentInverse() {
    if (!m_haveInverse) {
        // Transform::WorldMatrix() of the parent: its local matrix, then each ancestor's after it.
        Affine2 m = m_chain.front().local;
        for (std::size_t i = 1; i < m_chain.size(); ++i) m = m_chain[i].local * m;
        m_inverse = m.Inverse();
        m_haveInverse = true;
    }
    return m_inverse;
}

void PhysicsBody::notePlacement(ParentPlacement& parents_) {
    const GameObject* parent = m_owner->gameObject().parent();
    if (!parent) {
        notePlacement();
        return;
    }
    parents_.Use(*parent);
    // Transform::Position() and Rotation(), with the ancestors' parts worked out once a pass.
    const Transform& t = m_owner->transform();
    // The object's own values come first, then the chain from parent to root: rotations of 10, 30
    // and 5 degrees give 45.
    Affine2 m = t.LocalMatrix();
    float r = t.localRotation();
    for (const ParentPlacement::Link& l : parents_.Chain()) {
        m = l.local * m;
        r += l.rotation;
    }
    m_position = {m.tx, m.ty};
    m_rotation = r;
}

void PhysicsBody::Pull(ParentPlacement& parents_) {
    const Vec2 was = m_position;
    const float wasRotation = m_rotation;
    notePlacement(parents_);
    if (std::fabs(m_position.x - was.x) < SAME_PLACE && std::fabs(m_position.y - was.y) < SAME_PLACE &&
        std::fabs(m_rotation - wasRotation) < SAME_PLACE) {
        // Putting the old record back lets small moves add up instead of being lost: on a body not
        // pushed in between, two moves of 0.0006 units are skipped at first, then carried over at
        // 0.0012.
        m_position = was;
        m_rotation = wasRotation;
        return;
    }
    m_body->SetTransform(pu::ToMetres(m_position), pu::ToRadians(m_rotation));
    // SetTransform does not wake a sleeping body, so one moved by code would otherwise stay asleep
    // in its new place.
    m_body->SetAwake(true);
}

// The record is set from the body itself, so the next Pull sees only what code changed since.
// Physics is flat, so the object's local z is kept.
void PhysicsBody::Push(ParentPlacement& parents_) {
    m_position = pu::ToUnits(m_body->GetPosition());
    m_rotation = pu::ToDegrees(m_body->GetAngle());
    Transform& t = m_owner->transform();
    GameObject* parent = m_owner->gameObject().parent();
    if (!parent) {
        const float z = t.localPosition().z;
        t.SetLocalPosition({m_position.x, m_position.y, z});
        t.SetLocalRotation(m_rotation);
    } else {
        parents_.Use(*parent);
        // World values become local ones by undoing the parent: a body at 90 degrees under a
        // parent at 30 gets a local rotation of 60.
        const Vec2 local = parents_.ParentInverse().Apply(m_position);
        t.SetLocalPosition({local.x, local.y, t.localPosition().z});
        t.SetLocalRotation(m_rotation - parents_.ParentRotation());
    }
    // A body whose object holds other bodies' parent moves their frame of reference.
    parents_.Moved(m_owner->gameObject());
}

}  // namespace mirabelto
