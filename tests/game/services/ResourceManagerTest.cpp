/*
 * Checks that the static loaders put the right folder before a name, that a missing asset is
 * logged by its full path, and that copies made from templates are named, placed and kept apart
 * correctly. The loaders are handed no engine, yet they must give the same objects as the fixture
 * engine's asset store, which reads from the test fixtures. Expectations about log text hold only
 * when build::DebugLog is on; without it those parts are skipped while the returned values are
 * still checked where a test can do so.
 */
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "mirabelto/BuildConfig.h"

#include "engine/anim/Animator.h"
#include "engine/assets/DataTable.h"
#include "engine/core/AssetStore.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/runtime/EngineComponents.h"
#include "game/services/AppResourceManager.h"
#include "support/LogLines.h"

using namespace mirabelto;
using mirabelto::game::AppResourceManager;

namespace {

class ResourceManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.assets().SetRoots({MIRABELTO_TEST_FIXTURES "/assets"});
        // Done before a template is copied, since templates bring components with them; Panel, for
        // one, carries an Animator.
        RegisterEngineComponents(engine.registry());
    }
    Engine engine;
};

// Matches a whole line exactly, not a part of one.
bool contains(const std::vector<std::string>& lines_, const std::string& line_) {
    return std::find(lines_.begin(), lines_.end(), line_) != lines_.end();
}

}  // namespace

TEST_F(ResourceManagerTest, EachLoaderAddsItsPrefix) {
    AssetStore& store = engine.assets();
    // Compares pointers: the store hands out one shared object per path, so a loader that asked
    // for another path would not give an equal one.
    EXPECT_EQ(AppResourceManager::LoadImg("Background/DeviceWall"),
              store.Load<Sprite>("Sprite/Img/Background/DeviceWall"));
    EXPECT_EQ(AppResourceManager::LoadAsset<DataTable>("Level_1"),
              store.Load<DataTable>("ScriptableObject/Level_1"));
    // LoadResource takes the path as it is, so the folder has to be in the argument; LoadAsset
    // above adds it.
    EXPECT_EQ(AppResourceManager::LoadResource<DataTable>("ScriptableObject/Level_1"),
              store.Load<DataTable>("ScriptableObject/Level_1"));
    EXPECT_EQ(AppResourceManager::LoadPrefab("Panel"), store.Load<TemplateAsset>("Prefab/Panel"));
    EXPECT_EQ(AppResourceManager::LoadAnimationClip("Test/Move"),
              store.Load<AnimationClip>("Animator/Test/Move"));
    auto sound = AppResourceManager::LoadAudioClip("SE/se_ok");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->Name(), "se_ok");
}

TEST_F(ResourceManagerTest, AMissingAssetIsLoggedByItsFullPathAndGivesNothing) {
    using Call = std::function<bool()>;
    // The loaders return different pointer types, so each call is wrapped to give a bool. Level_1
    // does exist, but not without its folder, which shows that LoadResource adds none. The last
    // path would lead back to a real image if its ".." were followed; it must be refused, and
    // logged unresolved.
    const std::pair<Call, const char*> cases[] = {
        {[] { return bool(AppResourceManager::LoadImg("Background/Nope")); }, "Sprite/Img/Background/Nope"},
        {[] { return bool(AppResourceManager::LoadAsset<DataTable>("Level_9")); },
         "ScriptableObject/Level_9"},
        {[] { return bool(AppResourceManager::LoadResource<DataTable>("Level_1")); }, "Level_1"},
        {[] { return bool(AppResourceManager::LoadPrefab("Nope")); }, "Prefab/Nope"},
        {[] { return bool(AppResourceManager::LoadAudioClip("SE/nope")); }, "Audio/SE/nope"},
        {[] { return bool(AppResourceManager::LoadAnimationClip("Nope")); }, "Animator/Nope"},
        {[] { return bool(AppResourceManager::CreateRuntimeAnimator("Gone")); }, "Animator/Gone"},
        {[] { return bool(AppResourceManager::CreateInstance<DataTable>("Nope")); }, "Nope"},
        {[] { return bool(AppResourceManager::LoadImg("../Sprite/Img/Background/DeviceWall")); },
         "Sprite/Img/../Sprite/Img/Background/DeviceWall"},
    };
    for (const auto& [call, path] : cases) {
        SCOPED_TRACE(path);
        // A new capture for each case, so a line logged by an earlier one cannot satisfy this one.
        test::LogLines log;
        EXPECT_FALSE(call());
        if (build::DebugLog) {
            EXPECT_TRUE(contains(log.All(), std::string("[") + path + "]が見つかりませんでした。"));
        }
    }
    // Comes last so that the returned values are checked in every build before the test is marked
    // as skipped.
    if (!build::DebugLog) GTEST_SKIP() << "the diagnostic log is compiled out";
}

