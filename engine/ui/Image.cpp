/*
 * Draws one quad for an element, either a sprite or a plain fill in its colour. The sprite
 * reference lives in m_source, which picks a texture to suit the size on screen; pictureRect
 * decides the area covered, and Draw uses that same area for both the texture choice and the quad.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/QuadBuilder.h"
#include "engine/scene/FieldReader.h"

namespace mirabelto {

bool Image::SetSprite(const std::string& path_, const std::string& atlas_) {
    return m_source.Set(atlas_, path_,
                        Engine::Exists() && awoken() ? gameObject().name() + ":Image" : "Image");
}

void Image::SetNativeSize() {
    RectTransform* rt = gameObject().rectTransform();
    if (!rt || !sprite()) return;
    const Vec2 size = sprite()->size();
    // Only the size the anchors leave to the element can change.
    const Vec2 now = rt->Size();
    // Adds the difference instead of assigning the size, because with stretched anchors the delta
    // is only part of it. A sprite 64 wide on an element now 100 wide with a delta of -20 gives
    // -20 + (64 - 100) = -56.
    rt->SetSizeDelta(rt->sizeDelta() + (size - now));
}

Rect Image::pictureRect() const {
    const RectTransform* rt = gameObject().rectTransform();
    if (!rt) return {};
    Rect r = rt->LocalRect();
    const std::shared_ptr<Sprite>& s = sprite();
    if (s && m_preserveAspect) {
        const Vec2 size = s->size();
        if (size.x > 0 && size.y > 0 && r.w > 0 && r.h > 0) {
            // The smaller ratio makes the whole sprite fit, and the spare room is split evenly. A
            // 50 by 50 sprite in a 200 by 100 rectangle gets k = 2, so it covers 100 by 100, moved
            // in by 50 on the left.
            const float k = std::min(r.w / size.x, r.h / size.y);
            const float w = size.x * k, h = size.y * k;
            r = {r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, w, h};
        }
    }
    return r;
}

void Image::Draw(RenderDevice& device_, const Affine2& toScreen_) {
    const RectTransform* rt = gameObject().rectTransform();
    if (!rt) return;
    const std::shared_ptr<Sprite>& s = sprite();
    if (!s) {
        if (!m_source.referenced()) device_.Draw(MakeQuad(toScreen_, rt->LocalRect(), {}, 0, color()));
        return;
    }
    const Rect r = pictureRect();
    const TextureId tex = m_source.Texture(device_, SpriteSource::PixelsPerTexel(toScreen_, r, s->size()));
    // Texture 0 is what the plain fill above passes, so going on would paint a coloured rectangle
    // in place of the picture.
    if (tex == 0) return;
    device_.Draw(MakeQuad(toScreen_, r, m_source.SourceRect(), tex, color()));
}

void Image::Deserialize(FieldReader& fields_) {
    readGraphicFields(fields_);
    fields_.Read("preserveAspect", m_preserveAspect);
    std::string path, atlas;
    // Read before the sprite because both go into one Set call; an atlas without a sprite field
    // changes nothing.
    fields_.Read("atlas", atlas);
    if (fields_.Read("sprite", path) && !m_source.Set(atlas, path, {}))
        fields_.Error("sprite \"" + (atlas.empty() ? path : atlas + "#" + path) +
                      "\" not found; nothing is drawn");
}

}  // namespace mirabelto
