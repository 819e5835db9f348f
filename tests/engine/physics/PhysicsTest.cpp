#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/InputEvent.h"
#include "engine/core/Transform.h"
#include "engine/input/Gyroscope.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/TemplateAsset.h"
#include "support/LogLines.h"

using namespace mirabelto;

namespace {

struct PhysicsTest : ::testing::Test {
    Engine engine;
    PhysicsWorld& world = InstallPhysics(engine);

    void SetUp() override { RegisterEngineComponents(engine.registry()); }

    void Steps(int n_) {
        for (int i = 0; i < n_; ++i) engine.Frame(Engine::FIXED_STEP);
    }
    // A static box: a collider without a body of its own.
    GameObject* Wall(const char* name_, Vec2 centre_, Vec2 size_, GameObject* parent_ = nullptr) {
        GameObject* o = engine.CreateObject(name_);
        if (parent_) o->SetParent(parent_, false);
        o->transform().SetLocalPosition({centre_.x, centre_.y, 0});
        o->AddComponent<BoxCollider2D>()->SetSize(size_);
        return o;
    }
    Rigidbody2D* Box(const char* name_, Vec2 at_, Vec2 size_, GameObject* parent_ = nullptr) {
        GameObject* o = engine.CreateObject(name_);
        if (parent_) o->SetParent(parent_, false);
        o->transform().SetLocalPosition({at_.x, at_.y, 0});
        o->AddComponent<BoxCollider2D>()->SetSize(size_);
        return o->AddComponent<Rigidbody2D>();
    }
};

// The corners of a box body as its object's Transform places them (what is drawn).
std::vector<Vec2> Corners(const GameObject& o_, Vec2 size_) {
    const Affine2 m = o_.transform().WorldMatrix();
    const float hx = size_.x / 2, hy = size_.y / 2;
    return {m.Apply({-hx, -hy}), m.Apply({hx, -hy}), m.Apply({hx, hy}), m.Apply({-hx, hy})};
}

// How deep two convex outlines overlap (separating axes); 0 or less when they are apart.
float Penetration(const std::vector<Vec2>& a_, const std::vector<Vec2>& b_) {
    float least = std::numeric_limits<float>::max();
    for (const auto* poly : {&a_, &b_})
        for (std::size_t i = 0; i < poly->size(); ++i) {
            const Vec2 e = (*poly)[(i + 1) % poly->size()] - (*poly)[i];
            const float len = std::hypot(e.x, e.y);
            const Vec2 n{-e.y / len, e.x / len};
            auto range = [&](const std::vector<Vec2>& p_) {
                float lo = std::numeric_limits<float>::max(), hi = -lo;
                for (Vec2 v : p_) {
                    const float d = v.x * n.x + v.y * n.y;
                    lo = std::min(lo, d);
                    hi = std::max(hi, d);
                }
                return std::pair{lo, hi};
            };
            const auto [alo, ahi] = range(a_);
            const auto [blo, bhi] = range(b_);
            least = std::min(least, std::min(ahi, bhi) - std::max(alo, blo));
        }
    return least;
}

}  // namespace

// A hundred canvas units are a metre: a 1 m box of density 1 weighs 1 kg, falls 9.81 m/s² as
// 981 units/s², and a velocity in units per second moves it that many units a second.
TEST_F(PhysicsTest, CanvasUnitsAreHundredthsOfAMetre) {
    Rigidbody2D* falling = Box("Falling", {0, 1000}, {100, 100});
    Rigidbody2D* sliding = Box("Sliding", {5000, 0}, {100, 100});
    sliding->SetGravityScale(0).SetVelocity({100, 0});
    EXPECT_NEAR(falling->mass(), 1.0f, 1e-4);
    EXPECT_NEAR(world.Gravity().y, -9.81f, 1e-6);

    Steps(50);  // one second
    EXPECT_NEAR(falling->velocity().y, -981.0f, 0.5f);
    // Box2D integrates velocity first: the fall is g·dt²·(1 + 2 + ... + 50) = 500.3 units.
    EXPECT_NEAR(falling->transform().Position().y, 1000.0f - 500.3f, 0.5f);
    EXPECT_NEAR(sliding->transform().Position().x, 5100.0f, 0.05f);
    EXPECT_NEAR(sliding->transform().Position().y, 0.0f, 1e-3);

    falling->SetMass(3);
    EXPECT_FLOAT_EQ(falling->mass(), 3.0f);
}

