// The assist character beside the line, whose hand swings toward the side of a right call and
// back: Left() after a right Oba call, Right() after a right Oji call. Angles are degrees about
// the axis facing the viewer, positive counter-clockwise (toward the left); the hand rests at 0.
//
// Motion: Rest -> quick return (a full 0.1 s ramp from the tilted side back to 0, entered at the
// ramp's own position; one frame from rest) -> swing out to +-45 in 0.25 s -> swing back to 0 in
// 0.15 s -> Rest. A call in any state starts over at the quick return; only the latest side counts.
// One step a frame, in Update, with the frame time.
// Template field: "m_handTrans" (the hand's node, rotated about its pivot).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace mirabelto::game {

class InGameAssistChara final : public Behaviour {
    MIRABELTO_COMPONENT(InGameAssistChara)
  public:
    static constexpr float MAX_LEFT = 45.0f;
    static constexpr float MAX_RIGHT = -45.0f;
    static constexpr float DISTANCE_TIME = 0.25f;
    static constexpr float BACK_DISTANCE_TIME = 0.15f;
    static constexpr float QUICK_DISTANCE_TIME = 0.1f;

    // Swing toward the Oba side.
    void Left();
    // Swing toward the Oji side.
    void Right();
    // One motion step with the frame time dt_ (Update calls it with the engine's frame time).
    void Step(float dt_);

    // The hand's angle in (-180, 180]; 0 without a hand.
    float HandAngle() const;
    // No motion runs: the hand is at rest.
    bool resting() const { return m_act == nullptr; }

    // a in [0, 360) read as a signed angle in (-180, 180].
    static float getAngle(float a_);

    void Deserialize(FieldReader& fields_) override;

  protected:
    void Update() override;

  private:
    using Act = void (InGameAssistChara::*)(float);

    void actBackQuick();
    void actLeftRight();
    void backQuickLeft(float dt_);
    void backQuickRight(float dt_);
    void left(float dt_);
    void backLeft(float dt_);
    void right(float dt_);
    void backRight(float dt_);
    void setAngle(float degrees_);

    Ref<GameObject> m_handTrans;  // rotated through its transform
    Act m_act = nullptr;
    bool m_isLeft = false;
    float m_tmpTime = 0;
};

}  // namespace mirabelto::game
