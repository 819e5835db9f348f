/*
 * Shows a sentence built around a word and passes taps on its touch area to OnClick. Set keeps the
 * word, so that OnLanguageChanged can compose the sentence again in the new language without the
 * caller.
 */
#include "game/ui/UIDialogHelpMain.h"

#include "engine/core/GameObject.h"
#include "engine/scene/FieldReader.h"
#include "engine/text/Localization.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Text.h"

namespace mirabelto::game {

void UIDialogHelpMain::Deserialize(FieldReader& fields_) {
    UIDialog::Deserialize(fields_);
    fields_.Reference("m_text", m_text);
    fields_.Reference("m_collision", m_collision);
    fields_.Reference("m_particle", m_particle);
}

void UIDialogHelpMain::OnAwake() {
    if (!required(m_collision, "m_collision")) return;
    GameObject& area = m_collision->gameObject();
    EventTrigger* trigger = area.GetComponent<EventTrigger>();
    if (!trigger) trigger = area.AddComponent<EventTrigger>();
    Ref<UIDialogHelpMain> self(this);
    trigger->AddEntry(PointerEventKind::PointerClick, [self](PointerEventData&) {
        if (self && self->OnClick) self->OnClick();
    });
}

std::string UIDialogHelpMain::Sentence(const std::string& text_) {
    const Localization* l = Localization::Current();
    // With no current catalogue the bare word is shown.
    return l ? l->Format("help.sentence", {text_}) : text_;
}

void UIDialogHelpMain::Set(const std::string& text_) {
    m_word = text_;
    // The flag, not an empty m_word, tells whether Set has run, so an empty word is composed again
    // too.
    m_wordSet = true;
    if (required(m_text, "m_text")) m_text->SetText(Sentence(text_));
}

void UIDialogHelpMain::OnLanguageChanged() {
    // m_text is tested directly, so a missing one is not logged at each language change.
    if (m_wordSet && m_text) m_text->SetText(Sentence(m_word));
}

void UIDialogHelpMain::Play() {
    if (required(m_particle, "m_particle")) m_particle->Play();
}

void UIDialogHelpMain::Stop() {
    if (ParticleEmitter* p = m_particle.Get()) p->Stop();
}

}  // namespace mirabelto::game
