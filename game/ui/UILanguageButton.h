// One button of the settings' language picker: "code" names a language with a catalogue; a click
// switches every screen to it at once and saves the pick (AppLanguage::Choose). Its child "Label"
// (a Text) shows the language's own name, the same in every language ("language.name" of that
// catalogue), and its Image takes "selectedColor" while that language is the one shown, else
// "color" as the layout gives it.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/text/Localization.h"

namespace mirabelto::game {

class UILanguageButton final : public Behaviour, public Localized {
    MIRABELTO_COMPONENT(UILanguageButton)
  public:
    const std::string& code() const { return m_code; }
    bool selected() const;

    void Deserialize(FieldReader& fields_) override;
    void OnLanguageChanged() override;

  protected:
    void Awake() override;

  private:
    std::string m_code;
    Color m_selectedColor{0.97f, 0.72f, 0.19f, 1};
    Color m_color{1, 1, 1, 1};
};

}  // namespace mirabelto::game
