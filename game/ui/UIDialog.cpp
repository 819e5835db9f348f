#include "game/ui/UIDialog.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldReader.h"
#include "game/flow/AppSceneCommonBase.h"
#include "game/services/AnimatorHelper.h"

namespace mirabelto::game {
namespace {
void collisionAll(bool enable_) {
    if (AppSceneCommonBase* common = AppSceneCommonBase::Instance()) common->CollisionAll(enable_);
}

// Plays a state through the helper of the dialog's controller. With no controller, or one on an
// object that cannot run a routine (hidden), the animation counts as finished at once, so input
// never stays off waiting for it.
void play(const Ref<Animator>& anim_, const std::string& state_, std::function<void()> done_) {
    Animator* anim = anim_.Get();
    if (anim && anim->gameObject().activeInHierarchy()) {
        AnimatorHelper::Get(anim)->Play(state_, std::move(done_));
    } else if (done_) {
        done_();
    }
}
}  // namespace

void UIDialog::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_anim", m_anim);
}

void UIDialog::reportMissing(const char* field_) const {
    Log::Error(std::string(TypeName()) + " on \"" + gameObject().name() + "\": " + field_ +
               " is not set in the layout; the dialog goes on without it");
}

void UIDialog::Awake() {
    OnAwakePrev();
    // A panel hidden in its layout first wakes inside In's activation; hiding it then would undo
    // the opening.
    if (!m_opening) gameObject().SetActive(false);
    OnAwake();
}

void UIDialog::Start() {
    OnStart();
}

void UIDialog::In(std::function<void()> result_) {
    OnIn();
    if (!gameObject().activeInHierarchy()) {
        // The panel and whatever hides it above: a dialog asked to appear must be seen.
        m_opening = true;
        for (GameObject* o = &gameObject(); o; o = o->parent())
            if (!o->activeSelf()) o->SetActive(true);
        m_opening = false;
    }
    collisionAll(false);
    const int transition = ++m_transition;
    Ref<UIDialog> self(this);
    play(m_anim, clipIn, [self, transition, result = std::move(result_)] {
        if (result) result();
        // A later In or Out of this dialog ended this one early and owns the input switch now.
        if (self.Get() && self->m_transition == transition) collisionAll(true);
    });
}

void UIDialog::Out(std::function<void()> result_) {
    OnOut();
    collisionAll(false);
    const int transition = ++m_transition;
    Ref<UIDialog> self(this);
    play(m_anim, clipOut, [self, transition, result = std::move(result_)] {
        if (UIDialog* d = self.Get(); d && d->m_transition == transition) {
            d->gameObject().SetActive(false);
            collisionAll(true);
        }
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
