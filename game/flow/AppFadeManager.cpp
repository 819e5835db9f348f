/*
 * Keeps at most one fade object current and plays its animations. Call picks the fade, by showing
 * the current object again or building a new one from its template, and Out and In then play on
 * it. In also hides the object when it ends. Where there is no fade or no animator to play, the
 * finish callback runs at once, so a caller waiting on it still goes on.
 */
#include "game/flow/AppFadeManager.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/scene/FieldReader.h"
#include "game/flow/AppSceneCommonBase.h"
#include "game/services/AnimatorHelper.h"
#include "game/services/AppResourceManager.h"

namespace mirabelto::game {

AppFadeManager::AppFadeManager() {
    m_templateNames = {{FadeType::On, "FadeOn"},
                       {FadeType::Default, "FadeDefault"},
                       {FadeType::Chara, "FadeChara"},
                       {FadeType::Ring, "FadeRing"}};
}

// Null when no view is held, when its object is gone, or when the component does not implement
// IAppFade.
IAppFade* AppFadeManager::currentFade() const {
    return dynamic_cast<IAppFade*>(m_fade.Get());
}

AppFadeManager& AppFadeManager::Call(FadeType type_) {
    auto name = m_templateNames.find(type_);
    const std::string templateName = name == m_templateNames.end() ? std::string() : name->second;
    // The match is by object name, so reuse depends on the created object bearing its template's
    // name; renaming it would force a rebuild on every Call.
    if (GameObject* obj = m_fadeObj.Get(); obj && obj->name() == templateName) {
        obj->SetActive(true);
        return *this;
    }
    if (GameObject* obj = m_fadeObj.Get()) Engine::Get().Destroy(obj);
    // Both handles are emptied before the new object is made, so a failed creation leaves no fade
    // and Out and In go straight to their callbacks.
    m_fadeObj.Reset();
    m_fade.Reset();
    if (templateName.empty()) return *this;  // None has no template

    AppSceneCommonBase* common = AppSceneCommonBase::Instance();
    AppResourceManager* resources = AppResourceManager::Instance();
    GameObject* parent = common ? common->GetCanvas(AppScene::Layer::System) : nullptr;
    GameObject* obj = resources ? resources->CreatePrefab("Fade/" + templateName, parent) : nullptr;
    m_fadeObj = obj;
    if (!obj) return *this;
    Component* view = nullptr;
    // If the template lacks the expected component, view stays null: the object is shown but
    // nothing plays, and In still hides it.
    switch (type_) {
        case FadeType::On:
            view = obj->GetComponent<AppFadeOn>();
            break;
        case FadeType::Default:
            view = obj->GetComponent<AppFadeDefault>();
            break;
        case FadeType::Chara:
            view = obj->GetComponent<AppFadeChara>();
            break;
        case FadeType::Ring:
            view = obj->GetComponent<AppFadeRing>();
            break;
        case FadeType::None:
            break;
    }
    m_fade = view;
    return *this;
}

void AppFadeManager::Out(std::function<void()> finish_) {
    if (IAppFade* fade = currentFade()) {
        fade->Out(std::move(finish_));
        return;
    }
    if (finish_) finish_();
}

void AppFadeManager::In(std::function<void()> finish_) {
    // The callback holds this object rather than reading m_fadeObj later, so if another fade has
    // taken over by then, the new one is not hidden.
    Ref<GameObject> obj = m_fadeObj;
    if (IAppFade* fade = currentFade()) {
        fade->In([obj, finish = std::move(finish_)] {
            // Hidden before finish runs, so a callback that calls up the same fade again leaves it
            // visible.
            if (GameObject* o = obj.Get()) o->SetActive(false);
            if (finish) finish();
        });
        return;
    }
    if (finish_) finish_();
    if (GameObject* o = obj.Get()) o->SetActive(false);
}

// Hides at once without playing anything or running a callback. The object is kept, so a Call for
// the same type can show it again.
void AppFadeManager::Disable() {
    if (GameObject* obj = m_fadeObj.Get()) obj->SetActive(false);
}

void AppFadeView::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_anim", m_anim);
}

void AppFadeView::In(std::function<void()> finish_) {
    AnimatorHelper* helper = m_anim ? AnimatorHelper::Get(m_anim.Get()) : nullptr;
    if (!helper) {
        if (finish_) finish_();
        return;
    }
    helper->Play("In", std::move(finish_));
}

void AppFadeView::Out(std::function<void()> finish_) {
    AnimatorHelper* helper = m_anim ? AnimatorHelper::Get(m_anim.Get()) : nullptr;
    if (!helper) {
        if (finish_) finish_();
        return;
    }
    helper->Play("Out", std::move(finish_));
}

}  // namespace mirabelto::game