// A small pile in a box with an offset container: every body ends at rest above the floor,
// inside the walls, overlapping nothing, and the drawn placement (rotation included) is the
// body's. A sideways pull wakes the sleeping pile and slides it to the wall.
TEST_F(PhysicsTest, PileRestsOnTheFloorWithoutPassingThroughAnything) {
    GameObject* room = engine.CreateObject("Room");
    room->transform().SetLocalPosition({320, 50, 0});  // the floor's top is at world y = 50
    Wall("Floor", {0, -20}, {640, 40}, room);
    Wall("Left", {-340, 600}, {40, 1280}, room);
    Wall("Right", {340, 600}, {40, 1280}, room);
    const Vec2 size{100, 130};
    std::vector<Rigidbody2D*> bodies;
    for (int i = 0; i < 12; ++i) {
        const Vec2 at{-250.0f + float(i % 6) * 100.0f + float(i % 3) * 7.0f, 300.0f + float(i) * 90.0f};
        Rigidbody2D* b = Box(("Body" + std::to_string(i)).c_str(), at, size, room);
        b->transform().SetLocalRotation(float(i) * 25.0f);
        bodies.push_back(b);
    }

    Steps(500);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const GameObject& o = bodies[i]->gameObject();
        const Vec3 p = o.transform().Position();
        EXPECT_NEAR(p.x, bodies[i]->position().x, 0.01f) << o.name();
        EXPECT_NEAR(p.y, bodies[i]->position().y, 0.01f) << o.name();
        EXPECT_NEAR(o.transform().Rotation(), bodies[i]->rotation(), 0.01f) << o.name();
        EXPECT_TRUE(bodies[i]->sleeping()) << o.name() << " is still moving";
        for (Vec2 c : Corners(o, size)) {
            EXPECT_GE(c.y, 50.0f - 1.0f) << o.name() << " sinks into the floor";
            EXPECT_GE(c.x, 0.0f - 1.0f) << o.name();
            EXPECT_LE(c.x, 640.0f + 1.0f) << o.name();
        }
        for (std::size_t j = i + 1; j < bodies.size(); ++j)
            EXPECT_LT(Penetration(Corners(o, size), Corners(bodies[j]->gameObject(), size)), 1.5f)
                << o.name() << " overlaps " << bodies[j]->gameObject().name();
    }

    world.SetGravity({-9.81f, 0});
    std::vector<float> before;
    for (Rigidbody2D* b : bodies) before.push_back(b->position().x);
    Steps(150);
    float moved = 0;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        moved = std::max(moved, before[i] - bodies[i]->position().x);
        for (Vec2 c : Corners(bodies[i]->gameObject(), size)) EXPECT_GE(c.x, -1.0f);
    }
    EXPECT_GT(moved, 100.0f) << "the sleeping pile ignored the new gravity";
}

