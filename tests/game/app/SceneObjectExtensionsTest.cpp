#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/app/SceneObjectExtensions.h"

using namespace mirabelto;
using game::SceneObjectExtensions;

namespace {
GameObject* child(Engine& e_, GameObject* parent_, const char* name_) {
    GameObject* o = e_.CreateObject(name_);
    o->SetParent(parent_, false);
    return o;
}
}  // namespace

TEST(SceneObjectExtensions, GetChildObjectIsDepthFirstInSiblingOrderAndSkipsHiddenBranches) {
    Engine engine;
    GameObject* root = engine.CreateObject("Root");
    GameObject* first = child(engine, root, "First");
    GameObject* deep = child(engine, first, "Target");   // a matching child of the first child...
    GameObject* second = child(engine, root, "Target");  // ...wins over a matching second child
    EXPECT_EQ(SceneObjectExtensions::GetChildObject(root, "Target", false), deep);

    first->SetActive(false);  // below a hidden object everything counts as hidden
    EXPECT_EQ(SceneObjectExtensions::GetChildObject(root, "Target", false), second);
    EXPECT_EQ(SceneObjectExtensions::GetChildObject(root, "Target", true), deep);
    EXPECT_EQ(SceneObjectExtensions::GetChildObject(root, "target", false), nullptr);  // case matters

    // A hidden object still finds itself by name, but nothing below it.
    EXPECT_EQ(SceneObjectExtensions::GetChildObject(first, "First", false), first);
    EXPECT_EQ(SceneObjectExtensions::GetChildObject(first, "Target", false), nullptr);
}

TEST(SceneObjectExtensions, SetParentKeepsLocalValuesAndGivesTheSubtreeTheParentsLayer) {
    Engine engine;
    GameObject* parent = engine.CreateObject("Parent");
    parent->SetLayer(5);
    parent->transform().SetLocalPosition({300, -40, 0}).SetLocalScale({2, 3, 1}).SetLocalRotation(30);
    GameObject* obj = engine.CreateObject("Obj");
    obj->transform().SetLocalPosition({10, 20, 0}).SetLocalRotation(15).SetLocalScale({0.5f, 0.5f, 1});
    GameObject* grandchild = child(engine, obj, "Grandchild");
    grandchild->SetLayer(1);

    SceneObjectExtensions::SetParent(obj, parent);
    EXPECT_EQ(obj->parent(), parent);
    EXPECT_EQ(obj->transform().localPosition(), Vec3(10, 20, 0));
    EXPECT_FLOAT_EQ(obj->transform().localRotation(), 15);
    EXPECT_EQ(obj->transform().localScale(), Vec3(0.5f, 0.5f, 1));
    EXPECT_EQ(obj->layer(), 5);
    EXPECT_EQ(grandchild->layer(), 5);
}

TEST(SceneObjectExtensions, GetRootObjectOfATopLevelObjectIsItself) {
    Engine engine;
    GameObject* top = engine.CreateObject("Top");
    GameObject* leaf = child(engine, child(engine, top, "Mid"), "Leaf");
    EXPECT_EQ(SceneObjectExtensions::GetRootObject(top), top);
    EXPECT_EQ(SceneObjectExtensions::GetRootObject(leaf), top);
}
