// An engine operation that completes in a later frame (scene load and unload, asset release).
// Awaitable from a routine: checked at once, then once per frame.
#pragma once

#include <coroutine>
#include <functional>
#include <memory>

#include "engine/core/Routine.h"

namespace mirabelto {

struct AsyncOperationState {
    bool done = false;
    bool failed = false;
    std::function<void()> completed;  // runs once, when the operation completes
};

class AsyncOperation {
  public:
    AsyncOperation() : m_state(std::make_shared<AsyncOperationState>()) {}
    static AsyncOperation Completed() {
        AsyncOperation op;
        op.m_state->done = true;
        return op;
    }
    bool isDone() const { return m_state->done; }
    bool failed() const { return m_state->failed; }
    void Complete(bool failed_ = false) {
        if (m_state->done) return;
        m_state->done = true;
        m_state->failed = failed_;
        if (auto cb = std::move(m_state->completed)) cb();
    }
    void OnCompleted(std::function<void()> cb_) {
        if (m_state->done) {
            if (cb_) cb_();
        } else {
            m_state->completed = std::move(cb_);
        }
    }

    bool await_ready() const noexcept { return isDone(); }
    void await_suspend(std::coroutine_handle<> h_) const {
        auto state = m_state;
        SuspendCurrentRoutine(h_, {[state] { return state->done; }});
    }
    void await_resume() const noexcept {}

  private:
    std::shared_ptr<AsyncOperationState> m_state;
};

}  // namespace mirabelto