// A tall heap keeps some overlap low down however long it stands, and Box2D alone keeps such a
// heap awake for ever (this one: all 200 still awake after a minute). Once nothing in it moves, it
// goes to sleep all the same, and stays put; a body falling elsewhere neither keeps it awake nor
// sleeps with it.
TEST_F(PhysicsTest, TallHeapThatStopsMovingSleepsWhileAFallingBodyDoesNot) {
    Wall("Floor", {0, -20}, {440, 40});
    Wall("Left", {-210, 2000}, {20, 4000});
    Wall("Right", {210, 2000}, {20, 4000});
    std::vector<Rigidbody2D*> heap;
    for (int i = 0; i < 200; ++i) {
        GameObject* o = engine.CreateObject("Heap" + std::to_string(i));
        o->transform().SetLocalPosition({-130.0f + float(i % 3) * 130.0f, 70.0f + float(i / 3) * 130.0f, 0});
        o->transform().SetLocalRotation(float(i) * 37.0f);
        o->AddComponent<PolygonCollider2D>()->SetPoints(
            {{-20, -61}, {20, -61}, {31, -37}, {29, 22}, {15, 47}, {-15, 47}, {-29, 22}, {-31, -37}});
        heap.push_back(o->AddComponent<Rigidbody2D>());
    }
    Rigidbody2D* falling = Box("Falling", {5000, 0}, {100, 100});
    auto asleep = [&] {
        return std::all_of(heap.begin(), heap.end(), [](Rigidbody2D* b_) { return b_->sleeping(); });
    };

    int steps = 0;
    for (; steps < 50 * 60 && !asleep(); ++steps) Steps(1);
    ASSERT_TRUE(asleep()) << world.AwakeBodyCount() << " bodies still awake after a minute";
    EXPECT_GT(steps, 50) << "it slept before it had landed";
    EXPECT_FALSE(falling->sleeping());
    EXPECT_LT(falling->velocity().y, -1000.0f);

    std::vector<Vec2> at;
    for (Rigidbody2D* b : heap) at.push_back(b->position());
    Steps(50);
    EXPECT_TRUE(asleep()) << "the heap woke by itself";
    for (std::size_t i = 0; i < heap.size(); ++i) {
        EXPECT_EQ(heap[i]->position(), at[i]);
        EXPECT_GT(heap[i]->position().y, 0.0f);
        EXPECT_LT(std::fabs(heap[i]->position().x), 200.0f);
    }
}

// Bodies rest together with all they touch: one lying still on a moving platform stays awake
// as long as the platform moves.
TEST_F(PhysicsTest, StillBodyTouchingAMovingOneStaysAwake) {
    GameObject* platform = Wall("Platform", {0, 0}, {4000, 40});
    platform->GetComponent<BoxCollider2D>()->SetFriction(0);
    platform->AddComponent<Rigidbody2D>()->SetBodyType(BodyType::Kinematic).SetVelocity({20, 0});
    Rigidbody2D* rider = Box("Rider", {0, 70}, {100, 100});
    rider->gameObject().GetComponent<BoxCollider2D>()->SetFriction(0);
    Steps(50 * 5);
    EXPECT_FALSE(rider->sleeping());
    EXPECT_NEAR(rider->velocity().x, 0.0f, 0.5f) << "it should lie still, without friction";
    EXPECT_NEAR(platform->transform().Position().x, 20.0f * 5, 1.0f);
}

// Hidden objects take no part; shown again they go on from wherever the object then stands, with
// the velocity they had.
TEST_F(PhysicsTest, HiddenObjectsBodyStaysOutOfTheWorld) {
    Wall("Floor", {0, -20}, {2000, 40});
    Rigidbody2D* body = Box("Body", {0, 1000}, {100, 100});
    Steps(10);
    const float speed = body->velocity().y;
    ASSERT_LT(speed, -100.0f);
    EXPECT_EQ(world.SimulatedBodyCount(), 2);

    body->gameObject().SetActive(false);
    EXPECT_FALSE(body->simulated());
    EXPECT_EQ(world.SimulatedBodyCount(), 1);
    const Vec3 held = body->transform().Position();
    Steps(30);
    EXPECT_EQ(body->transform().Position(), held);

    // Another hidden body standing where this one will come back must not push it.
    body->transform().SetLocalPosition({300, 600, 0});
    body->gameObject().SetActive(true);
    Steps(1);
    EXPECT_NEAR(body->transform().Position().x, 300.0f, 1e-3);
    EXPECT_LT(body->transform().Position().y, 600.0f);
    EXPECT_NEAR(body->velocity().y, speed - 9.81f * 100.0f * Engine::FIXED_STEP, 0.5f);

    // A disabled component is the same as a hidden object.
    body->SetEnabled(false);
    const Vec3 stopped = body->transform().Position();
    Steps(5);
    EXPECT_EQ(body->transform().Position(), stopped);
}

