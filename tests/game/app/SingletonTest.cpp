#include <gtest/gtest.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "game/app/MonoSingleton.h"
#include "game/flow/AppSceneSingleton.h"

using namespace mirabelto;
using namespace mirabelto::game;

namespace {
struct Service : MonoSingleton<Service> {
    MIRABELTO_COMPONENT(Service)
    int awakes = 0;
    void OnAwake() override { ++awakes; }
};

struct Controller : AppSceneSingleton<Controller> {
    MIRABELTO_COMPONENT(Controller)
    std::string Tag() const override { return "Controller"; }
    Routine OnLoad() override { co_await NextFrame(); }
    void OnStart() override {}
};
}  // namespace

TEST(MonoSingleton, FirstInstanceRegistersAndPersistsLaterOnesStayUnregistered) {
    Engine engine;
    EXPECT_EQ(Service::Instance(), nullptr);  // before its creation
    GameObject* a = engine.CreateObject("A");
    Service* first = a->AddComponent<Service>();
    EXPECT_EQ(Service::Instance(), first);
    EXPECT_EQ(first->awakes, 1);
    EXPECT_TRUE(a->persistent());

    GameObject* b = engine.CreateObject("B");
    Service* second = b->AddComponent<Service>();
    EXPECT_EQ(Service::Instance(), first);
    EXPECT_EQ(second->awakes, 0);
    EXPECT_FALSE(b->persistent());
    EXPECT_EQ(b->GetComponent<Service>(), second);  // stays attached
}

TEST(MonoSingleton, InstanceReadsEmptyOnceTheEngineIsGone) {
    {
        Engine engine;
        engine.CreateObject("A")->AddComponent<Service>();
        ASSERT_NE(Service::Instance(), nullptr);
    }
    EXPECT_EQ(Service::Instance(), nullptr);
    Engine again;
    Service* fresh = again.CreateObject("A")->AddComponent<Service>();
    EXPECT_EQ(Service::Instance(), fresh);
}

TEST(AppSceneSingleton, NewcomerReplacesTheEarlierControllerAndDestructionClearsInstance) {
    Engine engine;
    Ref<Controller> first(engine.CreateObject("One")->AddComponent<Controller>());
    EXPECT_EQ(Controller::Instance(), first.Get());
    Ref<Controller> second(engine.CreateObject("Two")->AddComponent<Controller>());
    EXPECT_FALSE(first);  // the earlier controller component was destroyed
    EXPECT_EQ(Controller::Instance(), second.Get());
    engine.Destroy(&second->gameObject());
    EXPECT_EQ(Controller::Instance(), nullptr);
}
