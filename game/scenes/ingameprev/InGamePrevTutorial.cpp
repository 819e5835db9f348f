/*
 * Chains the finger's two clips and the caller's callbacks, each step owning the one after it:
 * push() builds the return step first, moves it into the pushed step and hands that to the
 * animation helper. The two sides share this path and differ only in frame, clip names and the
 * sign of x. A missing frame or finger loses only its own visual, and the callbacks still run in
 * order.
 */
#include "game/scenes/ingameprev/InGamePrevTutorial.h"

#include <utility>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/FieldReader.h"
#include "game/services/AnimatorHelper.h"

namespace mirabelto::game {

void InGamePrevTutorial::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_frameL", m_frameL);
    fields_.Reference("m_frameR", m_frameR);
    fields_.Reference("m_fingerTrans", m_fingerTrans);
    fields_.Reference("m_fingerAnim", m_fingerAnim);
}

void InGamePrevTutorial::Setup() {
    if (GameObject* frame = m_frameL.Get()) frame->SetActive(false);
    if (GameObject* frame = m_frameR.Get()) frame->SetActive(false);
}

void InGamePrevTutorial::LeftPush(std::function<void()> onLeftPush_, std::function<void()> end_) {
    push(m_frameL, LEFT_PUSH, LEFT_BACK, PUSHED_X, std::move(onLeftPush_), std::move(end_));
}

void InGamePrevTutorial::RightPush(std::function<void()> onRightPush_, std::function<void()> end_) {
    push(m_frameR, RIGHT_PUSH, RIGHT_BACK, -PUSHED_X, std::move(onRightPush_), std::move(end_));
}

void InGamePrevTutorial::push(const Ref<GameObject>& frame_, const char* push_, const char* back_,
                              float pushedX_, std::function<void()> onPush_, std::function<void()> end_) {
    if (GameObject* frame = frame_.Get()) frame->SetActive(true);
    // The callbacks run from the helper's routines on the finger; this component is reached
    // through a handle in case it went first.
    Ref<InGamePrevTutorial> self(this);
    // Holds its own handle to the frame, so once the return is playing the frame is hidden and end
    // runs even if this component has gone.
    auto back = [self, frame = frame_, end = std::move(end_)] {
        if (GameObject* f = frame.Get()) f->SetActive(false);
        if (InGamePrevTutorial* t = self.Get()) t->setFinger(0.0f, REST_Y);
        if (end) end();
    };
    // Needs mutable because back is moved out of the capture when it is passed on, which makes
    // this step good for one run. back_ is kept as a bare pointer, which holds because the callers
    // pass string literals.
    auto pushed = [self, back_, pushedX_, onPush = std::move(onPush_), back = std::move(back)]() mutable {
        InGamePrevTutorial* t = self.Get();
        // With the component gone the chain stops here, and neither callback runs.
        if (!t) return;
        t->setFinger(pushedX_, PUSHED_Y);
        if (onPush) onPush();
        if (AnimatorHelper* helper = AnimatorHelper::Get(t->m_fingerAnim.Get()))
            helper->Play(back_, std::move(back));
        else
            back();
    };
    // Without a helper at either step, both callbacks run before push() returns.
    if (AnimatorHelper* helper = AnimatorHelper::Get(m_fingerAnim.Get()))
        helper->Play(push_, std::move(pushed));
    else
        pushed();
}

void InGamePrevTutorial::setFinger(float x_, float y_) {
    GameObject* finger = m_fingerTrans.Get();
    if (!finger) return;
    const Vec3 now = finger->transform().localPosition();
    finger->transform().SetLocalPosition({x_, y_, now.z});
}

}  // namespace mirabelto::game
