// The demonstration finger and the two frames of the pre-game screen. One demonstration shows the
// frame on the pushed side, plays the finger's push once, then, in the frame after the push has
// ended, places the finger at the pushed spot, runs the push callback and plays the return once;
// after the return the frame goes, the finger is put back at rest and the end callback runs.
//
// Finger placements are local positions in its parent's units (z is kept): after a push at
// (-PUSHED_X, PUSHED_Y) for the right side and (PUSHED_X, PUSHED_Y) for the left one, at rest
// (0, REST_Y). The template mirrors the finger's parent, so the right-hand placement lies under
// the right frame; the clips end where the placements are, and the placements hold the finger
// there whatever the clips do.
// Template fields: "m_frameL", "m_frameR" (nodes), "m_fingerTrans" (the finger's node),
// "m_fingerAnim" (node with an Animator with the states "LeftPush", "LeftBack", "RightPush" and
// "RightBack"). Without an Animator every play completes at once (AnimatorHelper).
#pragma once

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace mirabelto {
class Animator;
class GameObject;
}  // namespace mirabelto

namespace mirabelto::game {

class InGamePrevTutorial final : public Behaviour {
    MIRABELTO_COMPONENT(InGamePrevTutorial)
  public:
    static constexpr const char* LEFT_PUSH = "LeftPush";
    static constexpr const char* LEFT_BACK = "LeftBack";
    static constexpr const char* RIGHT_PUSH = "RightPush";
    static constexpr const char* RIGHT_BACK = "RightBack";
    static constexpr float PUSHED_X = 180.0f;
    static constexpr float PUSHED_Y = 100.0f;
    static constexpr float REST_Y = -80.0f;

    // Hides both frames.
    void Setup();
    // A demonstration of the left (Oba) button; onLeftPush_ runs when the push has ended, end_
    // when the finger is back. Either may be empty.
    void LeftPush(std::function<void()> onLeftPush_, std::function<void()> end_);
    // The same on the right (Oji) button.
    void RightPush(std::function<void()> onRightPush_, std::function<void()> end_);

    GameObject* FrameL() const { return m_frameL.Get(); }
    GameObject* FrameR() const { return m_frameR.Get(); }
    GameObject* Finger() const { return m_fingerTrans.Get(); }
    Animator* FingerAnim() const { return m_fingerAnim.Get(); }

    void Deserialize(FieldReader& fields_) override;

  private:
    void push(const Ref<GameObject>& frame_, const char* push_, const char* back_, float pushedX_,
              std::function<void()> onPush_, std::function<void()> end_);
    void setFinger(float x_, float y_);

    Ref<GameObject> m_frameL;
    Ref<GameObject> m_frameR;
    Ref<GameObject> m_fingerTrans;
    Ref<Animator> m_fingerAnim;
};

}  // namespace mirabelto::game
