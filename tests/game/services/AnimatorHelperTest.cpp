/*
 * Checks a helper that moves an Animator state forward itself, a step per frame: single plays,
 * loops, back-and-forth loops and single poses, and how one replaces another. A rig holds an
 * engine, an animated object and a hook that issues calls from inside a frame's Update. Each frame
 * first wipes the object's x, so the recorded values show both which pose appeared and whether one
 * appeared at all. Callbacks store the engine's frame number, so their timing can be compared with
 * the poses.
 */
#include <algorithm>
#include <functional>
#include <memory>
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
#include "game/services/AnimatorHelper.h"
#include "support/LogLines.h"

using namespace mirabelto;
using mirabelto::game::AnimatorHelper;

namespace {

// Runs a call inside the next frame's Update, as game code would, before routines resume.
class FrameHook final : public Behaviour {
    MIRABELTO_COMPONENT(FrameHook)
  public:
    std::function<void()> next;

  protected:
    void Update() override {
        // Emptied before the call runs, so each call happens once and may queue the next one for a
        // later frame.
        auto call = std::move(next);
        next = {};
        if (call) call();
    }
};

// Outside the 0 to 1 range of the clips, so it marks a frame in which the helper showed nothing.
constexpr float NoPose = -1;

// An object whose Animator uses Test/Test; its "Move" and "Blink" clips set x to the normalized time.
// A fresh engine per rig.
struct Rig {
    // The asset roots must be set before the controller is loaded from them, and the Animator must
    // exist before a helper is asked for it.
    Rig() {
        engine.assets().SetRoots({MIRABELTO_TEST_FIXTURES "/assets"});
        RegisterEngineComponents(engine.registry());
        InstallAnimation(engine);
        obj = engine.CreateObject("Anim");
        anim = obj->AddComponent<Animator>();
        anim->SetController(engine.assets().Load<AnimatorController>("Animator/Test/Test"));
        hook = engine.CreateObject("Hook")->AddComponent<FrameHook>();
        helper = AnimatorHelper::Get(anim);
    }
    // One frame; the pose it showed, or NoPose.
    float frame(float dt_) {
        obj->transform().SetLocalPosition({NoPose, 0, 0});
        engine.Frame(dt_);
        return obj->transform().localPosition().x;
    }
    std::vector<float> frames(int n_, float dt_) {
        std::vector<float> poses;
        for (int i = 0; i < n_; ++i) poses.push_back(frame(dt_));
        return poses;
    }
    // The returned call keeps a pointer to this rig, so the rig must stay where it is until the
    // call has run.
    std::function<void()> recordCall() {
        return [this] { callbackFrames.push_back(engine.FrameCount()); };
    }

    Engine engine;
    GameObject* obj = nullptr;
    Animator* anim = nullptr;
    FrameHook* hook = nullptr;
    AnimatorHelper* helper = nullptr;
    std::vector<long> callbackFrames;
};

// A Rig with short names for its parts. The rig member has to stay first: the members below it are
// initialized from it, in order of declaration.
class AnimatorHelperTest : public ::testing::Test {
  protected:
    // Checked here because ASSERT returns from the function it is in, which a constructor such as
    // Rig's does not allow.
    void SetUp() override { ASSERT_TRUE(rig->anim->controller()); }
    std::unique_ptr<Rig> rig = std::make_unique<Rig>();
    Engine& engine = rig->engine;
    GameObject* obj = rig->obj;
    Animator* anim = rig->anim;
    FrameHook* hook = rig->hook;
    AnimatorHelper* helper = rig->helper;
    std::vector<long>& callbackFrames = rig->callbackFrames;
    float frame(float dt_) { return rig->frame(dt_); }
    std::vector<float> frames(int n_, float dt_) { return rig->frames(n_, dt_); }
    std::function<void()> recordCall() { return rig->recordCall(); }
};

}  // namespace

