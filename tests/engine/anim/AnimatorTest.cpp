/*
 * Drives an Animator on a small object tree and checks the poses it writes and the events it
 * fires. Without the animation system Play takes effect before it returns, so most tests look at
 * the result right after the call. Once the system is installed, Play only leaves a request that
 * the next engine frame applies. The fixture builds a new engine and tree for each test, so no
 * state carries over between tests.
 */
#include <gtest/gtest.h>

#include "engine/anim/AnimTestSupport.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/AssetStore.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/TemplateAsset.h"
#include "support/LogLines.h"

using namespace mirabelto;

namespace {

// Root (Animator with Test/Test) / Panel (rect, at 10,20) / Label (fades), and Badge (inactive).
class AnimatorTest : public ::testing::Test {
  protected:
    // The order matters: the roots must be set before the template can be found, and the component
    // types registered before Instantiate builds objects from them. The FadeProbe is added by
    // code, after the tree exists and before the first Play.
    void SetUp() override {
        engine.assets().SetRoots({MIRABELTO_TEST_FIXTURES "/assets"});
        RegisterEngineComponents(engine.registry());
        auto t = engine.assets().Load<TemplateAsset>("Prefab/Panel");
        ASSERT_TRUE(t);
        root = t->Instantiate();
        ASSERT_TRUE(root);
        anim = root->GetComponent<Animator>();
        ASSERT_TRUE(anim && anim->controller());
        panel = root->child(0);
        badge = root->child(1);
        fade = panel->child(0)->AddComponent<test::FadeProbe>();
    }
    float x() const { return root->transform().localPosition().x; }

    Engine engine;
    GameObject* root = nullptr;
    GameObject* panel = nullptr;
    GameObject* badge = nullptr;
    Animator* anim = nullptr;
    test::FadeProbe* fade = nullptr;
};

}  // namespace

