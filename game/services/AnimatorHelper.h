// Drives an object's Animator frame by frame from routines: play a state once with a callback,
// loop it forward (wrapping or continuing) or back and forth, or show one pose. One helper per
// object; Get attaches it on first use.
//
// Every step moves the normalized time by Δ = frame time / clip length, computed afresh from the
// current frame. The clip is looked up on every Play, PlayLoop and PlayInit: the first of the
// controller's clips named like the state; when none is, the clip found before stays. With no clip
// found ever (or a clip of length 0) a step is the whole clip, so a play completes at once rather
// than never.
//
// Routines belong to the helper's object: deactivating or destroying it ends them without their
// callbacks. Play does not activate the object (a routine cannot start on an inactive one);
// PlayLoop does. All routines share one stop flag: Stop (or a new play request) ends a running
// routine at its next step; an ended Play routine still calls its callback. A helper that has run
// a back-and-forth loop waits one frame before each new routine, which lets the old one see the
// stop flag; one that has not ends the old routine at once (a Play's callback still runs), so two
// routines never step the shared time together.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/assets/AnimationClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace mirabelto::game {

class AnimatorHelper final : public Behaviour {
    MIRABELTO_COMPONENT(AnimatorHelper)

  public:
    // The helper of the animator's (or object's) object, attached and bound to its Animator when
    // there is none yet; an existing helper is returned unchanged. nullptr for nullptr.
    static AnimatorHelper* Get(Animator* animator_);
    static AnimatorHelper* Get(GameObject* object_);

    // Plays the state once from 0 to 1; callback_ runs the frame after the pose at 1 (at once when
    // the Animator has no controller).
    void Play(const std::string& state_, std::function<void()> callback_ = {});
    // Loops the state until stopped: back and forth when reciprocate_, otherwise forward, either
    // wrapping to the start (showing 1 at the end of every pass) or, with continue_, going on past
    // the end without showing 1.
    void PlayLoop(const std::string& state_, bool reciprocate_ = false, bool continue_ = false);
    // Shows the state at normalized time time_ now; starts no routine.
    void PlayInit(const std::string& state_, float time_);
    void Stop();

    Animator* animator() const { return m_anim.Get(); }
    float normalizedTime() const { return m_normalizedTime; }
    const std::string& clipName() const { return m_clipName; }

  protected:
    void Awake() override;

  private:
    Routine play(std::string state_, std::shared_ptr<std::function<void()>> callback_);
    Routine playForward(std::string state_, bool continue_);
    Routine playReciprocate(std::string state_);
    void findClip(const std::string& state_);
    float frameStep() const;
    void show(const std::string& state_, float time_);
    // Starts a routine, ending the one still running first where it would otherwise go on.
    void start(Routine routine_, std::shared_ptr<std::function<void()>> callback_);
    static void runOnce(const std::shared_ptr<std::function<void()>>& callback_);

    Ref<Animator> m_anim;
    float m_normalizedTime = 0;
    float m_sign = 1;
    bool m_stop = false;
    std::string m_clipName;
    std::shared_ptr<AnimationClip> m_clip;
    bool m_isFirst = true;
    RoutineHandle m_running;
    std::shared_ptr<std::function<void()>> m_runningCallback;  // the running Play's, until it runs
};

}  // namespace mirabelto::game
