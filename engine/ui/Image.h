// An image: a sprite stretched over its rectangle (or fitted inside it, keeping the sprite's
// aspect, with preserveAspect), tinted by its colour. Without a sprite reference it fills its
// rectangle with the colour (fades, input blockers); with a reference that does not resolve it
// draws nothing. Fields: "sprite" (a ".png" sprite path, or a sprite name with "atlas"),
// "atlas", "color", "raycastTarget", "preserveAspect".
#pragma once

#include <memory>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/render/SpriteSource.h"
#include "engine/ui/Graphic.h"

namespace mirabelto {

class Image final : public Graphic, public PictureOwner {
    MIRABELTO_COMPONENT(Image)
  public:
    Image() : m_source(this) {}

    const std::shared_ptr<Sprite>& sprite() const { return m_source.sprite(); }
    // Which texture and set the picture is drawn from.
    const SpriteSource& spriteSource() const { return m_source; }
    // The reference as content gave it ("" when the sprite was handed over in code).
    const std::string& spritePath() const { return m_source.path(); }
    // By reference (see SpriteSource); false when it does not resolve.
    bool SetSprite(const std::string& path_, const std::string& atlas_ = {});
    Image& SetSprite(std::shared_ptr<Sprite> sprite_) {
        m_source.Set(std::move(sprite_));
        return *this;
    }
    bool preserveAspect() const { return m_preserveAspect; }
    Image& SetPreserveAspect(bool preserve_) {
        m_preserveAspect = preserve_;
        return *this;
    }
    // Sizes the rectangle to the sprite's size in canvas units.
    void SetNativeSize();

    void Draw(RenderDevice& device_, const Affine2& toScreen_) override;
    void Deserialize(FieldReader& fields_) override;

    const GameObject* pictureObject() const override { return &gameObject(); }
    // The rectangle the sprite covers: the element's, or the part of it the fitted sprite fills.
    Rect pictureRect() const override;

  private:
    SpriteSource m_source;
    bool m_preserveAspect = false;
};

}  // namespace mirabelto
