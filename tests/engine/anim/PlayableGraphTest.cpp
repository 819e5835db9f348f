/*
 * Plays a clip through a graph of handles and watches the x position of one object. A clip node
 * feeds an output, the output names the Animator to move, and engine frames advance the graph
 * while it plays. The tests cover the timing, what becomes of handles once a node or graph is
 * destroyed, and connections that must be refused.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/PlayableGraph.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

using namespace mirabelto;

namespace {

class PlayableGraphTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.assets().SetRoots({MIRABELTO_TEST_FIXTURES "/assets"});
        InstallAnimation(engine);
        obj = engine.CreateObject("Mover");
        anim = obj->AddComponent<Animator>();
        move = engine.assets().Load<AnimationClip>("Animator/Test/Move");  // x: 0 -> 1 over 0.5 s
        ASSERT_TRUE(move);
    }
    float x() const { return obj->transform().localPosition().x; }

    Engine engine;
    GameObject* obj = nullptr;
    Animator* anim = nullptr;
    std::shared_ptr<AnimationClip> move;
};

}  // namespace

TEST_F(PlayableGraphTest, AdvancesWithFrameTimeAndIsDoneOnceTheLengthHasPassed) {
    PlayableGraph graph = PlayableGraph::Create("g");
    auto out = graph.CreateOutput("output", anim);
    auto node = graph.CreateClipPlayable(move);
    out.SetSourcePlayable(node);
    EXPECT_EQ(out.name(), "output");
    EXPECT_EQ(out.target(), anim);

    engine.Frame(0.125f);  // not playing yet
    EXPECT_FLOAT_EQ(x(), 0);
    EXPECT_FALSE(graph.IsDone());

    graph.Play();
    // Each frame is 0.125 s of a 0.5 s clip, a quarter of the way, so the fourth frame reaches 1.0
    // and the fifth holds it. The frame before Play used up no time, or the first value here would
    // be 0.5.
    const std::pair<float, bool> frames[] = {
        {0.25f, false}, {0.5f, false}, {0.75f, false}, {1.0f, true}, {1.0f, true}};
    for (auto [expectedX, done] : frames) {
        engine.Frame(0.125f);
        EXPECT_FLOAT_EQ(x(), expectedX);
        EXPECT_EQ(graph.IsDone(), done);
    }
    EXPECT_TRUE(node.IsDone());

    graph.Stop();
    // With the time back at 0, an applied pose would pull x away from 1.0, so an unchanged x shows
    // that nothing was written.
    node.SetTime(0);
    engine.Frame(0.125f);
    EXPECT_FLOAT_EQ(x(), 1.0f);  // a stopped graph applies nothing
}

TEST_F(PlayableGraphTest, DestroyInvalidatesEveryHandle) {
    PlayableGraph graph = PlayableGraph::Create("g");
    auto out = graph.CreateOutput("output", anim);
    auto first = graph.CreateClipPlayable(move);
    out.SetSourcePlayable(first);
    graph.Play();
    engine.Frame(0.125f);
    EXPECT_FLOAT_EQ(x(), 0.25f);

    // A destroyed node leaves its output empty: nothing left to wait for.
    first.Destroy();
    EXPECT_FALSE(first.IsValid());
    EXPECT_TRUE(graph.IsDone());
    engine.Frame(0.125f);
    EXPECT_FLOAT_EQ(x(), 0.25f);

    auto second = graph.CreateClipPlayable(move);
    out.SetSourcePlayable(second);
    // Giving the output a new source makes the graph unfinished again.
    EXPECT_FALSE(graph.IsDone());

    PlayableGraph copy = graph;
    graph.Destroy();
    // Copies and the handles made from a graph all refer to the same graph, so destroying it
    // through one handle ends every one of them.
    for (bool valid : {graph.IsValid(), copy.IsValid(), out.IsValid(), second.IsValid()}) EXPECT_FALSE(valid);
    // An invalid graph is not done, unlike a valid one whose output is empty.
    EXPECT_FALSE(copy.IsDone());
    EXPECT_EQ(out.target(), nullptr);
    engine.Frame(0.125f);
    EXPECT_FLOAT_EQ(x(), 0.25f);
    graph.Destroy();  // twice is harmless
}

TEST_F(PlayableGraphTest, RefusesForeignAndEmptyNodes) {
    PlayableGraph a = PlayableGraph::Create("a");
    PlayableGraph b = PlayableGraph::Create("b");
    auto out = a.CreateOutput("output", anim);
    EXPECT_FALSE(a.CreateClipPlayable(nullptr).IsValid());
    // The node belongs to b, so a's output stays empty: a counts as done at once and x does not
    // move, though both graphs play.
    out.SetSourcePlayable(b.CreateClipPlayable(move));
    a.Play();
    b.Play();
    engine.Frame(0.125f);
    EXPECT_FLOAT_EQ(x(), 0);
    EXPECT_TRUE(a.IsDone());

    // An output whose Animator is gone shows nothing and does not crash.
    out.SetSourcePlayable(a.CreateClipPlayable(move));
    engine.Destroy(anim);
    engine.Frame(0.125f);
    EXPECT_EQ(out.target(), nullptr);
    EXPECT_FLOAT_EQ(x(), 0);
}
