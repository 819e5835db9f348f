// A text label: UTF-8 text (Japanese included) drawn through the device's text rasteriser,
// wrapped at word boundaries inside its rectangle (unless "wrap" is false), honouring line breaks,
// and placed inside the rectangle by its alignment. Every change of the text emits the trace event
// `text` {"object", "text"}; setting the same text again emits nothing.
//
// A label a player reads names its text by catalogue key ("key" in a template, SetKey in code)
// and shows that key's text in the current language, again whenever the language changes;
// SetText sets a text of its own (a number, a message built in code) and forgets the key.
// "font" picks the face: "Regular" (the default) or "Bold". "outlineWidth" (canvas units, 0: none)
// and "outlineColor" draw a border round the letters, as on the buttons' lettering.
#pragma once

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/render/RenderDevice.h"
#include "engine/text/Localization.h"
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

class Text final : public Graphic, public Localized {
    MIRABELTO_COMPONENT(Text)
  public:
    static constexpr int DEFAULT_FONT_SIZE = 28;

    const std::string& text() const { return m_text; }
    Text& SetText(std::string text_);
    // Shows the key's text from the catalogue, now and after every change of language.
    Text& SetKey(std::string key_);
    const std::string& key() const { return m_key; }
    FontStyle fontStyle() const { return m_fontStyle; }
    Text& SetFontStyle(FontStyle style_) {
        m_fontStyle = style_;
        return *this;
    }
    // The size of the text as last drawn, in the rectangle's units; zero before it is drawn or
    // when no font drew it.
    Vec2 shownSize() const { return m_shownSize; }
    float outlineWidth() const { return m_outlineWidth; }
    void OnLanguageChanged() override;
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
    void showText(std::string text_);

    std::string m_text;
    std::string m_key;
    FontStyle m_fontStyle = FontStyle::Regular;
    Vec2 m_shownSize;
    float m_outlineWidth = 0;
    Color m_outlineColor{0, 0, 0, 1};
    int m_fontSize = DEFAULT_FONT_SIZE;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    bool m_wrap = true;
};

}  // namespace mirabelto
