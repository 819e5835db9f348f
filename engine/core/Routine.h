// Step-wise routines as C++20 coroutines. A Routine is owned by a Behaviour through
// Behaviour::StartRoutine, which runs it synchronously up to its first wait; the engine then resumes
// it once per frame (at most once per frame, never in the frame it was started). Inside a routine:
//   co_await NextFrame();            one frame
//   co_await Seconds(0.5f);          frame time, read from the engine clock
//   co_await Until([&]{ return x; }) checked at once, then once per frame
//   co_await otherRoutine();         runs it as a child, in place; continues when it has ended
//   co_await operation;              an engine AsyncOperation (checked at once, then per frame)
// Deactivating or destroying the owner ends its routines without running the rest of them.
// An exception in a routine (running out of memory: the game's code throws nothing else) ends it
// and comes out of the co_await of its parent, and from the top-level routine out of the engine's
// frame (or out of StartRoutine, before the first wait), as from any other call.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"

namespace mirabelto {

class Behaviour;
struct RoutineTask;

class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h_) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;  // what ended it, kept for whoever awaits it
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    Routine(Routine&& other_) noexcept : m_handle(other_.m_handle) { other_.m_handle = {}; }
    Routine& operator=(Routine&& other_) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return bool(m_handle); }
    bool Done() const { return !m_handle || m_handle.done(); }

    // Awaiting a routine runs it as a child of the awaiting one.
    bool await_ready() const noexcept { return Done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent_) noexcept;
    void await_resume() const { rethrowIfFailed(); }

  private:
    friend struct RoutineTask;
    friend class RoutineScheduler;
    explicit Routine(Handle h_) : m_handle(h_) {}
    void rethrowIfFailed() const;
    Handle m_handle;
};

// What a suspended routine waits for; checked by the scheduler once per frame.
struct WaitCondition {
    std::function<bool()> ready;  // empty: ready at the next frame
};

// The running instance of a top-level routine. Owned by the scheduler.
struct RoutineTask {
    Ref<Behaviour> owner;
    Routine root;
    std::coroutine_handle<> leaf;  // the innermost suspended coroutine
    WaitCondition wait;
    long startFrame = 0;
    bool killed = false;
    bool running = false;

    // Runs the task until its next wait or its end. Returns false once it has ended.
    bool Resume();
    bool Finished() const { return root.Done(); }
};

// Suspends the current routine until `wait_` is ready. Used by the awaitables below.
void SuspendCurrentRoutine(std::coroutine_handle<> h_, WaitCondition wait_);

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h_) const { SuspendCurrentRoutine(h_, {}); }
    void await_resume() const noexcept {}
};

struct Seconds {
    explicit Seconds(float seconds_) : seconds(seconds_) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h_) const;
    void await_resume() const noexcept {}
};

struct Until {
    explicit Until(std::function<bool()> predicate_) : predicate(std::move(predicate_)) {}
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(std::coroutine_handle<> h_) const { SuspendCurrentRoutine(h_, {predicate}); }
    void await_resume() const noexcept {}
};

// Handle to a started routine: lets the starter see whether it has ended or stop it.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineTask> task_) : m_task(std::move(task_)) {}
    bool Done() const;
    void Stop();

  private:
    std::weak_ptr<RoutineTask> m_task;
};

// The engine's list of running routines, resumed in start order.
class RoutineScheduler {
  public:
    ~RoutineScheduler();
    RoutineHandle Start(Behaviour& owner_, Routine routine_, long frame_);
    // Resumes every task that was started before `frame_` and whose wait is over.
    void Step(long frame_);
    // Ends every routine of the owner at once; the rest of them never runs.
    void KillOwnedBy(const Behaviour* owner_);
    void KillAll();
    std::size_t Count() const;

  private:
    void sweep();
    std::vector<std::shared_ptr<RoutineTask>> m_tasks;
    bool m_stepping = false;
};

}  // namespace mirabelto
