/*
 * Drives scene loading and unloading through a real Engine whose asset root is a temporary
 * directory, so every scene comes from JSON the tests write themselves. The asynchronous tests
 * follow one pattern: request an operation, run a single engine.Frame to carry it out, then check
 * the operation, the loaded scenes and any callbacks. Bad input is expected to give an empty or
 * shortened scene and a log line. The last test needs no engine and checks the nesting counter
 * alone.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/JsonFile.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Trace.h"
#include "engine/scene/SceneFiles.h"
#include "support/CaptureStderr.h"
#include "support/TempDir.h"

using namespace mirabelto;

namespace {
// Members initialise in declaration order, so scenes must stay below the engine it refers to. The
// directory is declared first and therefore outlives the engine.
struct SceneManagerTest : ::testing::Test {
    test::TempDir content;
    Engine engine;
    SceneManager& scenes = engine.scenes();
    void SetUp() override {
        engine.assets().SetRoots({content.str()});
        UseSceneFiles(engine);
        content.Write("Scenes/A.json", R"({"name":"A","objects":[{"name":"RootA"}]})");
        content.Write("Scenes/B.json",
                      R"({"name":"B","objects":[{"name":"RootB","children":[{"name":"Kid"}]}]})");
    }
};
}  // namespace

TEST_F(SceneManagerTest, LoadsBesideTheOthersInTheNextFrameAndReportsCompletion) {
    scenes.LoadScene("A");
    std::vector<std::string> loaded;
    // Installed after A is in, so the list can hold only B.
    scenes.onSceneLoaded = [&](Scene& s_) { loaded.push_back(s_.name()); };
    AsyncOperation op = scenes.LoadSceneAsync("B");
    EXPECT_FALSE(op.isDone());
    // The request alone makes nothing visible; B appears during the next frame.
    EXPECT_EQ(scenes.GetSceneByName("B"), nullptr);
    engine.Frame(1 / 60.f);
    EXPECT_TRUE(op.isDone());
    ASSERT_NE(scenes.GetSceneByName("B"), nullptr);
    EXPECT_EQ(loaded, std::vector<std::string>{"B"});
    EXPECT_EQ(scenes.loadedScenes().size(), 2u);
    EXPECT_EQ(scenes.activeScene()->name(), "A");  // an additive load leaves the active scene alone
}

TEST_F(SceneManagerTest, UnloadDestroysTheScenesObjectsButNotPersistentOnes) {
    Scene& a = scenes.LoadScene("A");
    // Keep starts out in A, so its survival has to come from DontDestroyOnLoad.
    GameObject* keep = engine.CreateObject("Keep", &a);
    engine.DontDestroyOnLoad(keep);
    // Ref turns false once its object is destroyed, which a raw pointer could not show after the
    // unload.
    Ref<GameObject> root(a.GetRootGameObjects().front());
    Ref<GameObject> kept(keep);
    AsyncOperation op = scenes.UnloadSceneAsync("A");
    engine.Frame(1 / 60.f);
    EXPECT_TRUE(op.isDone());
    EXPECT_FALSE(root);
    EXPECT_TRUE(kept);
    EXPECT_TRUE(kept->persistent());
    EXPECT_EQ(scenes.GetSceneByName("A"), nullptr);
}

TEST_F(SceneManagerTest, ActiveSceneChangesAreNotifiedAndTraced) {
    std::ostringstream trace;
    // The trace writes to this local stream until Close. The checks in between are EXPECT, since a
    // failed ASSERT would return early and skip Close.
    Trace::OpenStream(&trace);
    scenes.LoadScene("A");
    scenes.LoadSceneAsync("B");
    engine.Frame(1 / 60.f);
    std::string change;
    // Set once A is active, because the handler dereferences the previous scene as well as the new
    // one.
    scenes.onActiveSceneChanged = [&](Scene* p_, Scene* n_) { change = p_->name() + "=>" + n_->name(); };
    EXPECT_TRUE(scenes.SetActiveScene(scenes.GetSceneByName("B")));
    Trace::Close();
    EXPECT_EQ(change, "A=>B");
    const std::string t = trace.str();
    EXPECT_NE(t.find(R"("ev":"scene.loaded","name":"B")"), std::string::npos) << t;
    EXPECT_NE(t.find(R"("ev":"scene.active","name":"B")"), std::string::npos) << t;
}

TEST_F(SceneManagerTest, MissingOrMalformedSceneFilesLoadAsEmptyScenesWithALogLine) {
    content.Write("Scenes/Broken.json", R"({"name":"Broken","objects":[ {"name": )");
    for (const char* name : {"Nowhere", "Broken"}) {
        // A fresh capture for each name, so one pass cannot satisfy the other's log check.
        test::CaptureStderr err;
        AsyncOperation op = scenes.LoadSceneAsync(name);
        engine.Frame(1 / 60.f);
        EXPECT_TRUE(op.isDone());
        Scene* s = scenes.GetSceneByName(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->rootCount(), 0u);
        EXPECT_NE(err.Text().find(name), std::string::npos);
    }
}

TEST_F(SceneManagerTest, UnloadingASceneThatIsNotLoadedCompletesAsFailed) {
    test::CaptureStderr err;
    AsyncOperation op = scenes.UnloadSceneAsync("A");
    engine.Frame(1 / 60.f);
    // A failed operation still counts as done, so isDone alone does not mean success.
    EXPECT_TRUE(op.isDone());
    EXPECT_TRUE(op.failed());
}

TEST_F(SceneManagerTest, DeeplyNestedSceneFilesLoadAsFarAsTheLimitsAllowWithoutOverflowingTheStack) {
    // Node nesting past the builder's limit is cut there; a document nested past the reader's limit
    // is refused whole. Ten thousand levels used to overflow the stack.
    struct Case {
        int levels;
        std::size_t roots;
        const char* logged;
    };
    // Each node adds two JSON levels, its object and its children array, inside two outer ones.
    // 100 nodes give 202 levels, which the reader accepts and the builder cuts, keeping the root;
    // 10000 give 20002, so nothing is built.
    for (const Case& c :
         {Case{100, 1, "nested deeper than 64 levels"}, Case{10000, 0, "deeper than 256 levels"}}) {
        std::string nodes;
        for (int i = 0; i < c.levels; ++i) nodes += R"({"name":"N","children":[)";
        for (int i = 0; i < c.levels; ++i) nodes += "]}";
        content.Write("Scenes/Deep.json", R"({"name":"Deep","objects":[)" + nodes + "]}");
        test::CaptureStderr err;
        Scene& scene = scenes.LoadScene("Deep");
        const std::string log = err.Text();
        EXPECT_EQ(scene.GetRootGameObjects().size(), c.roots) << c.levels;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        // Both passes use the name Deep, so the first scene must be gone before the next load.
        scenes.UnloadSceneAsync("Deep");
        engine.Frame(1 / 60.f);
    }
}

TEST(JsonNesting, CountsArraysAndObjectsButNotBracketsInStrings) {
    // The number is the most brackets open at once: in the third case object, array, object and
    // array make 4.
    const std::vector<std::pair<std::string, int>> cases = {
        {"3", 0},
        {"[]", 1},
        {R"({"a": [1, {"b": []}]})", 4},
        {R"(["[[[{{", "\"]]", {"k": "}"}])", 2},
        {R"(["\\", [[]]])", 3},  // an escaped backslash does not hide the closing quote
    };
    for (const auto& [text, depth] : cases) EXPECT_EQ(JsonNesting(text), depth) << text;
}
