#include "game/ui/UIDialog.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/scene/FieldReader.h"
#include "game/scenes/common/AppSceneCommon.h"
#include "game/services/AnimatorHelper.h"

namespace mirabelto::game {
namespace {
void collisionAll(bool enable_) {
    if (AppSceneCommon* common = AppSceneCommon::Instance()) common->CollisionAll(enable_);
}

// Plays a state through the helper of the dialog's controller; with no controller the animation
// counts as finished at once.
void play(const Ref<Animator>& anim_, const std::string& state_, std::function<void()> done_) {
    if (Animator* anim = anim_.Get()) {
        AnimatorHelper::Get(anim)->Play(state_, std::move(done_));
    } else if (done_) {
        done_();
    }
}
}  // namespace

void UIDialog::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_anim", m_anim);
}

void UIDialog::Awake() {
    OnAwakePrev();
    gameObject().SetActive(false);
    OnAwake();
}

void UIDialog::Start() {
    OnStart();
}

void UIDialog::In(std::function<void()> result_) {
    OnIn();
    if (!gameObject().activeInHierarchy()) gameObject().SetActive(true);
    collisionAll(false);
    play(m_anim, clipIn, [result = std::move(result_)] {
        if (result) result();
        collisionAll(true);
    });
}

void UIDialog::Out(std::function<void()> result_) {
    OnOut();
    collisionAll(false);
    Ref<GameObject> panel(&gameObject());
    play(m_anim, clipOut, [panel, result = std::move(result_)] {
        if (GameObject* p = panel.Get()) p->SetActive(false);
        collisionAll(true);
        if (result) result();
    });
}

// Same steps as the base, kept as their own entry points for dialogs that sit beside ads.
void UIDialogAds::In(std::function<void()> result_) {
    UIDialog::In(std::move(result_));
}
void UIDialogAds::Out(std::function<void()> result_) {
    UIDialog::Out(std::move(result_));
}

}  // namespace mirabelto::game
