// A sprite shown outside the canvases' own drawing, placed by the object's Transform: in the units
// of its root canvas when it lies under one, else in world units (one world unit is one canvas unit
// of the world view, see SceneRenderer). Sprite displays draw by draw layer (a name
// from the UiSystem's ordered layer list: "Back", "Default", "Main", "Front" unless configured),
// then by depth: a larger world z is further back, so a smaller z is drawn in front.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AlphaTarget.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/render/SpriteSource.h"

namespace mirabelto {

class SpriteRenderer final : public Component, public AlphaTarget, public PictureOwner {
    MIRABELTO_COMPONENT(SpriteRenderer)
  public:
    SpriteRenderer() : m_source(this) {}

    const std::shared_ptr<Sprite>& sprite() const { return m_source.sprite(); }
    // Which texture and set the picture is drawn from.
    const SpriteSource& spriteSource() const { return m_source; }
    bool SetSprite(const std::string& path_, const std::string& atlas_ = {});
    SpriteRenderer& SetSprite(std::shared_ptr<Sprite> sprite_) {
        m_source.Set(std::move(sprite_));
        return *this;
    }
    Color color() const { return m_color; }
    SpriteRenderer& SetColor(Color color_) {
        m_color = color_;
        return *this;
    }
    SpriteRenderer& SetAlpha(float alpha_) {
        m_color.a = alpha_;
        return *this;
    }
    void SetAnimatedAlpha(float alpha_) override;
    const std::string& sortingLayer() const { return m_layer; }
    SpriteRenderer& SetSortingLayer(std::string layer_) {
        m_layer = std::move(layer_);
        return *this;
    }
    bool flipX() const { return m_flipX; }
    bool flipY() const { return m_flipY; }
    SpriteRenderer& SetFlip(bool x_, bool y_) {
        m_flipX = x_;
        m_flipY = y_;
        return *this;
    }

    // The sprite's rectangle in the object's local space (its pivot at the origin).
    Rect LocalRect() const;
    // toScreen_: the object's local space -> viewport pixels.
    void Draw(RenderDevice& device_, const Affine2& toScreen_);

    // Active and enabled sprite displays, in the order they were enabled.
    static const std::vector<SpriteRenderer*>& Enabled();

    void Deserialize(FieldReader& fields_) override;

    const GameObject* pictureObject() const override { return &gameObject(); }
    Rect pictureRect() const override { return LocalRect(); }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    SpriteSource m_source;
    Color m_color;
    std::string m_layer = "Default";
    bool m_flipX = false, m_flipY = false;
};

}  // namespace mirabelto
