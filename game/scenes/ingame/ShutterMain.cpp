/*
 * Shows the shutter and plays its closing or opening state; In and Out differ only in the state
 * name they give to anim. Nothing here hides the shutter after Out, so that is left to a call of
 * Active(false).
 */
#include "game/scenes/ingame/ShutterMain.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/scene/FieldReader.h"
#include "game/services/AnimatorHelper.h"

namespace mirabelto::game {

void ShutterMain::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_anim", m_anim);
}

void ShutterMain::Active(bool true_) {
    gameObject().SetActive(true_);
}

void ShutterMain::In(std::function<void()> act_) {
    anim(STATE_IN, std::move(act_));
}

void ShutterMain::Out(std::function<void()> act_) {
    anim(STATE_OUT, std::move(act_));
}

void ShutterMain::anim(const std::string& state_, std::function<void()> act_) {
    Active(true);
    AnimatorHelper* helper = m_anim ? AnimatorHelper::Get(m_anim.Get()) : nullptr;
    // In this case act_ runs before In or Out returns, not on a later frame.
    if (!helper) {
        // No animation to wait for: the shutter simply stands there, and the caller goes on.
        if (act_) act_();
        return;
    }
    helper->Play(state_, std::move(act_));
}

}  // namespace mirabelto::game
