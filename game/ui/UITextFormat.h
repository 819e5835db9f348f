// A text whose layout content is its own format: the first Set captures the text element's content
// as the format ("{0} / {1}"), and every Set with values fills the format with them. The format is
// captured once; later changes of the text are not taken as a new format.
#pragma once

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace mirabelto {
class Text;
}  // namespace mirabelto

namespace mirabelto::game {

class UITextFormat {
  public:
    Ref<Text> text;

    // Values of any type that streams: Set(3, "of", 5.5f).
    template <class... T>
    void Set(const T&... values_) {
        SetValues({toText(values_)...});
    }
    void SetValues(const std::vector<std::string>& values_);
    const std::string& format() const { return m_defStr; }

    // `format_` with {0} the first value, {1} the second and so on; a placeholder without a value,
    // or one that is not a number, stays as it is.
    static std::string Format(const std::string& format_, const std::vector<std::string>& values_);

  private:
    template <class T>
    static std::string toText(const T& value_) {
        std::ostringstream out;
        out << value_;
        return out.str();
    }

    std::string m_defStr;
    bool m_captured = false;
};

}  // namespace mirabelto::game
