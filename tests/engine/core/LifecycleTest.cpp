/*
 * Checks the order in which the engine calls the hooks of behaviours and systems, from
 * AddComponent through whole frames to Destroy. Recorder and Late write each call into one shared
 * log, and the tests compare the log as a whole, so an extra or misplaced call fails as surely as
 * a lacking one. Further tests cover the limit on frame time, pause and resume events, and trace
 * output with broken text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/InputEvent.h"
#include "engine/host/CommandLine.h"

using namespace mirabelto;

namespace {
// Shared by all tests in this file, so a test that compares it clears it first. Entries left by an
// earlier test would otherwise come first.
std::vector<std::string> g_calls;

struct Recorder : Behaviour {
    MIRABELTO_COMPONENT(Recorder)
    std::string tag = "r";
    void Awake() override { g_calls.push_back(tag + ".Awake"); }
    void OnEnable() override { g_calls.push_back(tag + ".OnEnable"); }
    void Start() override { g_calls.push_back(tag + ".Start"); }
    void FixedUpdate() override { g_calls.push_back(tag + ".FixedUpdate"); }
    void Update() override {
        g_calls.push_back(tag + ".Update");
        if (startRoutineInUpdate) {
            // Reset before the start, so the routine is started by one Update only and not again
            // in each later frame.
            startRoutineInUpdate = false;
            StartRoutine(routine());
        }
    }
    void LateUpdate() override { g_calls.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(tag + ".OnDestroy"); }
    // Split by one wait, so the log shows both where the first part runs and at which point of the
    // next frame it resumes.
    Routine routine() {
        g_calls.push_back(tag + ".routine.first");
        co_await NextFrame();
        g_calls.push_back(tag + ".routine.resumed");
    }
    bool startRoutineInUpdate = false;
};

// Hooks a system gets after the behaviours' LateUpdate, in the order late, render, end of frame.
struct Late : EngineSystem {
    void OnLateFrame() override { g_calls.push_back("system.late"); }
    void OnRender() override { g_calls.push_back("system.render"); }
    void OnEndOfFrame() override { g_calls.push_back("system.end"); }
};
}  // namespace

TEST(Lifecycle, AwakeRunsInsideAddComponentAndStartBeforeTheFirstUpdate) {
    g_calls.clear();
    Engine engine;
    GameObject* obj = engine.CreateObject("Obj");
    obj->AddComponent<Recorder>();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    g_calls.clear();
    // 0.02 s is one full fixed step, so FixedUpdate runs once here. Start has waited for this
    // frame, while Awake and OnEnable came with AddComponent and are not repeated.
    engine.Frame(0.02f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

TEST(Lifecycle, FrameOrderRunsRoutinesBetweenUpdateAndLateUpdateThenSystems) {
    g_calls.clear();
    Engine engine;
    engine.AddSystem(std::make_unique<Late>());
    Recorder* r = engine.CreateObject("Obj")->AddComponent<Recorder>();
    // Set after Awake and OnEnable have run but before the first frame, so the first Update sees
    // it.
    r->startRoutineInUpdate = true;
    engine.Frame(0.01f);  // below one fixed step: no FixedUpdate this frame
    engine.Frame(0.01f);
    const std::vector<std::string> expected = {
        "r.Awake", "r.OnEnable",
        // frame 1: the routine runs to its first wait inside Update
        "r.Start", "r.Update", "r.routine.first", "r.LateUpdate", "system.late", "system.render",
        "system.end",
        // frame 2: the accumulated 0.02 s make one fixed step; the routine resumes after Update
        "r.FixedUpdate", "r.Update", "r.routine.resumed", "r.LateUpdate", "system.late", "system.render",
        "system.end"};
    EXPECT_EQ(g_calls, expected);
}

TEST(Lifecycle, InactiveObjectsWakeOnFirstActivationAndDisableOnDeactivation) {
    g_calls.clear();
    Engine engine;
    GameObject* parent = engine.CreateObject("Parent");
    GameObject* child = engine.CreateObject("Child");
    child->SetParent(parent);
    // An inactive parent makes the child inactive too, so the component added next gets no call at
    // all, not even Awake.
    parent->SetActive(false);
    child->AddComponent<Recorder>();
    EXPECT_TRUE(g_calls.empty());
    parent->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    g_calls.clear();
    parent->SetActive(false);
    // The object is already disabled, so destroying it adds OnDestroy without a second OnDisable,
    // and does so at once, with no frame in between.
    engine.Destroy(parent);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnDisable", "r.OnDestroy"}));
}

TEST(Lifecycle, FrameTimeIsClampedToTheLongestStepTheCommandLineAllows) {
    Engine engine;
    engine.Frame(5.0f);
    EXPECT_FLOAT_EQ(engine.DeltaTime(), Engine::MAX_FRAME_TIME);
    // The two limits must change together. If the engine's were the lower, a step the command line
    // accepts would be cut short without notice.
    EXPECT_FLOAT_EQ(Engine::MAX_FRAME_TIME, CommandLine::MAX_DT);  // --dt 1 steps whole seconds
    engine.Frame(0.75f);
    EXPECT_FLOAT_EQ(engine.DeltaTime(), 0.75f);
    // The clock adds the clamped step, not the one asked for: 1 s for the first frame plus 0.75 s.
    EXPECT_NEAR(engine.Time(), 1.75, 1e-6);
}

#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"

// The bytes 0xff and 0xfe occur nowhere in valid UTF-8, and nlohmann::json by default throws when
// it has to write such text.
TEST(Trace, InvalidUtf8TextIsReplacedRatherThanStoppingTheTrace) {
    std::ostringstream out;
    Trace::OpenStream(&out);
    Trace::Emit("text", {{"text", std::string("ok\xff\xfe")}});
    // Trace was handed a pointer to the local stream, so it is closed before the stream goes out
    // of scope.
    Trace::Close();
    EXPECT_NE(out.str().find("\"ev\":\"text\""), std::string::npos);
    EXPECT_NE(out.str().find("ok"), std::string::npos);
}

namespace {
// Keeps every value it is given, so a repeated event or a wrong order shows up too.
struct PauseProbe : Behaviour {
    MIRABELTO_COMPONENT(PauseProbe)
    std::vector<bool> pauses;
    void OnApplicationPause(bool paused_) override { pauses.push_back(paused_); }
};
}  // namespace

TEST(Lifecycle, PauseAndResumeEventsReachEveryActiveBehaviour) {
    Engine engine;
    PauseProbe* awake = engine.CreateObject("A")->AddComponent<PauseProbe>();
    PauseProbe* hidden = engine.CreateObject("B")->AddComponent<PauseProbe>();
    // Deactivated before the first event, so this one must hear neither the pause nor the resume.
    hidden->gameObject().SetActive(false);
    InputEvent pause, resume;
    pause.kind = InputEvent::Kind::Pause;
    resume.kind = InputEvent::Kind::Resume;
    engine.PushInput(pause);
    engine.Frame(1 / 60.f);
    engine.PushInput(resume);
    engine.Frame(1 / 60.f);
    // True stands for the pause and false for the resume, each delivered once.
    EXPECT_EQ(awake->pauses, (std::vector<bool>{true, false}));
    EXPECT_TRUE(hidden->pauses.empty());
}
