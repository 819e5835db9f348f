/*
 * Checks when a coroutine started on a behaviour runs and what ends it. StartRoutine runs it up to
 * its first unmet wait, and after that the engine's frames take it further, one wait at a time.
 * The fixture supplies the engine, an owner and a log; each test writes its routines as local
 * lambdas and steps time with frames(). The later tests cover the ways a routine ends early: an
 * exception, or an owner that is deactivated or destroyed.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

using namespace mirabelto;

namespace {
struct Owner : Behaviour {
    MIRABELTO_COMPONENT(Owner)
};

struct RoutineTest : ::testing::Test {
    Engine engine;
    // Members are initialised in the order they are declared, so `engine` has to stand above this
    // one.
    Owner* owner = engine.CreateObject("Owner")->AddComponent<Owner>();
    std::vector<std::string> log;
    void frames(int n_, float dt_ = 1 / 60.f) {
        for (int i = 0; i < n_; ++i) engine.Frame(dt_);
    }
};
}  // namespace

TEST_F(RoutineTest, RunsToTheFirstWaitAtOnceThenOncePerFrame) {
    // The lambda is kept in a named variable because a coroutine reaches its captures through the
    // lambda object. Called on a temporary, it would resume with captures that are gone.
    auto r = [&]() -> Routine {
        log.push_back("a");
        co_await NextFrame();
        log.push_back("b");
        co_await NextFrame();
        log.push_back("c");
    };
    RoutineHandle h = owner->StartRoutine(r());
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(h.Done());
    frames(1);
    EXPECT_EQ(log.back(), "c");
    // Done turns true in the frame that runs the last statement, with no further frame needed.
    EXPECT_TRUE(h.Done());
}

TEST_F(RoutineTest, SecondsCountFrameTime) {
    bool done = false;
    auto r = [&]() -> Routine {
        co_await Seconds(0.5f);
        done = true;
    };
    owner->StartRoutine(r());
    // 29 frames are about 0.483 s, just short of the wait.
    frames(29);
    EXPECT_FALSE(done);
    frames(1);  // 30 frames of 1/60 s are exactly half a second
    EXPECT_TRUE(done);
}

TEST_F(RoutineTest, UntilIsCheckedAtOnceAndThenEachFrame) {
    bool flag = true;
    int passes = 0;
    auto r = [&]() -> Routine {
        co_await Until([&] { return flag; });
        ++passes;
        // Cleared by the routine itself, so the second wait finds its condition false and really
        // has to wait.
        flag = false;
        co_await Until([&] { return flag; });
        ++passes;
    };
    owner->StartRoutine(r());
    EXPECT_EQ(passes, 1);  // already true: no frame waited
    frames(3);
    EXPECT_EQ(passes, 1);
    flag = true;
    frames(1);
    EXPECT_EQ(passes, 2);
}

TEST_F(RoutineTest, AwaitedRoutineRunsInPlaceAndTheParentGoesOnInTheSameFrame) {
    auto child = [&]() -> Routine {
        log.push_back("child.start");
        co_await NextFrame();
        log.push_back("child.end");
    };
    auto parent = [&]() -> Routine {
        log.push_back("parent.start");
        // The child gets no StartRoutine of its own: awaiting it runs it as part of the parent, up
        // to the child's first wait.
        co_await child();
        log.push_back("parent.after");
    };
    owner->StartRoutine(parent());
    EXPECT_EQ(log, (std::vector<std::string>{"parent.start", "child.start"}));
    // One frame finishes the child and carries the parent on. If handing back cost a frame, each
    // level of nesting would delay the parent further.
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"parent.start", "child.start", "child.end", "parent.after"}));
}

// Out of memory inside a routine (the only exception the game meets) ends that routine and its
// parents and comes out of the frame, or out of StartRoutine before the first wait, for the frame
// loop to end the run with its one line; it used to abort. Other routines are untouched.
TEST_F(RoutineTest, AnExceptionEndsTheRoutineAndItsParentsAndComesOutOfTheFrame) {
    // `atOnce_` picks the way out: true throws before any wait, so through StartRoutine, and false
    // throws after one, so through Frame.
    auto child = [&](bool atOnce_) -> Routine {
        if (!atOnce_) co_await NextFrame();
        log.push_back("child.throws");
        throw std::bad_alloc();
    };
    auto parent = [&](bool atOnce_) -> Routine {
        co_await child(atOnce_);
        log.push_back("parent.after");
    };
    auto bystander = [&]() -> Routine {
        for (;;) {
            co_await NextFrame();
            log.push_back("bystander");
        }
    };
    EXPECT_THROW(owner->StartRoutine(parent(true)), std::bad_alloc);
    EXPECT_EQ(log, (std::vector<std::string>{"child.throws"}));

    log.clear();
    RoutineHandle failing = owner->StartRoutine(parent(false));
    RoutineHandle other = owner->StartRoutine(bystander());
    EXPECT_THROW(frames(1), std::bad_alloc);
    // The exception cut the frame short: the bystander, started second, has not had its turn yet
    // and is still waiting.
    EXPECT_EQ(log, (std::vector<std::string>{"child.throws"}));
    // A routine that ended by an exception counts as done, so code polling the handle does not
    // wait for ever.
    EXPECT_TRUE(failing.Done());
    EXPECT_FALSE(other.Done());
    // The engine goes on (a test's, here): the ended routine is gone, the other one runs.
    frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"child.throws", "bystander", "bystander"}));
}

TEST_F(RoutineTest, EndsWithoutRunningTheRestWhenTheOwnerIsDeactivatedOrDestroyed) {
    for (bool destroy : {false, true}) {
        log.clear();
        // A fresh owner for each pass, since the pass before has deactivated or destroyed its own.
        Owner* o = engine.CreateObject("O")->AddComponent<Owner>();
        auto child = [&]() -> Routine {
            co_await NextFrame();
            log.push_back("child.rest");
        };
        auto r = [&]() -> Routine {
            co_await child();
            log.push_back("rest");
        };
        RoutineHandle h = o->StartRoutine(r());
        if (destroy)
            engine.Destroy(&o->gameObject());
        else
            o->gameObject().SetActive(false);
        // The handle reads done at once, before any frame has run, although the routine was
        // stopped inside a nested child.
        EXPECT_TRUE(h.Done());
        frames(3);
        // Activating the object again must not revive the routine. The destroyed object is left
        // out because its memory went with the frames above.
        if (!destroy) o->gameObject().SetActive(true);
        frames(2);
        EXPECT_TRUE(log.empty()) << (destroy ? "destroyed" : "deactivated");
    }
}

TEST_F(RoutineTest, ARoutineThatDeactivatesItsOwnObjectStopsAtItsNextWait) {
    auto r = [&]() -> Routine {
        co_await NextFrame();
        // Deactivating cannot break into a step that is already running: the code goes on to the
        // next co_await, and what follows that is dropped.
        owner->gameObject().SetActive(false);
        log.push_back("same step goes on");
        co_await NextFrame();
        log.push_back("never");
    };
    owner->StartRoutine(r());
    // The first frame resumes the routine, and the other two give the dropped part a chance to
    // show up wrongly.
    frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"same step goes on"}));
}

TEST_F(RoutineTest, AsyncOperationIsCheckedAtOnceAndEachFrame) {
    AsyncOperation done = AsyncOperation::Completed();
    AsyncOperation later;
    int stage = 0;
    auto r = [&]() -> Routine {
        // Already complete, so the routine passes this wait inside StartRoutine and stage is 1
        // before any frame.
        co_await done;
        stage = 1;
        co_await later;
        stage = 2;
    };
    owner->StartRoutine(r());
    EXPECT_EQ(stage, 1);
    frames(2);
    EXPECT_EQ(stage, 1);
    // Completed between frames. The routine picks it up in the next one.
    later.Complete();
    frames(1);
    EXPECT_EQ(stage, 2);
}

TEST_F(RoutineTest, RoutinesStartedByRoutinesWaitForTheNextFrame) {
    auto inner = [&]() -> Routine {
        log.push_back("inner.first");
        co_await NextFrame();
        log.push_back("inner.second");
    };
    auto outer = [&]() -> Routine {
        co_await NextFrame();
        // Runs the inner routine up to its wait before the outer one goes on, hence the order in
        // the log.
        owner->StartRoutine(inner());
        log.push_back("outer.after-start");
    };
    owner->StartRoutine(outer());
    frames(1);
    // The inner routine was started in the middle of this frame and must not be resumed in it as
    // well, or its wait for the next frame would last no time at all.
    EXPECT_EQ(log, (std::vector<std::string>{"inner.first", "outer.after-start"}));
    frames(1);
    EXPECT_EQ(log.back(), "inner.second");
}
