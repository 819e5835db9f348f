/*
 * Shows a string, given literally or looked up by a localization key, as one textured quad aligned
 * in the object's rectangle. SetText, SetKey and OnLanguageChanged all end in showText, which
 * stores the string; Draw later asks the device for a texture of it. Draw measures in two units:
 * pixels for the texture and local units for the quad, with the matrix's scale converting between
 * them.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/render/QuadBuilder.h"
#include "engine/scene/FieldReader.h"

namespace mirabelto {
namespace {
// The order matters: ParseAnchor casts the index to TextAnchor, and Draw takes the row as index /
// 3 and the column as index % 3.
constexpr const char* AnchorNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                       "MiddleLeft", "MiddleCenter", "MiddleRight",
                                       "LowerLeft",  "LowerCenter",  "LowerRight"};
}

Text& Text::SetText(std::string text_) {
    // Dropping the key keeps the next language change from overwriting the literal text.
    m_key.clear();
    showText(std::move(text_));
    return *this;
}

Text& Text::SetKey(std::string key_) {
    // The key is kept so that OnLanguageChanged can look it up again.
    m_key = std::move(key_);
    showText(Localization::Text(m_key));
    return *this;
}

void Text::OnLanguageChanged() {
    if (!m_key.empty()) showText(Localization::Text(m_key));
}

void Text::showText(std::string text_) {
    // Setting the same text again ends here, so it leaves no second trace line.
    if (text_ == m_text) return;
    m_text = std::move(text_);
    if (Trace::Enabled()) Trace::Emit("text", {{"object", gameObject().name()}, {"text", m_text}});
}

// On an unknown name out_ is left untouched, which lets Deserialize keep the current alignment.
bool Text::ParseAnchor(const std::string& name_, TextAnchor& out_) {
    for (int i = 0; i < 9; ++i)
        if (name_ == AnchorNames[i]) {
            out_ = TextAnchor(i);
            return true;
        }
    return false;
}

void Text::Draw(RenderDevice& device_, const Affine2& toScreen_) {
    // Reset first, so each early return below reports a size of zero rather than that of an
    // earlier draw.
    m_shownSize = {};
    if (m_text.empty()) return;
    const RectTransform* rt = gameObject().rectTransform();
    if (!rt) return;
    const float scale = PixelScale(toScreen_);
    // Also guards the divisions by scale further down.
    if (scale <= 0) return;
    const Rect rect = rt->LocalRect();
    // Rasterised at the size it lands on screen, so the text stays crisp on any resolution.
    const int pixelSize = std::max(1, int(std::lround(float(m_fontSize) * scale)));
    // In pixels, as the texture is. 0 stands for no wrapping, so a very narrow rectangle is held
    // at 1 instead of switching wrapping off.
    const int wrapWidth = m_wrap ? std::max(1, int(std::floor(rect.w * scale))) : 0;
    // LowerCenter is index 7, giving column 1 and row 2.
    const int col = int(m_alignment) % 3, row = int(m_alignment) / 3;
    // The block goes where the alignment says, and each line inside it the same way.
    const TextAlign lines = col == 0 ? TextAlign::Left : col == 1 ? TextAlign::Center : TextAlign::Right;
    IntSize size;
    const TextureId tex = device_.TextTexture(m_text, pixelSize, wrapWidth, lines, &size, m_fontStyle);
    if (tex == 0 || size.w <= 0 || size.h <= 0) return;
    // Back to local units, because toScreen_ scales the quad up again: 300 pixels at scale 2 are
    // 150 units.
    const float w = float(size.w) / scale, h = float(size.h) / scale;
    m_shownSize = {w, h};
    // A block 150 wide centred in a rectangle 200 wide starts 25 in. Text larger than the
    // rectangle overhangs it: on both sides when centred, otherwise on the side opposite the
    // alignment.
    const float x = col == 0 ? rect.x : col == 1 ? rect.x + (rect.w - w) * 0.5f : rect.x + rect.w - w;
    // Local y points up, so the top row is the one measured from rect.y + rect.h.
    const float y = row == 0 ? rect.y + rect.h - h : row == 1 ? rect.y + (rect.h - h) * 0.5f : rect.y;
    if (m_outlineWidth > 0) {
        // The letters again in the outline colour, shifted round a circle under them: a border
        // without a second rasterisation.
        const Rect src{0, 0, float(size.w), float(size.h)};
        Color outline = m_outlineColor;
        // Scaled by the text's own alpha, so the outline fades along with the letters.
        outline.a *= color().a;
        for (int i = 0; i < 12; ++i) {
            // Steps of 30 degrees: i = 3 shifts the copy straight along y by the outline width.
            // That width is in local units, so it grows with the text on larger screens.
            const float a = float(i) * 3.14159265f / 6.0f;
            const float dx = std::cos(a) * m_outlineWidth, dy = std::sin(a) * m_outlineWidth;
            device_.Draw(MakeQuad(toScreen_, {x + dx, y + dy, w, h}, src, tex, outline));
        }
    }
    device_.Draw(MakeQuad(toScreen_, {x, y, w, h}, {0, 0, float(size.w), float(size.h)}, tex, color()));
}

void Text::Deserialize(FieldReader& fields_) {
    readGraphicFields(fields_);
    fields_.Read("text", m_text);
    std::string key;
    // A key that is not empty wins over the "text" field read above.
    if (fields_.Read("key", key) && !key.empty()) {
        m_key = std::move(key);
        // Read before the object is named in a scene: no trace line, as for a "text" field.
        m_text = Localization::Text(m_key);
    }
    std::string font;
    if (fields_.Read("font", font)) {
        if (font == "Bold")
            m_fontStyle = FontStyle::Bold;
        else if (font == "Regular")
            m_fontStyle = FontStyle::Regular;
        else
            fields_.Error("unknown font \"" + font + "\"; kept Regular");
    }
    int size = m_fontSize;
    if (fields_.Read("fontSize", size)) SetFontSize(size);
    std::string align;
    if (fields_.Read("alignment", align) && !ParseAnchor(align, m_alignment))
        fields_.Error("unknown alignment \"" + align + "\"; kept UpperLeft");
    fields_.Read("wrap", m_wrap);
    fields_.Read("outlineWidth", m_outlineWidth);
    fields_.Read("outlineColor", m_outlineColor);
}

}  // namespace mirabelto
