/*
 * Checks how a helper plays single clips on an Animator through a playable graph, and when it
 * reports that they are done. Each test queues a Play through a small hook component, so that it
 * runs inside a frame's Update, then steps the engine by fixed times and compares the x position
 * each frame left behind. The callbacks note the engine's frame number, which ties the end of a
 * clip to an exact frame.
 */
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "mirabelto/BuildConfig.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/AssetStore.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/EngineComponents.h"
#include "game/services/AnimatorHelperPlayable.h"
#include "support/LogLines.h"

using namespace mirabelto;
using mirabelto::game::AnimatorHelperPlayable;

namespace {

class CallInUpdate final : public Behaviour {
    MIRABELTO_COMPONENT(CallInUpdate)
  public:
    std::function<void()> next;

  protected:
    void Update() override {
        // The call is taken out and next cleared before it runs, so it happens once and may itself
        // queue another.
        auto call = std::move(next);
        next = {};
        if (call) call();
    }
};

// Lies outside the 0 to 1 that the clips write to x, so it cannot be mistaken for a pose.
constexpr float NoPose = -1;

class AnimatorHelperPlayableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.assets().SetRoots({MIRABELTO_TEST_FIXTURES "/assets"});
        RegisterEngineComponents(engine.registry());
        InstallAnimation(engine);
        obj = engine.CreateObject("Anim");
        anim = obj->AddComponent<Animator>();
        anim->SetController(engine.assets().Load<AnimatorController>("Animator/Test/Test"));
        hook = engine.CreateObject("Hook")->AddComponent<CallInUpdate>();
        helper = AnimatorHelperPlayable::Get(anim);
        ASSERT_TRUE(helper);
    }
    std::vector<float> frames(int n_, float dt_) {
        std::vector<float> poses;
        for (int i = 0; i < n_; ++i) {
            // Overwrites the last pose first; a frame in which nothing animates the object then
            // reads as NoPose.
            obj->transform().SetLocalPosition({NoPose, 0, 0});
            engine.Frame(dt_);
            poses.push_back(obj->transform().localPosition().x);
        }
        return poses;
    }
    std::function<void()> recordCall() {
        return [this] { callbackFrames.push_back(engine.FrameCount()); };
    }

    Engine engine;
    GameObject* obj = nullptr;
    Animator* anim = nullptr;
    CallInUpdate* hook = nullptr;
    AnimatorHelperPlayable* helper = nullptr;
    std::vector<long> callbackFrames;
};

}  // namespace

TEST_F(AnimatorHelperPlayableTest, PlaysTheClipAndCallsBackTheFrameItIsFoundDone) {
    EXPECT_EQ(helper->output().name(), "output");
    EXPECT_EQ(helper->output().target(), anim);
    hook->next = [this] { helper->Play("Test/Move", recordCall()); };  // 0.5 s
    // Each step is 0.125 / 0.5, a quarter of the clip. Frame 4 reaches 1, frame 5 finds it done
    // and calls back, and the end pose stays on.
    EXPECT_EQ(frames(6, 0.125f), (std::vector<float>{0.25f, 0.5f, 0.75f, 1, 1, 1}));
    EXPECT_EQ(callbackFrames, (std::vector<long>{5}));
}

TEST_F(AnimatorHelperPlayableTest, ANewPlayReplacesTheEarlierClip) {
    hook->next = [this] { helper->Play("Test/Move", recordCall()); };
    frames(1, 0.125f);
    hook->next = [this] { helper->Play("Test/Slow", recordCall()); };  // 2 s, x = t / 2
    EXPECT_EQ(frames(2, 0.125f), (std::vector<float>{0.0625f, 0.125f}));
    frames(13, 0.125f);
    // Both waiters watch the one graph, so neither is called before the new clip has played.
    EXPECT_TRUE(callbackFrames.empty());
    // The 2 s clip needs 16 steps of 0.125 s, frames 2 to 17, so both calls come in frame 18.
    frames(2, 0.125f);
    EXPECT_EQ(callbackFrames, (std::vector<long>{18, 18}));
}

TEST_F(AnimatorHelperPlayableTest, CallsBackAtOnceWhenThereIsNothingToPlay) {
    test::LogLines log;
    bool called = false;
    helper->Play("Test/Nope", [&] { called = true; });
    EXPECT_TRUE(called);
    const auto lines = log.All();

    called = false;
    anim->SetController(nullptr);
    helper->Play("Test/Move", [&] { called = true; });
    EXPECT_TRUE(called);
    // Only the log check depends on the build; the callbacks have been checked by now.
    if (!build::DebugLog) GTEST_SKIP() << "the diagnostic log is compiled out";
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[Animator/Test/Nope]が見つかりませんでした。"),
              lines.end());
}

TEST_F(AnimatorHelperPlayableTest, GetRebindsAndDestroyEndsTheGraph) {
    EXPECT_EQ(AnimatorHelperPlayable::Get(obj), helper);
    engine.Destroy(anim);
    // The helper outlives the Animator it was made for, and the next Get points its output at the
    // new one.
    Animator* replacement = obj->AddComponent<Animator>();
    EXPECT_EQ(AnimatorHelperPlayable::Get(obj), helper);
    EXPECT_EQ(helper->output().target(), replacement);

    // Keeps a handle of its own, so the graph can still be asked about once the helper is gone.
    PlayableGraph graph = helper->graph();
    ASSERT_TRUE(graph.IsValid());
    engine.Destroy(helper);
    EXPECT_FALSE(graph.IsValid());
    engine.Frame(0.125f);
}
