// A text label: UTF-8 text (Japanese included) drawn through the device's text rasteriser,
// wrapped at word boundaries inside its rectangle (unless "wrap" is false), honouring line breaks,
// and placed inside the rectangle by its alignment. Every change of the text emits the trace event
// `text` {"object", "text"}; setting the same text again emits nothing.
#pragma once

#include <string>

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Graphic.h"

namespace mirabelto {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text final : public Graphic {
    MIRABELTO_COMPONENT(Text)
  public:
    static constexpr int DEFAULT_FONT_SIZE = 28;

    const std::string& text() const { return m_text; }
    Text& SetText(std::string text_);
    int fontSize() const { return m_fontSize; }
    Text& SetFontSize(int size_) {
        m_fontSize = size_ > 0 ? size_ : 1;
        return *this;
    }
    TextAnchor alignment() const { return m_alignment; }
    Text& SetAlignment(TextAnchor alignment_) {
        m_alignment = alignment_;
        return *this;
    }
    bool wrap() const { return m_wrap; }
    Text& SetWrap(bool wrap_) {
        m_wrap = wrap_;
        return *this;
    }

    // "UpperLeft" ... "LowerRight"; false for an unknown name.
    static bool ParseAnchor(const std::string& name_, TextAnchor& out_);

    void Draw(RenderDevice& device_, const Affine2& toScreen_) override;
    void Deserialize(FieldReader& fields_) override;

  private:
    std::string m_text;
    int m_fontSize = DEFAULT_FONT_SIZE;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    bool m_wrap = true;
};

}  // namespace mirabelto