// Taking a body apart mid-fall: its collider without the Rigidbody2D stays as a fixed obstacle
// that others land on; a destroyed object leaves the world at once.
TEST_F(PhysicsTest, RemovedBodiesLeaveTheWorldAndLoneCollidersStayPut) {
    Rigidbody2D* stopped = Box("Stopped", {0, 500}, {100, 100});
    Rigidbody2D* falling = Box("Falling", {0, 800}, {100, 100});
    Rigidbody2D* doomed = Box("Doomed", {500, 800}, {100, 100});
    Steps(5);
    GameObject& obstacle = stopped->gameObject();
    const float at = obstacle.transform().Position().y;
    engine.Destroy(stopped);
    engine.Destroy(&doomed->gameObject());
    Steps(1);
    EXPECT_EQ(world.SimulatedBodyCount(), 2);
    Steps(100);
    EXPECT_EQ(obstacle.transform().Position().y, at);
    EXPECT_TRUE(obstacle.GetComponent<BoxCollider2D>()->hasShape());
    EXPECT_NEAR(falling->transform().Position().y, at + 100.0f, 2.0f) << "it should rest on the obstacle";
}

// Two bodies under a turned, scaled holder that rides on a third body, written back in the order
// first rider, carrier, second rider: after every step each object stands where its body is (the
// second rider placed in the frame the carrier has just moved to), and a holder that code moves
// between steps carries its bodies along.
TEST_F(PhysicsTest, BodiesUnderMovingParentsStandWhereTheyAreSimulated) {
    Wall("Floor", {0, -20}, {4000, 40});
    GameObject* carrier = engine.CreateObject("Carrier");
    carrier->transform().SetLocalPosition({40, 300, 0});
    GameObject* holder = engine.CreateObject("Holder");
    holder->SetParent(carrier, false);
    holder->transform().SetLocalRotation(10);
    holder->transform().SetLocalScale({1.5f, 1.5f, 1});
    // The world writes back the newest body first (a collider alone is a body already).
    Rigidbody2D* second = Box("Second", {200, 300}, {40, 40}, holder);
    carrier->AddComponent<BoxCollider2D>()->SetSize({60, 60});
    Rigidbody2D* carried = carrier->AddComponent<Rigidbody2D>();
    Box("First", {-200, 300}, {40, 40}, holder);
    const Vec2 start = second->position();
    float beforeMove = 0;
    for (int i = 0; i < 40; ++i) {
        if (i == 20) {
            beforeMove = second->position().x;
            holder->transform().SetLocalPosition({20, 0, 0});
        }
        Steps(1);
        // The first rider, written back before the carrier moves, lags it by a step: left as it is.
        for (const Rigidbody2D* b : {carried, second}) {
            const Vec3 drawn = b->transform().Position();
            EXPECT_NEAR(drawn.x, b->position().x, 0.05f) << b->gameObject().name() << ", step " << i;
            EXPECT_NEAR(drawn.y, b->position().y, 0.05f) << b->gameObject().name() << ", step " << i;
            EXPECT_NEAR(b->transform().Rotation(), b->rotation(), 0.01f) << b->gameObject().name();
        }
    }
    EXPECT_LT(second->position().y, start.y - 200.0f) << "the riders should have fallen";
    EXPECT_NEAR(second->position().x - beforeMove, 20.0f, 0.5f) << "the moved holder should have carried it";
}

