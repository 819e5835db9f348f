#include "engine/physics/PhysicsBody.h"

#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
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

b2Body* PhysicsBody::Create(Component& owner_, BodyType type_) {
    if (m_body) return m_body;
    m_owner = &owner_;
    notePlacement();
    b2BodyDef def;
    def.type = toBox2d(type_);
    def.position = pu::ToMetres(m_position);
    def.angle = pu::ToRadians(m_rotation);
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_body = InstallPhysics(Engine::Get()).world().CreateBody(&def);
    return m_body;
}

void PhysicsBody::SetType(BodyType type_) {
    if (m_body) m_body->SetType(toBox2d(type_));
}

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

void PhysicsBody::Pull() {
    const Vec2 was = m_position;
    const float wasRotation = m_rotation;
    notePlacement();
    if (std::fabs(m_position.x - was.x) < SAME_PLACE && std::fabs(m_position.y - was.y) < SAME_PLACE &&
        std::fabs(m_rotation - wasRotation) < SAME_PLACE) {
        m_position = was;
        m_rotation = wasRotation;
        return;
    }
    m_body->SetTransform(pu::ToMetres(m_position), pu::ToRadians(m_rotation));
    m_body->SetAwake(true);
}

void PhysicsBody::Push() {
    m_position = pu::ToUnits(m_body->GetPosition());
    m_rotation = pu::ToDegrees(m_body->GetAngle());
    Transform& t = m_owner->transform();
    GameObject* parent = m_owner->gameObject().parent();
    if (!parent) {
        const float z = t.localPosition().z;
        t.SetLocalPosition({m_position.x, m_position.y, z});
        t.SetLocalRotation(m_rotation);
        return;
    }
    const Transform& pt = parent->transform();
    const Vec2 local = pt.WorldMatrix().Inverse().Apply(m_position);
    t.SetLocalPosition({local.x, local.y, t.localPosition().z});
    t.SetLocalRotation(m_rotation - pt.Rotation());
}

}  // namespace mirabelto
