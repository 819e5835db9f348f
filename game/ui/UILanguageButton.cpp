/*
 * Ties one button to one language code. A click only passes the code to AppLanguage; the look is
 * set in OnLanguageChanged, which Awake also calls once for the first state.
 */
#include "game/ui/UILanguageButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/services/AppLanguage.h"
#include "game/services/AppSoundManager.h"

namespace mirabelto::game {

void UILanguageButton::Deserialize(FieldReader& fields_) {
    fields_.Read("code", m_code);
    fields_.Read("selectedColor", m_selectedColor);
}

bool UILanguageButton::selected() const {
    return AppLanguage::Current() == m_code;
}

void UILanguageButton::Awake() {
    // Must come before OnLanguageChanged below, which may paint the image in the selected colour;
    // read later, that colour would become the unselected one too.
    if (const Image* img = gameObject().GetComponent<Image>()) m_color = img->color();
    Button* button = gameObject().GetComponent<Button>();
    if (!button) {
        Log::Error("UILanguageButton on \"" + gameObject().name() + "\" has no Button; it does nothing");
    } else {
        Ref<UILanguageButton> self(this);
        button->AddListener([self] {
            if (AppSoundManager* sound = AppSoundManager::Instance()) sound->ClickPlay();
            if (self) AppLanguage::Choose(self->m_code);
        });
    }
    OnLanguageChanged();
}

void UILanguageButton::OnLanguageChanged() {
    if (Image* img = gameObject().GetComponent<Image>())
        img->SetColor(selected() ? m_selectedColor : m_color);
    // Only direct children are searched. The name is looked up under m_code, not the current
    // language, so it stays readable to those who speak it.
    for (const auto& child : gameObject().children())
        if (child->name() == "Label")
            if (Text* t = child->GetComponent<Text>())
                if (const Localization* l = Localization::Current())
                    t->SetText(l->GetIn(m_code, "language.name"));
}

}  // namespace mirabelto::game
