// Scales a root canvas with the screen: a reference resolution (REFERENCE_CANVAS unless set) and a
// width-or-height match between 0 (fit the width) and 1 (fit the height), blended in log space:
//   scale = exp(lerp(log(screenW / refW), log(screenH / refH), match)),  canvas = screen / scale.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/ReferenceSize.h"

namespace mirabelto {

class CanvasScaler final : public Component {
    MIRABELTO_COMPONENT(CanvasScaler)
  public:
    static constexpr Vec2 DEFAULT_REFERENCE = REFERENCE_CANVAS;

    Vec2 referenceResolution() const { return m_reference; }
    CanvasScaler& SetReferenceResolution(Vec2 reference_);
    float matchWidthOrHeight() const { return m_match; }
    // Clamped to 0..1.
    CanvasScaler& SetMatchWidthOrHeight(float match_);

    // Pixels per canvas unit for `screen_`.
    float ScaleFor(IntSize screen_) const { return Scale(screen_, m_reference, m_match); }
    Vec2 CanvasSizeFor(IntSize screen_) const;
    static float Scale(IntSize screen_, Vec2 reference_, float match_);

    void Deserialize(FieldReader& fields_) override;

  protected:
    void OnEnable() override;

  private:
    void refreshCanvas();

    Vec2 m_reference = DEFAULT_REFERENCE;
    float m_match = 0;
};

}  // namespace mirabelto
