// Base of everything a canvas draws and the pointer can hit: a colour (with alpha) and a
// raycast-target flag. The UiSystem draws graphics of active objects in hierarchy order and
// hit-tests them in the reverse order; a disabled graphic is neither drawn nor hit.
#pragma once

#include "engine/anim/AlphaTarget.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace mirabelto {

class RenderDevice;

class Graphic : public Component, public AlphaTarget {
  public:
    Graphic();
    ~Graphic() override;
    // The component as a Graphic, or nullptr. Drawing and hit-testing ask this of every component
    // of every node each frame; a table look-up is far cheaper there than a dynamic_cast.
    static Graphic* Of(const Component& component_);

    Color color() const { return m_color; }
    Graphic& SetColor(Color color_) {
        m_color = color_;
        return *this;
    }
    float alpha() const { return m_color.a; }
    Graphic& SetAlpha(float alpha_) {
        m_color.a = alpha_;
        return *this;
    }
    // Animation clips fade graphics through this; clamped to 0..1.
    void SetAnimatedAlpha(float alpha_) override;
    bool raycastTarget() const { return m_raycastTarget; }
    Graphic& SetRaycastTarget(bool target_) {
        m_raycastTarget = target_;
        return *this;
    }

    // Draws the graphic; toScreen_ maps the object's local space to viewport pixels.
    virtual void Draw(RenderDevice& device_, const Affine2& toScreen_) = 0;
    // Whether a point in the object's local space hits the graphic (its rectangle by default).
    virtual bool HitLocal(Vec2 localPoint_) const;

  protected:
    // "color" and "raycastTarget".
    void readGraphicFields(FieldReader& fields_);

  private:
    Color m_color;
    bool m_raycastTarget = true;
};

}  // namespace mirabelto
