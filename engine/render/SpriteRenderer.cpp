/*
 * Places a sprite with its pivot at the object's origin and keeps the shared list of enabled
 * sprite displays. Draw takes the quad from LocalRect and the texture from m_source, which picks
 * one by the size on screen. OnEnable and OnDisable maintain the list that Enabled hands out.
 */
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/QuadBuilder.h"
#include "engine/scene/FieldReader.h"

namespace mirabelto {
namespace {
// OnDisable runs before any sprite display is destroyed, so the list never dangles.
std::vector<SpriteRenderer*>& enabledRenderers() {
    static std::vector<SpriteRenderer*> list;
    return list;
}
}  // namespace

const std::vector<SpriteRenderer*>& SpriteRenderer::Enabled() {
    return enabledRenderers();
}

bool SpriteRenderer::SetSprite(const std::string& path_, const std::string& atlas_) {
    return m_source.Set(atlas_, path_, "SpriteRenderer");
}

// Clamped to 0..1, so an animated 1.2 is stored as 1; SetAlpha stores its value as given.
void SpriteRenderer::SetAnimatedAlpha(float alpha_) {
    m_color.a = std::clamp(alpha_, 0.0f, 1.0f);
}

// A 100 x 50 sprite with pivot (0.5, 0) gives x -50, y 0, width 100, height 50. Without a sprite
// the rectangle is empty.
Rect SpriteRenderer::LocalRect() const {
    const std::shared_ptr<Sprite>& s = sprite();
    if (!s) return {};
    const Vec2 size = s->size(), pivot = s->pivot();
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void SpriteRenderer::Draw(RenderDevice& device_, const Affine2& toScreen_) {
    const std::shared_ptr<Sprite>& s = sprite();
    if (!s) return;
    const Rect local = LocalRect();
    // Must come before SourceRect below: Texture may load another set, which also replaces the
    // source rectangle.
    const TextureId tex =
        m_source.Texture(device_, SpriteSource::PixelsPerTexel(toScreen_, local, s->size()));
    if (tex == 0) return;
    Affine2 m = toScreen_;
    // Mirroring about the pivot: the same quad through a mirrored matrix.
    if (m_flipX || m_flipY)
        m = toScreen_ * Affine2::Trs({0, 0}, 0, {m_flipX ? -1.0f : 1.0f, m_flipY ? -1.0f : 1.0f});
    device_.Draw(MakeQuad(m, local, m_source.SourceRect(), tex, m_color));
}

void SpriteRenderer::Deserialize(FieldReader& fields_) {
    fields_.Read("color", m_color);
    fields_.Read("sortingLayer", m_layer);
    fields_.Read("flipX", m_flipX);
    fields_.Read("flipY", m_flipY);
    std::string path, atlas;
    fields_.Read("atlas", atlas);
    // The empty last argument keeps Set from logging, so the failure is reported once, through
    // fields_, with the asset and node in the message.
    if (fields_.Read("sprite", path) && !m_source.Set(atlas, path, {}))
        fields_.Error("sprite \"" + (atlas.empty() ? path : atlas + "#" + path) +
                      "\" not found; nothing is drawn");
}

void SpriteRenderer::OnEnable() {
    enabledRenderers().push_back(this);
}

void SpriteRenderer::OnDisable() {
    std::erase(enabledRenderers(), this);
}

}  // namespace mirabelto
