#include "engine/physics/PhysicsWorld.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsUnits.h"

namespace mirabelto {
namespace {
PhysicsBody* linkOf(b2Body* body_) {
    return reinterpret_cast<PhysicsBody*>(body_->GetUserData().pointer);
}
}  // namespace

PhysicsWorld::PhysicsWorld()
    : m_world(std::make_unique<b2World>(b2Vec2(DEFAULT_GRAVITY.x, DEFAULT_GRAVITY.y))) {}

PhysicsWorld::~PhysicsWorld() {
    // Components that still hold bodies must not reach into a world that is gone.
    for (b2Body* b = m_world->GetBodyList(); b; b = b->GetNext())
        if (PhysicsBody* link = linkOf(b)) link->Forget();
}

Vec2 PhysicsWorld::Gravity() const {
    const b2Vec2 g = m_world->GetGravity();
    return {g.x, g.y};
}

PhysicsWorld& PhysicsWorld::SetGravity(Vec2 metresPerSecondSquared_) {
    const b2Vec2 g(metresPerSecondSquared_.x, metresPerSecondSquared_.y);
    if (g == m_world->GetGravity()) return *this;
    m_world->SetGravity(g);
    // Box2D leaves sleeping bodies asleep when the pull changes; a tilted pile must slide.
    for (b2Body* b = m_world->GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody && b->IsEnabled()) b->SetAwake(true);
    return *this;
}

int PhysicsWorld::SimulatedBodyCount() const {
    int n = 0;
    for (const b2Body* b = m_world->GetBodyList(); b; b = b->GetNext())
        if (b->IsEnabled()) ++n;
    return n;
}

int PhysicsWorld::AwakeBodyCount() const {
    int n = 0;
    for (const b2Body* b = m_world->GetBodyList(); b; b = b->GetNext())
        if (b->IsEnabled() && b->GetType() == b2_dynamicBody && b->IsAwake()) ++n;
    return n;
}

void PhysicsWorld::OnFixedStep(float dt_) {
    for (b2Body* b = m_world->GetBodyList(); b; b = b->GetNext())
        if (b->IsEnabled())
            if (PhysicsBody* link = linkOf(b)) link->Pull();
    m_world->Step(dt_, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
    for (b2Body* b = m_world->GetBodyList(); b; b = b->GetNext())
        if (b->IsEnabled() && b->IsAwake() && b->GetType() != b2_staticBody)
            if (PhysicsBody* link = linkOf(b)) link->Push();
}

PhysicsWorld& InstallPhysics(Engine& engine_) {
    if (auto* world = engine_.GetSystem<PhysicsWorld>()) return *world;
    return engine_.AddSystem(std::make_unique<PhysicsWorld>());
}

}  // namespace mirabelto
