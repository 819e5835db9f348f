/*
 * Moves the hand through a small state machine: m_act points to the method that performs the
 * current phase, and null means rest. Left and Right record the side and restart at the quick
 * return, which hands over to the outward swing, then to the swing back. The phases share
 * m_tmpTime, and each entry sets it to the start value its ramp needs. Phases end by reading the
 * hand's real angle, so the ramps must land exactly on 0 and +-45.
 */
#include "game/scenes/ingame/InGameAssistChara.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/scene/FieldReader.h"

namespace mirabelto::game {
namespace {
float lerp(float p_, float q_, float u_) {
    return p_ + (q_ - p_) * std::clamp(u_, 0.0f, 1.0f);
}
}  // namespace

void InGameAssistChara::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_handTrans", m_handTrans);
}

float InGameAssistChara::getAngle(float a_) {
    // 315 becomes -45, while 180 itself stays 180.
    return a_ > 180.0f ? a_ - 360.0f : a_;
}

float InGameAssistChara::HandAngle() const {
    GameObject* hand = m_handTrans.Get();
    if (!hand) return 0;
    // The stored rotation may be any number of degrees; the rule reads it in [0, 360).
    float a = std::fmod(hand->transform().localRotation(), 360.0f);
    if (a < 0) a += 360.0f;
    // A tiny negative angle such as -0.000001 rounds to exactly 360 when 360 is added in single
    // precision; this keeps the value inside the range getAngle expects.
    if (a >= 360.0f) a = 0;
    return getAngle(a);
}

void InGameAssistChara::setAngle(float degrees_) {
    if (GameObject* hand = m_handTrans.Get()) hand->transform().SetLocalRotation(degrees_);
}

void InGameAssistChara::Left() {
    m_isLeft = true;
    actBackQuick();
}

void InGameAssistChara::Right() {
    m_isLeft = false;
    actBackQuick();
}

void InGameAssistChara::Update() {
    Step(Engine::Get().DeltaTime());
}

void InGameAssistChara::Step(float dt_) {
    if (m_act) (this->*m_act)(dt_);
}

void InGameAssistChara::actBackQuick() {
    if (HandAngle() > 0) {
        // The ramp starts from the full 45 degrees whatever the hand's angle: interrupted at 20
        // degrees, a first step of 0.02 s sets 0.8 * 45 = 36.
        m_tmpTime = QUICK_DISTANCE_TIME;
        m_act = &InGameAssistChara::backQuickLeft;
    } else {
        m_tmpTime = 0;
        m_act = &InGameAssistChara::backQuickRight;
    }
}

void InGameAssistChara::actLeftRight() {
    if (m_isLeft) {
        m_tmpTime = 0;
        m_act = &InGameAssistChara::left;
    } else {
        m_tmpTime = DISTANCE_TIME;
        m_act = &InGameAssistChara::right;
    }
}

void InGameAssistChara::backQuickLeft(float dt_) {
    // Tests the angle left by the previous step, so the step after reaching 0 only picks the swing
    // and does not move the hand.
    if (HandAngle() == 0) {
        actLeftRight();
        return;
    }
    m_tmpTime = std::max(m_tmpTime - dt_, 0.0f);
    setAngle(lerp(0, MAX_LEFT, m_tmpTime / QUICK_DISTANCE_TIME));
}

void InGameAssistChara::backQuickRight(float dt_) {
    if (HandAngle() == 0) {
        actLeftRight();
        return;
    }
    m_tmpTime = std::min(m_tmpTime + dt_, QUICK_DISTANCE_TIME);
    setAngle(lerp(MAX_RIGHT, 0, m_tmpTime / QUICK_DISTANCE_TIME));
}

void InGameAssistChara::left(float dt_) {
    m_tmpTime = std::min(m_tmpTime + dt_, DISTANCE_TIME);
    // The factor 4 is 1 / DISTANCE_TIME and must change with it: at 0.2 s the ramp would stop at
    // 0.8 * 45 = 36 degrees and the test below would never pass.
    setAngle(lerp(0, MAX_LEFT, m_tmpTime * 4.0f));
    if (HandAngle() >= MAX_LEFT) {
        m_tmpTime = BACK_DISTANCE_TIME;
        m_act = &InGameAssistChara::backLeft;
    }
}

void InGameAssistChara::backLeft(float dt_) {
    m_tmpTime = std::max(m_tmpTime - dt_, 0.0f);
    setAngle(lerp(0, MAX_LEFT, m_tmpTime / BACK_DISTANCE_TIME));
    if (HandAngle() == 0) m_act = nullptr;
}

void InGameAssistChara::right(float dt_) {
    // Time runs down here because the ramp's 0 end is MAX_RIGHT: 0.25 s gives 0 degrees, 0.125 s
    // gives -22.5 and 0 s gives -45.
    m_tmpTime = std::max(m_tmpTime - dt_, 0.0f);
    setAngle(lerp(MAX_RIGHT, 0, m_tmpTime * 4.0f));
    if (HandAngle() <= MAX_RIGHT) {
        m_tmpTime = 0;
        m_act = &InGameAssistChara::backRight;
    }
}

void InGameAssistChara::backRight(float dt_) {
    m_tmpTime = std::min(m_tmpTime + dt_, BACK_DISTANCE_TIME);
    setAngle(lerp(MAX_RIGHT, 0, m_tmpTime / BACK_DISTANCE_TIME));
    if (HandAngle() == 0) m_act = nullptr;
}

}  // namespace mirabelto::game
