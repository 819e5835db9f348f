// One physics step (0.02 s) of a pile of character bodies in the end-of-round box, for 50, 150
// and 300 bodies: settled and asleep, and settled but held awake (a tilting phone never lets the
// pile sleep, since every new gravity wakes it).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

using namespace mirabelto;

namespace {

// The character's outline and scale, as the pile's template has them.
const std::vector<Vec2> OUTLINE{{-40, -122}, {40, -122}, {62, -75}, {58, 45},
                                {30, 95},    {-30, 95},  {-58, 45}, {-62, -75}};

void wall(Engine& engine_, GameObject* room_, Vec2 at_, Vec2 size_) {
    GameObject* o = engine_.CreateObject("Wall");
    o->SetParent(room_, false);
    o->transform().SetLocalPosition({at_.x, at_.y, 0});
    o->AddComponent<BoxCollider2D>()->SetSize(size_);
}

// Drops count_ characters into a 640-wide box with tall walls and lets them settle.
void buildPile(Engine& engine_, int count_) {
    InstallPhysics(engine_);
    GameObject* room = engine_.CreateObject("Room");
    room->transform().SetLocalPosition({320, 0, 0});
    wall(engine_, room, {0, -50}, {1000, 100});
    wall(engine_, room, {-370, 4000}, {100, 8200});
    wall(engine_, room, {370, 4000}, {100, 8200});
    for (int i = 0; i < count_; ++i) {
        GameObject* o = engine_.CreateObject("Chara" + std::to_string(i));
        o->SetParent(room, false);
        o->transform().SetLocalScale({0.5f, 0.5f, 1});
        o->transform().SetLocalPosition({float(i % 5) * 110.0f - 220.0f, 100.0f + float(i / 5) * 140.0f, 0});
        o->AddComponent<Rigidbody2D>();
        o->AddComponent<PolygonCollider2D>()->SetPoints(OUTLINE);
    }
    for (int i = 0; i < 1500; ++i) engine_.Frame(Engine::FIXED_STEP);
}

void BM_PileStepAsleep(benchmark::State& state_) {
    Engine engine;
    buildPile(engine, int(state_.range(0)));
    PhysicsWorld& world = InstallPhysics(engine);
    for (auto _ : state_) world.OnFixedStep(Engine::FIXED_STEP);
    state_.counters["bodies"] = double(world.SimulatedBodyCount() - 3);
}

void BM_PileStepAwake(benchmark::State& state_) {
    Engine engine;
    buildPile(engine, int(state_.range(0)));
    PhysicsWorld& world = InstallPhysics(engine);
    float wobble = 0;
    for (auto _ : state_) {
        // A hair of change each step, as a hand-held phone gives: it wakes the whole pile.
        wobble = wobble > 0 ? -1e-3f : 1e-3f;
        world.SetGravity({wobble, -9.81f});
        world.OnFixedStep(Engine::FIXED_STEP);
    }
}

}  // namespace

BENCHMARK(BM_PileStepAsleep)->Arg(50)->Arg(150)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PileStepAwake)->Arg(50)->Arg(150)->Arg(300)->Unit(benchmark::kMicrosecond);
