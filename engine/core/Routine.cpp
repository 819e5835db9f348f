#include "engine/core/Routine.h"

#include <algorithm>
#include <exception>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"

namespace mirabelto {
namespace {
// The task whose coroutines are executing right now (routines only run on the main thread).
RoutineTask* g_current = nullptr;

struct CurrentTaskScope {
    RoutineTask* previous;
    explicit CurrentTaskScope(RoutineTask* task_) : previous(g_current) { g_current = task_; }
    ~CurrentTaskScope() { g_current = previous; }
};

// Set while a task runs or the scheduler steps; cleared however that ends, an exception included.
struct FlagScope {
    bool& flag;
    explicit FlagScope(bool& flag_) : flag(flag_) { flag = true; }
    ~FlagScope() { flag = false; }
};
}  // namespace

void Routine::promise_type::unhandled_exception() {
    // Kept, not thrown on from here: the coroutine then ends at its final suspend as it would
    // returning, so its parent resumes and rethrows it (await_resume), and so on up to the task.
    exception = std::current_exception();
}

void Routine::rethrowIfFailed() const {
    if (m_handle && m_handle.promise().exception) std::rethrow_exception(m_handle.promise().exception);
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h_) noexcept {
    auto next = h_.promise().continuation;
    return next ? next : std::noop_coroutine();
}

Routine& Routine::operator=(Routine&& other_) noexcept {
    if (this != &other_) {
        if (m_handle) m_handle.destroy();
        m_handle = other_.m_handle;
        other_.m_handle = {};
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<> parent_) noexcept {
    m_handle.promise().continuation = parent_;
    return m_handle;
}

void SuspendCurrentRoutine(std::coroutine_handle<> h_, WaitCondition wait_) {
    assert(g_current && "a routine awaited outside of the scheduler");
    g_current->leaf = h_;
    g_current->wait = std::move(wait_);
}

void Seconds::await_suspend(std::coroutine_handle<> h_) const {
    const double target = Engine::Get().Time() + seconds;
    // A tiny tolerance so that 30 frames of 1/60 s make exactly half a second.
    SuspendCurrentRoutine(h_, {[target] { return Engine::Get().Time() + 1e-9 >= target; }});
}

bool RoutineTask::Resume() {
    if (killed || !leaf || root.Done()) return false;
    CurrentTaskScope scope(this);
    FlagScope runningScope(running);
    auto h = leaf;
    leaf = {};
    wait = {};
    h.resume();
    // Ended by an exception: it goes on to whoever resumed the task (the frame, or the start).
    root.rethrowIfFailed();
    return !killed && !root.Done();
}

bool RoutineHandle::Done() const {
    auto task = m_task.lock();
    return !task || task->killed || task->Finished();
}

void RoutineHandle::Stop() {
    if (auto task = m_task.lock()) task->killed = true;
}

RoutineScheduler::~RoutineScheduler() {
    KillAll();
}

RoutineHandle RoutineScheduler::Start(Behaviour& owner_, Routine routine_, long frame_) {
    if (!routine_.Valid()) return {};
    auto task = std::make_shared<RoutineTask>();
    task->owner = &owner_;
    task->root = std::move(routine_);
    task->leaf = task->root.m_handle;
    task->startFrame = frame_;
    m_tasks.push_back(task);
    task->Resume();  // synchronously up to the first wait
    if (!m_stepping) sweep();
    return RoutineHandle(task);
}

void RoutineScheduler::Step(long frame_) {
    {
        FlagScope stepping(m_stepping);
        // Index loop: routines may start new routines while we walk the list.
        for (std::size_t i = 0; i < m_tasks.size(); ++i) {
            auto task = m_tasks[i];
            if (task->killed || task->Finished()) continue;
            if (task->startFrame >= frame_) continue;
            if (!task->owner) {
                task->killed = true;
                continue;
            }
            if (task->wait.ready && !task->wait.ready()) continue;
            task->Resume();
        }
    }
    sweep();
}

void RoutineScheduler::KillOwnedBy(const Behaviour* owner_) {
    for (auto& task : m_tasks)
        if (task->owner.Get() == owner_ || !task->owner) task->killed = true;
    if (!m_stepping) sweep();
}

void RoutineScheduler::KillAll() {
    for (auto& task : m_tasks) task->killed = true;
    sweep();
}

std::size_t RoutineScheduler::Count() const {
    std::size_t n = 0;
    for (auto& task : m_tasks)
        if (!task->killed && !task->Finished()) ++n;
    return n;
}

void RoutineScheduler::sweep() {
    // A task that is executing right now (it ended its own owner) is freed once it has suspended.
    std::erase_if(m_tasks, [](const std::shared_ptr<RoutineTask>& task_) {
        return !task_->running && (task_->killed || task_->Finished());
    });
}

}  // namespace mirabelto