TEST(AnimatorHelper, PoseSequences) {
    struct Case {
        const char* name;
        float dt;
        // Run from the hook's Update in frame 1, so the first expected pose belongs to the same
        // frame as the call.
        std::function<void(Rig&)> start;  // runs in frame 1
        // One pose per frame; the length of the list also sets how many frames are run.
        std::vector<float> poses;
        std::vector<long> callbacks;
    };
    // Move lasts 0.5 s, so 0.125 s is a quarter of it; these steps are exact in binary, so the
    // floats can be compared with ==. A play shows 1 in frame 4 and calls back in frame 5, when no
    // pose is shown any more. A step past the end stops at 1. The plain loop shows 1 and goes on
    // at 0.25, the continuing one goes from 0.75 straight to 0.25, and back and forth turns round
    // on 1 and 0, showing each once.
    const Case cases[] = {
        {"play",
         0.125f,
         [](Rig& r_) { r_.helper->Play("Move", r_.recordCall()); },
         {0.25f, 0.5f, 0.75f, 1, NoPose, NoPose},
         {5}},
        {"play, frame longer than the clip",
         0.25f,
         [](Rig& r_) { r_.helper->Play("Blink", r_.recordCall()); },
         {1, NoPose, NoPose},
         {2}},
        {"forward loop",
         0.125f,
         [](Rig& r_) { r_.helper->PlayLoop("Move"); },
         {0.25f, 0.5f, 0.75f, 1, 0.25f, 0.5f, 0.75f, 1, 0.25f},
         {}},
        {"forward loop, continuing",
         0.125f,
         [](Rig& r_) { r_.helper->PlayLoop("Move", false, true); },
         {0.25f, 0.5f, 0.75f, 0.25f, 0.5f, 0.75f, 0.25f},
         {}},
        {"back and forth",
         0.125f,
         [](Rig& r_) { r_.helper->PlayLoop("Move", true); },
         {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0.25f, 0.5f, 0.75f, 1, 0.75f},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, so frame numbers start over and no earlier routine is left
        // running.
        Rig rig;
        rig.hook->next = [&rig, &c] { c.start(rig); };
        EXPECT_EQ(rig.frames(int(c.poses.size()), c.dt), c.poses);
        EXPECT_EQ(rig.callbackFrames, c.callbacks);
    }
}

TEST_F(AnimatorHelperTest, PlayAtSixtyFramesASecondEndsOnExactlyOne) {
    hook->next = [this] { helper->Play("Move", recordCall()); };  // 0.5 s
    std::vector<float> poses;
    // 40 frames are about 0.67 s, enough for the 0.5 s clip and some empty frames after it.
    for (int i = 0; i < 40; ++i) poses.push_back(frame(1 / 60.f));
    const auto last = std::find(poses.begin(), poses.end(), 1.0f);
    ASSERT_NE(last, poses.end());
    // Turns the index into a frame number: index 29 is frame 30. With steps of (1/60) / 0.5 =
    // 1/30, that is where 1 is due.
    const long lastFrame = long(last - poses.begin()) + 1;
    EXPECT_GE(lastFrame, 30);
    EXPECT_LE(lastFrame, 31);  // float steps may leave one hair below 1 after 30
    EXPECT_NEAR(poses[0], 1 / 30.f, 1e-6f);
    for (long i = 1; i < lastFrame; ++i) EXPECT_GT(poses[std::size_t(i)], poses[std::size_t(i - 1)]);
    // lastFrame used as an index is already the frame after the last pose, the one in which the
    // callback comes.
    for (std::size_t i = std::size_t(lastFrame); i < poses.size(); ++i) EXPECT_EQ(poses[i], NoPose);
    EXPECT_EQ(callbackFrames, (std::vector<long>{lastFrame + 1}));
}

TEST_F(AnimatorHelperTest, StopEndsAPlayAtItsNextStepWithItsCallback) {
    hook->next = [this] { helper->Play("Move", recordCall()); };
    EXPECT_EQ(frames(2, 0.125f), (std::vector<float>{0.25f, 0.5f}));
    // Called between two frames: nothing happens yet, and the callback waits for the routine's
    // next step in frame 3.
    helper->Stop();
    EXPECT_TRUE(callbackFrames.empty());
    EXPECT_EQ(frames(2, 0.125f), (std::vector<float>{NoPose, NoPose}));
    EXPECT_EQ(callbackFrames, (std::vector<long>{3}));

    // A loop takes no callback, so the end of its poses is the only sign that it has stopped.
    hook->next = [this] { helper->PlayLoop("Move", true); };
    EXPECT_EQ(frames(2, 0.125f), (std::vector<float>{0.25f, 0.5f}));
    helper->Stop();
    EXPECT_EQ(frames(3, 0.125f), (std::vector<float>{NoPose, NoPose, NoPose}));
}

TEST_F(AnimatorHelperTest, WithoutAControllerPlayCallsBackBeforeReturning) {
    bool called = false;
    anim->SetController(nullptr);
    helper->Play("Move", [&] { called = true; });
    EXPECT_TRUE(called);

    called = false;
    // An object without an Animator still gets a helper; its Play has nothing to wait for and
    // calls back on the spot.
    AnimatorHelper* bare = AnimatorHelper::Get(engine.CreateObject("NoAnimator"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->animator(), nullptr);
    bare->Play("Move", [&] { called = true; });
    EXPECT_TRUE(called);
    helper->Play("Move");  // no callback given: nothing to call, nothing breaks
}

TEST_F(AnimatorHelperTest, GetKeepsOneHelperPerObject) {
    EXPECT_EQ(helper->animator(), anim);
    EXPECT_EQ(AnimatorHelper::Get(obj), helper);
    EXPECT_EQ(AnimatorHelper::Get(anim), helper);
    // The cast gives the null a pointer type, as Get is used with both objects and animators.
    EXPECT_EQ(AnimatorHelper::Get(static_cast<Animator*>(nullptr)), nullptr);
    std::vector<AnimatorHelper*> all;
    obj->GetComponentsInChildren(all);
    EXPECT_EQ(all.size(), 1u);
}

TEST_F(AnimatorHelperTest, AfterABackAndForthLoopAPlayWaitsOneFrame) {
    hook->next = [this] { helper->PlayLoop("Move", true); };
    EXPECT_EQ(frames(2, 0.125f), (std::vector<float>{0.25f, 0.5f}));
    hook->next = [this] { helper->Play("Move", recordCall()); };
    // Frame 3: the loop sees the stop and ends, the play waits; it starts from 0 in frame 4.
    EXPECT_EQ(frames(6, 0.125f), (std::vector<float>{NoPose, 0.25f, 0.5f, 0.75f, 1, NoPose}));
    // The play started in frame 4 and reached 1 in frame 7, so its callback comes in frame 8, one
    // later than without the wait.
    EXPECT_EQ(callbackFrames, (std::vector<long>{8}));
}

TEST_F(AnimatorHelperTest, PlayInitShowsOnePoseAndEndsTheRunningLoop) {
    test::LogLines log;
    hook->next = [this] { helper->PlayLoop("Move"); };
    EXPECT_EQ(frames(2, 0.125f), (std::vector<float>{0.25f, 0.5f}));
    hook->next = [this] { helper->PlayInit("Move", 0.1f); };
    // The pose is set for one frame only. NoPose after it shows that neither the old loop nor a
    // new routine carries on.
    EXPECT_EQ(frames(3, 0.125f), (std::vector<float>{0.1f, NoPose, NoPose}));
    if (!build::DebugLog) GTEST_SKIP() << "the diagnostic log is compiled out";
    const auto lines = log.All();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Play Move nt:0.1"), lines.end());
}

TEST_F(AnimatorHelperTest, AStateWithoutAClipCompletesAtOnceOrKeepsTheClipFoundBefore) {
    // Never a clip: one step is the whole play.
    hook->next = [this] { helper->Play("Lost", recordCall()); };
    frames(3, 0.125f);
    EXPECT_EQ(callbackFrames, (std::vector<long>{2}));
    EXPECT_EQ(helper->clipName(), "Lost");

    hook->next = [this] { helper->Play("Move"); };
    // Six frames let Move run to its end, so the loop below does not replace a running play and
    // only the remembered clip is left over.
    frames(6, 0.125f);
    // "Lost" matches no clip, so Move's length still sets the step: a quarter a frame.
    hook->next = [this] { helper->PlayLoop("Lost"); };
    frame(0.125f);
    // The helper's own time is read here, since a state without a clip sets no position to look
    // at.
    EXPECT_FLOAT_EQ(helper->normalizedTime(), 0.25f);
    frame(0.125f);
    EXPECT_FLOAT_EQ(helper->normalizedTime(), 0.5f);
}

TEST_F(AnimatorHelperTest, RoutinesEndWithTheirObjectAndPlayLoopActivatesIt) {
    hook->next = [this] { helper->Play("Move", recordCall()); };
    frames(2, 0.125f);
    // Deactivating the object ends the routine for good: activating it again neither resumes the
    // poses nor brings the callback.
    obj->SetActive(false);
    frames(5, 0.125f);
    obj->SetActive(true);
    EXPECT_EQ(frames(3, 0.125f), (std::vector<float>{NoPose, NoPose, NoPose}));
    EXPECT_TRUE(callbackFrames.empty());

    obj->SetActive(false);
    // The hook sits on another object, so its Update still runs while this one is inactive.
    // PlayLoop then switches the object on and shows a pose in that same frame.
    hook->next = [this] { helper->PlayLoop("Move"); };
    EXPECT_EQ(frames(2, 0.125f), (std::vector<float>{0.25f, 0.5f}));
    EXPECT_TRUE(obj->activeSelf());
}

TEST_F(AnimatorHelperTest, ANewRoutineEndsTheRunningOneSoTheyNeverStepTogether) {
    // A helper that never ran a back-and-forth loop: restarting a loop keeps its normal speed.
    hook->next = [this] { helper->PlayLoop("Move"); };
    frames(3, 0.125f);
    hook->next = [this] { helper->PlayLoop("Move"); };
    // The new loop starts from the beginning in the frame of the call. Two routines stepping
    // together would advance by more than a quarter a frame.
    EXPECT_EQ(frames(3, 0.125f), (std::vector<float>{0.25f, 0.5f, 0.75f}));

    // A Play replacing a running Play: the first one's callback runs at once, the second's at its end.
    std::vector<std::string> calls;
    hook->next = [&] { helper->Play("Move", [&] { calls.push_back("first"); }); };
    frames(2, 0.125f);
    hook->next = [&] { helper->Play("Move", [&] { calls.push_back("second"); }); };
    // This one frame both starts the second play and delivers the first one's callback, though the
    // first had only reached 0.5.
    frame(0.125f);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    // The second play reaches 1 three frames from here and calls back in the fourth; the fifth
    // shows that no call is repeated.
    frames(5, 0.125f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}