// The expected heights lie on one line, y = -100 + 200 * t: 0 at 0.5 and 50 at 0.75.
TEST_F(AnimatorTest, PoseReachesEveryAnimatedProperty) {
    // No AnimationSystem installed: the pose is applied at once.
    anim->Play("Panel", 0, 0.5f);
    ASSERT_TRUE(panel->rectTransform());
    EXPECT_EQ(panel->rectTransform()->anchoredPosition(), (Vec2{10, 0}));  // y animated, x kept
    EXPECT_FLOAT_EQ(panel->transform().localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(panel->transform().localScale().y, 1.0f);
    EXPECT_FLOAT_EQ(panel->transform().localRotation(), 45);
    EXPECT_FLOAT_EQ(fade->alpha, 1);
    EXPECT_FALSE(badge->activeSelf());

    anim->Play("Panel", 0, 0.75f);
    EXPECT_TRUE(badge->activeSelf());
    EXPECT_FLOAT_EQ(panel->rectTransform()->anchoredPosition().y, 50);
    anim->Play("Panel", 0, 0.1f);
    EXPECT_FALSE(badge->activeSelf());
    EXPECT_FLOAT_EQ(fade->alpha, 0.2f);
    EXPECT_EQ(anim->shownState(), "Panel");
    EXPECT_FLOAT_EQ(anim->shownTime(), 0.1f);
}

TEST_F(AnimatorTest, WithTheSystemTheLastRequestOfAFrameIsAppliedInItsLateStage) {
    InstallAnimation(engine);
    std::vector<std::string> fired;
    // The handler copies e because the loop variable is gone by the time an event fires; fired is
    // captured by reference and outlives the frames below.
    for (const char* e : {"Begin", "Half", "HalfAgain", "End"})
        anim->SetEventHandler(e, [&fired, e] { fired.push_back(e); });

    anim->Play("Move", 0, 0.25f);
    anim->Play("Panel", 0, 0.2f);
    // 20 is still the height from the template, as Play has only stored its request.
    EXPECT_FLOAT_EQ(panel->rectTransform()->anchoredPosition().y, 20);  // not yet
    EXPECT_TRUE(anim->HasPendingPose());
    engine.Frame(1 / 60.f);
    // At 0.2 the line gives -100 + 200 * 0.2 = -60.
    EXPECT_FLOAT_EQ(panel->rectTransform()->anchoredPosition().y, -60);
    EXPECT_FLOAT_EQ(x(), 0);  // the Move request was replaced before it showed
    EXPECT_EQ(fired, (std::vector<std::string>{"Begin"}));
    EXPECT_FALSE(anim->HasPendingPose());

    // A request while inactive waits for the animator to come back.
    root->SetActive(false);
    anim->Play("Move", 0, 0.5f);
    engine.Frame(1 / 60.f);
    EXPECT_FLOAT_EQ(x(), 0);
    root->SetActive(true);
    engine.Frame(1 / 60.f);
    EXPECT_FLOAT_EQ(x(), 0.5f);
}

TEST_F(AnimatorTest, EventsFireOnceInOrderAndRearmWhenTimeGoesBack) {
    std::vector<std::string> fired;
    anim->SetEventHandler("Begin", [&] { fired.push_back("Begin"); });
    anim->SetEventHandler("Half", [&] { fired.push_back("Half"); });
    anim->SetEventHandler("End", [&] { fired.push_back("End"); });
    // HalfAgain gets no handler above, so it goes to the receiver; the prefix in the log shows
    // which way an event went.
    auto* receiver = root->AddComponent<test::EventProbe>();
    receiver->accepts = "HalfAgain";
    receiver->log = &fired;

    struct Step {
        const char* state;
        float time;
        std::vector<std::string> expected;
    };
    // The steps build on each other, because what fires depends on the state and time left by the
    // step before. Going from 0.25 to 1.0 passes Half, HalfAgain and End but not Begin, which has
    // already fired in this pass. Reordering or removing a row changes what later rows should
    // expect.
    const Step steps[] = {
        {"Panel", 0.0f, {"Begin"}},
        {"Panel", 0.25f, {}},
        {"Panel", 0.25f, {}},
        {"Panel", 1.0f, {"Half", "receiver:HalfAgain", "End"}},  // one jump past three
        {"Panel", 1.0f, {}},
        {"Panel", 0.1f, {"Begin"}},  // back to the start: armed again
        {"Panel", 0.6f, {"Half", "receiver:HalfAgain"}},
        {"Move", 0.5f, {}},
        {"Panel", 0.4f, {"Begin"}},  // a state switch starts a fresh pass
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.state) + " " + std::to_string(s.time));
        fired.clear();
        anim->Play(s.state, 0, s.time);
        EXPECT_EQ(fired, s.expected);
    }
}

TEST_F(AnimatorTest, MistakesAreLoggedOnceAndChangeNothing) {
    test::LogLines log;
    for (int i = 0; i < 3; ++i) anim->Play("Nope", 0, 0.5f);
    anim->Play("Panel", 0, 0.5f);  // "Half" and "HalfAgain" have no taker; "Begin" neither
    anim->Play("Panel", 0, 0.1f);
    anim->Play("Panel", 0, 0.6f);
    const auto errors = log.Errors();
    // One error each for Nope, Begin, Half and HalfAgain. Nope is asked for three times, and
    // stepping back to 0.1 and on to 0.6 passes the other three again, yet nothing is logged
    // twice. End is never reached, so it adds no error.
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_NE(errors[0].find("no state \"Nope\""), std::string::npos);
    EXPECT_NE(errors[1].find("\"Begin\""), std::string::npos);
    EXPECT_EQ(anim->HasState("Nope"), false);
    EXPECT_EQ(anim->HasState("Lost"), true);
}

TEST_F(AnimatorTest, AnEventMayDestroyTheAnimatedObject) {
    // The jump to 1.0 passes Begin and Half in a single Play, so the destruction happens while
    // events are still due, and the rest must be dropped.
    anim->SetEventHandler("Begin", [&] { engine.Destroy(root); });
    anim->SetEventHandler("Half", [] { ADD_FAILURE() << "fired after its object was destroyed"; });
    anim->Play("Panel", 0, 1.0f);
    // root is read after Destroy and before the next frame, so the object's memory has to last at
    // least that long.
    EXPECT_FALSE(root->Alive());
    engine.Frame(1 / 60.f);
}
