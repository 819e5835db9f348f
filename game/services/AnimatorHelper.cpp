/*
 * Steps an Animator through a state by hand: a routine advances a shared normalized time frame by
 * frame and poses the state there. Play and PlayLoop raise the stop flag, pick the clip that sets
 * the pace, and pass a new routine to start, which either ends the old one on the spot or leaves
 * it to notice the flag. A routine clears the flag as it begins, so the order of raising, waiting
 * and clearing matters.
 */
#include "game/services/AnimatorHelper.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/app/App.h"

namespace mirabelto::game {

AnimatorHelper* AnimatorHelper::Get(Animator* animator_) {
    if (!animator_) return nullptr;
    GameObject& obj = animator_->gameObject();
    if (auto* existing = obj.GetComponent<AnimatorHelper>()) return existing;
    auto* helper = obj.AddComponent<AnimatorHelper>();
    helper->m_anim = animator_;
    return helper;
}

AnimatorHelper* AnimatorHelper::Get(GameObject* object_) {
    if (!object_) return nullptr;
    if (auto* existing = object_->GetComponent<AnimatorHelper>()) return existing;
    auto* helper = object_->AddComponent<AnimatorHelper>();
    helper->m_anim = object_->GetComponent<Animator>();
    return helper;
}

void AnimatorHelper::Awake() {
    if (!m_anim) m_anim = gameObject().GetComponent<Animator>();
}

void AnimatorHelper::findClip(const std::string& state_) {
    // Stored even when no clip matches, so clipName can differ from the clip whose length sets the
    // pace.
    m_clipName = state_;
    if (!m_anim) return;
    for (const auto& clip : m_anim->Clips())
        if (clip->name() == state_) {
            m_clip = clip;
            return;
        }
}

float AnimatorHelper::frameStep() const {
    const float length = m_clip ? m_clip->length() : 0.0f;
    // No clip to measure: one step covers it all, so plays finish instead of spinning forever.
    if (length <= 0) return 1.0f;
    return Engine::Get().DeltaTime() / length;
}

void AnimatorHelper::show(const std::string& state_, float time_) {
    if (Animator* a = m_anim.Get()) a->Play(state_, 0, time_);
}

void AnimatorHelper::Play(const std::string& state_, std::function<void()> callback_) {
    if (!m_anim || !m_anim->controller()) {
        // Returns before the stop flag is raised, so a loop already running goes on.
        if (callback_) callback_();
        return;
    }
    m_stop = true;
    findClip(state_);
    // Shared between the routine and m_runningCallback, so whichever path ends the play first
    // empties the function for both.
    auto callback = std::make_shared<std::function<void()>>(std::move(callback_));
    start(play(state_, callback), callback);
}

void AnimatorHelper::runOnce(const std::shared_ptr<std::function<void()>>& callback_) {
    if (!callback_ || !*callback_) return;
    // Emptied before the call: a callback that calls Play again reaches runOnce through start and
    // must not run a second time.
    auto cb = std::move(*callback_);
    *callback_ = nullptr;
    cb();
}

void AnimatorHelper::start(Routine routine_, std::shared_ptr<std::function<void()>> callback_) {
    if (m_isFirst && !m_running.Done()) {
        // Without the one-frame wait the old routine would never see the stop flag.
        m_running.Stop();
        runOnce(std::exchange(m_runningCallback, nullptr));
    }
    m_runningCallback = std::move(callback_);
    m_running = StartRoutine(std::move(routine_));
}

Routine AnimatorHelper::play(std::string state_, std::shared_ptr<std::function<void()>> callback_) {
    // The wait has to come before the flag is cleared, or the old routine would miss it and both
    // would step the time.
    if (!m_isFirst) co_await NextFrame();
    m_normalizedTime = 0;
    m_stop = false;
    while (true) {
        if (m_stop || m_normalizedTime >= 1) {
            runOnce(callback_);
            co_return;
        }
        // With a 2 s clip and 0.5 s frames the step is 0.25: the poses are 0.25, 0.5, 0.75 and 1,
        // and the callback follows a frame later.
        m_normalizedTime = std::min(m_normalizedTime + frameStep(), 1.0f);
        show(state_, m_normalizedTime);
        co_await NextFrame();
    }
}

void AnimatorHelper::PlayLoop(const std::string& state_, bool reciprocate_, bool continue_) {
    if (!gameObject().activeSelf()) gameObject().SetActive(true);
    m_stop = true;
    findClip(state_);
    if (reciprocate_)
        start(playReciprocate(state_), nullptr);
    else
        start(playForward(state_, continue_), nullptr);
}

Routine AnimatorHelper::playForward(std::string state_, bool continue_) {
    if (!m_isFirst) co_await NextFrame();
    m_normalizedTime = 0;
    m_stop = false;
    while (!m_stop) {
        const float t = m_normalizedTime + frameStep();
        if (t < 1) {
            m_normalizedTime = t;
            show(state_, t);
        } else if (!continue_) {
            // The stored time restarts while the pose shown is 1. Steps of 0.4 show 0.4, 0.8, 1,
            // then 0.4 again.
            m_normalizedTime = 0;
            show(state_, 1);
        } else {
            // The overshoot is dropped, not carried over: steps of 0.4 show 0.4, 0.8, then 0.4.
            const float next = frameStep();
            m_normalizedTime = next;
            show(state_, next);
        }
        co_await NextFrame();
    }
}

Routine AnimatorHelper::playReciprocate(std::string state_) {
    if (!m_isFirst) co_await NextFrame();
    m_normalizedTime = 0;
    m_sign = 1;
    m_stop = false;
    // Not set back afterwards: from here on start leaves old routines to the flag, and new ones
    // wait a frame.
    m_isFirst = false;
    while (!m_stop) {
        float t = m_normalizedTime + frameStep() * m_sign;
        if (t >= 1 || t <= 0) {
            // Clamped so both ends are shown: steps of 0.4 give 0.4, 0.8, 1, 0.6, 0.2, 0.
            t = t >= 1 ? 1.0f : 0.0f;
            m_sign = -m_sign;
        }
        m_normalizedTime = t;
        show(state_, t);
        co_await NextFrame();
    }
}

void AnimatorHelper::PlayInit(const std::string& state_, float time_) {
    // A routine already stepping checks the flag before it poses again, so it cannot overwrite
    // this pose.
    m_stop = true;
    findClip(state_);
    std::ostringstream text;
    text << "Play " << state_ << " nt:" << time_;
    App::Log(text.str());
    show(state_, time_);
}

void AnimatorHelper::Stop() {
    m_stop = true;
}

}  // namespace mirabelto::game