// A line of characters asks for the same missing template for each character; the log says it once
// while the manager lives, and each other missing path once too.
TEST_F(ResourceManagerTest, EveryFailedRequestIsLogged) {
    if (!build::DebugLog) GTEST_SKIP() << "the diagnostic log is compiled out";
    GameObject* statics = engine.CreateObject("Statics");
    statics->AddComponent<AppResourceManager>();
    // The counts below are taken with a live manager on an object, not just through the static
    // functions.
    ASSERT_NE(AppResourceManager::Instance(), nullptr);
    test::LogLines log;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(AppResourceManager::CreatePrefab("Chara/Gone"), nullptr);
    EXPECT_FALSE(AppResourceManager::LoadImg("Chara/Gone"));
    const std::vector<std::string> lines = log.All();
    // Seven requests for the same template give seven lines. The image of the same name has
    // another prefix, so it is a line of its own.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Prefab/Chara/Gone]が見つかりませんでした。"), 7);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Sprite/Img/Chara/Gone]が見つかりませんでした。"), 1);
}

TEST_F(ResourceManagerTest, AMissingTemplateLeavesTheParentAlone) {
    GameObject* parent = engine.CreateObject("Parent");
    test::LogLines log;
    EXPECT_EQ(AppResourceManager::CreatePrefab("X", parent), nullptr);
    // The cast picks the overload that takes a template directly; a null one gives nothing, just
    // like a name that is not found.
    EXPECT_EQ(AppResourceManager::CreatePrefab(static_cast<const TemplateAsset*>(nullptr), parent), nullptr);
    EXPECT_EQ(parent->childCount(), 0u);
    if (!build::DebugLog) GTEST_SKIP() << "the diagnostic log is compiled out";
    EXPECT_TRUE(contains(log.All(), "[Prefab/X]が見つかりませんでした。"));
}

TEST_F(ResourceManagerTest, CreatePrefabPlacesACleanlyNamedCopyUnderItsParent) {
    GameObject* parent = engine.CreateObject("Parent");
    // The parent gets a layer, position and scale unlike the defaults, so that what the copy takes
    // from it, and what it must not, can be told apart.
    parent->SetLayer(5);
    parent->transform().SetLocalPosition({100, 50, 0}).SetLocalScale({2, 2, 1});

    GameObject* copy = AppResourceManager::CreatePrefab("Cloned", parent);  // named "Cloned(Clone)(Clone)"
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), "Cloned");
    EXPECT_EQ(copy->parent(), parent);
    // Local values kept (the origin, no rotation), not the world placement.
    EXPECT_EQ(copy->transform().localPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(copy->transform().localRotation(), 0);
    ASSERT_EQ(copy->childCount(), 1u);
    EXPECT_EQ(copy->child(0)->transform().localPosition(), (Vec3{1, 2, 0}));
    EXPECT_EQ(copy->layer(), 5);
    // The parent's layer goes down to the copy's children as well, not just to its root.
    EXPECT_EQ(copy->child(0)->layer(), 5);

    GameObject* loose = AppResourceManager::CreatePrefab("Panel");
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->parent(), nullptr);
    EXPECT_EQ(loose->layer(), 3);  // its own, with no parent to take one from
}

TEST_F(ResourceManagerTest, CopiesAreIndependentAndShareOneTemplate) {
    GameObject* a = AppResourceManager::CreatePrefab("Panel");
    GameObject* b = AppResourceManager::CreatePrefab("Panel");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_NE(a->child(0), b->child(0));
    // Changes to the first copy's children must not show in the second, which was made before
    // them.
    a->child(0)->SetName("Moved");
    a->child(1)->SetActive(true);
    EXPECT_EQ(b->child(0)->name(), "Panel");
    EXPECT_FALSE(b->child(1)->activeSelf());
    ASSERT_TRUE(a->GetComponent<Animator>() && b->GetComponent<Animator>());
    EXPECT_NE(a->GetComponent<Animator>(), b->GetComponent<Animator>());

    auto shared = AppResourceManager::LoadPrefab("Panel");
    EXPECT_EQ(shared.use_count(), 2);  // the store's and ours: the copies kept nothing of it

    auto level = AppResourceManager::CreateInstance<DataTable>("ScriptableObject/Level_1");
    ASSERT_TRUE(level);
    // CreateInstance gives a table of its own: after writing 99 into it, the table in the store
    // still has 30.
    level->data()["time"] = 99;
    EXPECT_EQ(AppResourceManager::LoadAsset<DataTable>("Level_1")->data()["time"], 30);
    GameObject* c = AppResourceManager::CreateInstance<GameObject>("Prefab/Cloned");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->childCount(), 1u);
    EXPECT_EQ(c->name(), "Cloned");  // like CreatePrefab's copies, not "Cloned(Clone)(Clone)"
}

TEST_F(ResourceManagerTest, RuntimeAnimatorIsAFreshControllerWithTheSameStates) {
    auto cached = engine.assets().Load<AnimatorController>("Animator/Test/Test");
    auto fresh = AppResourceManager::CreateRuntimeAnimator("Test/Test");
    auto again = AppResourceManager::CreateRuntimeAnimator("Test/Test");
    ASSERT_TRUE(cached && fresh && again);
    // Neither the stored controller nor an earlier result is handed out, so changing one leaves
    // the others as they were.
    EXPECT_NE(fresh, cached);
    EXPECT_NE(fresh, again);
    ASSERT_EQ(fresh->states().size(), cached->states().size());
    // The controller is new, but its clips compare equal to those of the stored one.
    EXPECT_EQ(fresh->Clips(), cached->Clips());
}
