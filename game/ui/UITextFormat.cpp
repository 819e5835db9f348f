#include "game/ui/UITextFormat.h"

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
    std::string out;
    out.reserve(format_.size());
    for (std::size_t i = 0; i < format_.size(); ++i) {
        if (format_[i] == '{') {
            const std::size_t close = format_.find('}', i + 1);
            if (close != std::string::npos && close > i + 1 && close - i <= 4) {
                const std::string digits = format_.substr(i + 1, close - i - 1);
                if (digits.find_first_not_of("0123456789") == std::string::npos) {
                    const std::size_t n = std::stoul(digits);
                    if (n < values_.size()) {
                        out += values_[n];
                        i = close;
                        continue;
                    }
                }
            }
        }
        out += format_[i];
    }
    return out;
}

}  // namespace mirabelto::game
