#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "engine/core/MemoryRoom.h"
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
    // Placing the bodies and stepping allocate inside Box2D, which does not check. A world with no
    // body (Home) steps without allocating, and asking for the room each frame costs the heap a
    // consolidation of its small free chunks.
    if (m_world->GetBodyCount() > 0) RequireRoom();
    // Fresh for each pass: code may have moved anything since the last one.
    ParentPlacement pulled, pushed;
    for (b2Body* b = m_world->GetBodyList(); b; b = b->GetNext())
        if (b->IsEnabled())
            if (PhysicsBody* link = linkOf(b)) link->Pull(pulled);
    m_world->Step(dt_, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
    for (b2Body* b = m_world->GetBodyList(); b; b = b->GetNext())
        if (b->IsEnabled() && b->IsAwake() && b->GetType() != b2_staticBody)
            if (PhysicsBody* link = linkOf(b)) link->Push(pushed);
    restStillGroups(dt_);
}

void PhysicsWorld::restStillGroups(float dt_) {
    constexpr float LINEAR = b2_linearSleepTolerance;
    constexpr float ANGULAR = b2_angularSleepTolerance;
    m_moving.clear();
    bool anyLongStill = false;
    for (b2Body* b = m_world->GetBodyList(); b; b = b->GetNext()) {
        PhysicsBody* link = linkOf(b);
        if (!link) continue;
        link->group = -1;
        if (!b->IsEnabled() || !b->IsAwake() || b->GetType() == b2_staticBody) {
            link->stillFor = 0;  // a body that wakes starts its count again, as Box2D's own does
            continue;
        }
        const b2Vec2 v = b->GetLinearVelocity();
        const float w = b->GetAngularVelocity();
        const bool still = b2Dot(v, v) <= LINEAR * LINEAR && w * w <= ANGULAR * ANGULAR;
        link->stillFor = still ? link->stillFor + dt_ : 0;
        anyLongStill = anyLongStill || link->stillFor >= b2_timeToSleep;
        link->group = int(m_moving.size());
        m_moving.push_back(link);
    }
    // A group rests only when every one of its bodies has kept still long enough: with none that
    // has, the groups need not be worked out (a falling pile, most of its steps).
    if (!anyLongStill) return;
    // Touching bodies rest together or not at all, as Box2D's islands do (static ones do not join).
    m_groupOf.resize(m_moving.size());
    for (std::size_t i = 0; i < m_groupOf.size(); ++i) m_groupOf[i] = int(i);
    auto root = [this](int i_) {
        while (m_groupOf[std::size_t(i_)] != i_) {
            int& up = m_groupOf[std::size_t(i_)];
            up = m_groupOf[std::size_t(up)];  // halve the path on the way
            i_ = up;
        }
        return i_;
    };
    for (b2Contact* c = m_world->GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching() || !c->IsEnabled() || c->GetFixtureA()->IsSensor() ||
            c->GetFixtureB()->IsSensor())
            continue;
        PhysicsBody* a = linkOf(c->GetFixtureA()->GetBody());
        PhysicsBody* b = linkOf(c->GetFixtureB()->GetBody());
        if (!a || !b || a->group < 0 || b->group < 0) continue;
        m_groupOf[std::size_t(root(a->group))] = root(b->group);
    }
    m_groupStill.assign(m_moving.size(), b2_maxFloat);
    for (const PhysicsBody* link : m_moving) {
        float& least = m_groupStill[std::size_t(root(link->group))];
        least = std::min(least, link->stillFor);
    }
    for (PhysicsBody* link : m_moving)
        if (m_groupStill[std::size_t(root(link->group))] >= b2_timeToSleep) {
            link->body()->SetAwake(false);
            link->stillFor = 0;
        }
}

PhysicsWorld& InstallPhysics(Engine& engine_) {
    if (auto* world = engine_.GetSystem<PhysicsWorld>()) return *world;
    return engine_.AddSystem(std::make_unique<PhysicsWorld>());
}

}  // namespace mirabelto