// The component types come from template files, with their fields; bad fields say so and the
// body still works as far as it can.
TEST_F(PhysicsTest, TemplatesBuildBodiesAndCollidersFromTheirFields) {
    test::LogLines log;
    auto t = TemplateAsset::FromJson(nlohmann::json::parse(R"({
        "name": "Drop", "children": [
          { "name": "Ground", "transform": { "pos": [0, -20] },
            "components": [ { "type": "BoxCollider2D", "size": [1000, 40], "friction": 0.8 } ] },
          { "name": "Heavy", "transform": { "pos": [0, 300] },
            "components": [
              { "type": "Rigidbody2D", "mass": 5, "gravityScale": 2, "velocity": [50, 0] },
              { "type": "PolygonCollider2D", "points": [[-50, -60], [50, -60], [40, 60], [-40, 60]] } ] },
          { "name": "Flat", "transform": { "pos": [300, 300] },
            "components": [
              { "type": "Rigidbody2D", "bodyType": "Sideways" },
              { "type": "PolygonCollider2D", "points": [[0, 0], [50, 0], [100, 0]] } ] } ] })"),
                                     "Prefab/Drop");
    ASSERT_TRUE(t);
    GameObject* root = t->Instantiate();
    ASSERT_NE(root, nullptr);
    auto* heavy = root->child(1)->GetComponent<Rigidbody2D>();
    auto* flat = root->child(2)->GetComponent<Rigidbody2D>();
    ASSERT_TRUE(heavy && flat);
    EXPECT_FLOAT_EQ(heavy->mass(), 5.0f);
    EXPECT_FLOAT_EQ(heavy->gravityScale(), 2.0f);
    EXPECT_EQ(heavy->velocity(), (Vec2{50, 0}));
    EXPECT_TRUE(root->child(1)->GetComponent<PolygonCollider2D>()->hasShape());
    // Points on one line make no shape (Box2D would have made a 2 m box of them).
    EXPECT_FALSE(root->child(2)->GetComponent<PolygonCollider2D>()->hasShape());
    EXPECT_EQ(flat->bodyType(), BodyType::Dynamic);
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_NE(log.Errors()[0].find("Sideways"), std::string::npos);
    EXPECT_NE(log.Errors()[1].find("too small or flat"), std::string::npos);

    Steps(100);
    // Twice the gravity, and the ground holds it: its bottom (y = -60 below its centre) is on top.
    EXPECT_NEAR(heavy->transform().Position().y, 60.0f, 2.0f);
    EXPECT_GT(heavy->transform().Position().x, 0.0f);
}

// Tilt events reach the gyroscope whether it is on or off; it reads level while off, and a
// broken reading is dropped.
TEST(Gyroscope, KeepsTheLatestTiltAndReadsLevelWhileOff) {
    Engine engine;
    Gyroscope& gyro = InstallGyroscope(engine);
    EXPECT_EQ(&InstallGyroscope(engine), &gyro);
    auto tilt = [&](Vec3 v_) {
        InputEvent e;
        e.kind = InputEvent::Kind::Tilt;
        e.tilt = v_;
        engine.PushInput(e);
        engine.Frame(1 / 60.0f);
    };
    tilt({0.5f, -0.8f, 0});
    EXPECT_EQ(gyro.Gravity(), Gyroscope::LEVEL);
    gyro.SetEnabled(true);
    EXPECT_EQ(gyro.Gravity(), (Vec3{0.5f, -0.8f, 0}));
    tilt({std::nanf(""), 1, 0});
    EXPECT_EQ(gyro.Gravity(), (Vec3{0.5f, -0.8f, 0}));
    tilt({-1, 0, 0});
    EXPECT_EQ(gyro.Gravity(), (Vec3{-1, 0, 0}));
    gyro.SetEnabled(false);
    EXPECT_EQ(gyro.Gravity(), Gyroscope::LEVEL);
}
