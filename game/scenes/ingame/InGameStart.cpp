#include "game/scenes/ingame/InGameStart.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/Text.h"
#include "game/services/AnimatorHelper.h"
#include "game/services/AppSound.h"
#include "game/services/AppSoundManager.h"
#include "game/ui/UIPop.h"

namespace mirabelto::game {
namespace {
void playSE(const char* name_) {
    if (AppSoundManager* sound = AppSoundManager::Instance())
        if (auto se = sound->GetSE(name_)) se->Play(1.0f);
}
}  // namespace

void InGameStart::Deserialize(FieldReader& fields_) {
    fields_.Reference("m_frame", m_frame);
    fields_.Reference("m_anim", m_anim);
    fields_.Reference("m_number", m_number);
    fields_.Reference("m_go", m_go);
}

void InGameStart::Setup() {
    if (GameObject* frame = m_frame.Get()) frame->SetActive(false);
    if (GameObject* go = m_go.Get()) go->SetActive(false);
    PreparePop(m_go.Get());
}

void InGameStart::Play(std::function<void()> end_) {
    AnimatorHelper* helper = m_anim ? AnimatorHelper::Get(m_anim.Get()) : nullptr;
    if (!helper) {
        // Without the animation there is no countdown to wait for; the round must still begin.
        if (end_) end_();
        return;
    }
    // The hooks are this component's answer to the clip's events, which only reach receivers on
    // the Animator's own object.
    if (&m_anim->gameObject() != &gameObject())
        Log::Error("InGameStart on \"" + gameObject().name() +
                   "\": m_anim is on another object; the countdown hooks will not run");
    helper->Play(STATE_IN, std::move(end_));
}

bool InGameStart::OnAnimationEvent(const std::string& name_) {
    if (name_ == "Three")
        Three();
    else if (name_ == "Two")
        Two();
    else if (name_ == "One")
        One();
    else if (name_ == "End")
        End();
    else
        return false;
    return true;
}

void InGameStart::Three() {
    if (GameObject* frame = m_frame.Get()) frame->SetActive(true);
    playSE(AppSoundSE::INGAME_COUNT_3);
    setNumber("3");
}

void InGameStart::Two() {
    playSE(AppSoundSE::INGAME_COUNT_2);
    setNumber("2");
}

void InGameStart::One() {
    playSE(AppSoundSE::INGAME_COUNT_1);
    setNumber("1");
}

void InGameStart::End() {
    playSE(AppSoundSE::INGAME_START);
    if (GameObject* frame = m_frame.Get()) frame->SetActive(false);
    // The badge runs on its own clip, so the round starts exactly when it did without it.
    PlayPop(m_go.Get());
}

void InGameStart::setNumber(const char* text_) {
    if (Text* number = m_number.Get()) number->SetText(text_);
}

}  // namespace mirabelto::game
