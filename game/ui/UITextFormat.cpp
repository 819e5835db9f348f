#include "game/ui/UITextFormat.h"

#include "engine/text/Localization.h"
#include "engine/ui/Text.h"

namespace mirabelto::game {

void UITextFormat::SetValues(const std::vector<std::string>& values_) {
    Text* t = text.Get();
    if (!m_captured && t) {
        m_defStr = t->text();
        m_captured = true;
    }
    if (t && !values_.empty()) t->SetText(Format(m_defStr, values_));
}

std::string UITextFormat::Format(const std::string& format_, const std::vector<std::string>& values_) {
    // The catalogues' placeholders and this component's are one syntax, filled in one place.
    return Localization::Fill(format_, values_);
}

}  // namespace mirabelto::game
