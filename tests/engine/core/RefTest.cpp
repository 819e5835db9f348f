#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

using namespace mirabelto;

namespace {
struct Probe : Behaviour {
    MIRABELTO_COMPONENT(Probe)
};
}  // namespace

TEST(Ref, ReadsEmptyAsSoonAsTheTargetIsDestroyed) {
    Engine engine;
    GameObject* parent = engine.CreateObject("Parent");
    GameObject* child = engine.CreateObject("Child");
    child->SetParent(parent);
    Probe* probe = child->AddComponent<Probe>();
    Ref<GameObject> parentRef(parent), childRef(child);
    Ref<Probe> probeRef(probe);
    Ref<Component> asBase = probeRef;

    engine.Destroy(parent);
    // Same frame, memory still there: every handle to the subtree already reads empty.
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(probeRef);
    EXPECT_FALSE(asBase);
    engine.Frame(1 / 60.f);  // memory goes now; the handles stay empty and safe to read
    EXPECT_EQ(probeRef.Get(), nullptr);
}

TEST(Ref, DestroyingAComponentLeavesItsObjectAlive) {
    Engine engine;
    GameObject* obj = engine.CreateObject("Obj");
    Ref<Probe> probe(obj->AddComponent<Probe>());
    engine.Destroy(probe.Get());
    EXPECT_FALSE(probe);
    EXPECT_EQ(obj->GetComponent<Probe>(), nullptr);
    engine.Frame(1 / 60.f);
    EXPECT_EQ(obj->name(), "Obj");
}
