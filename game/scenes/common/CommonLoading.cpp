/*
 * Shows and hides the loading indicator by switching its whole object, with a looping animation
 * that runs while it is shown.
 */
#include "game/scenes/common/CommonLoading.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/scene/FieldReader.h"
#include "game/services/AnimatorHelper.h"

namespace mirabelto::game {

void CommonLoading::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_anim", m_anim);
}

void CommonLoading::SetUp() {
    gameObject().SetActive(false);
}

void CommonLoading::Play() {
    gameObject().SetActive(true);
    // A missing animator costs only the motion: the indicator is shown all the same.
    if (Animator* anim = m_anim.Get()) AnimatorHelper::Get(anim)->PlayLoop("Normal", false, false);
}

void CommonLoading::Stop() {
    if (!gameObject().activeSelf()) return;
    if (Animator* anim = m_anim.Get()) AnimatorHelper::Get(anim)->Stop();
    gameObject().SetActive(false);
}

}  // namespace mirabelto::game
