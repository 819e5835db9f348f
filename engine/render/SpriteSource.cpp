#include "engine/render/SpriteSource.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/assets/SpriteAtlas.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/PictureScale.h"

namespace mirabelto {
namespace {
// Pictures set since the end of the last frame, in the order they were set.
std::vector<SpriteSource*>& setPictures() {
    static std::vector<SpriteSource*> list;
    return list;
}
}  // namespace

SpriteSource::~SpriteSource() {
    if (m_pending) std::erase(setPictures(), this);
}

bool SpriteSource::Set(const std::string& atlas_, const std::string& path_, const std::string& where_) {
    m_atlas = atlas_;
    m_path = path_;
    m_device = nullptr;
    m_texture = 0;
    m_scale = 0;
    m_sprite.reset();
    m_referenced = !path_.empty();
    if (path_.empty()) return true;
    if (!Engine::Exists()) return false;
    // A missing atlas or sprite is an empty result from the store, so this never throws.
    AssetStore& store = Engine::Get().assets();
    if (atlas_.empty()) {
        m_sprite = SpriteAtlas::LoadSprite(store, path_);
    } else if (auto atlas = store.Load<SpriteAtlas>(atlas_)) {
        m_sprite = atlas->GetSprite(path_);
    }
    if (!m_sprite) {
        if (where_.empty()) return false;
        Log::Error(where_ + ": sprite \"" + (atlas_.empty() ? path_ : atlas_ + "#" + path_) +
                   "\" not found; nothing is drawn");
        return false;
    }
    preload();
    return true;
}

void SpriteSource::Set(std::shared_ptr<Sprite> sprite_) {
    m_atlas.clear();
    m_path = sprite_ ? sprite_->name() : std::string();
    m_referenced = sprite_ != nullptr;
    m_sprite = std::move(sprite_);
    m_device = nullptr;
    m_texture = 0;
    m_scale = 0;
    preload();
}

void SpriteSource::preload() {
    // While the scene that shows the picture loads, not on the first frame that draws it.
    if (!Engine::Exists() || !m_sprite) return;
    RenderDevice* device = Engine::Get().GetService<RenderDevice>();
    if (!device) return;
    if (!m_owner) {
        load(*device, PictureScale::Current());
        return;
    }
    // Its object may not be in place yet (a template's copy is put in its slot after it is made).
    if (!m_pending) {
        setPictures().push_back(this);
        m_pending = true;
    }
}

void SpriteSource::load(RenderDevice& device_, int set_) {
    if (m_pending) {
        std::erase(setPictures(), this);
        m_pending = false;
    }
    const PictureScale* pictures = PictureScale::Service();
    m_device = &device_;
    m_scale = set_;
    m_screen = pictures ? pictures->screen : IntSize{};
    m_largest = pictures ? pictures->largest : 1;
    const Sprite::Texels& set = m_sprite->Best(set_);
    m_shown = set.scale;
    m_src = set.rect;
    m_texture = device_.LoadTexture(set.file);
}

TextureId SpriteSource::Texture(RenderDevice& device_, float pixelsPerTexel_) {
    if (!m_sprite) return 0;
    const PictureScale* pictures = PictureScale::Service();
    // Without the service (no UI) every picture is 1x.
    const int want = pictures ? PictureScale::ForPixels(pixelsPerTexel_, pictures->largest) : 1;
    // Another device (a second window drawing the same frame) keeps the choice, so both draw alike.
    const bool afresh =
        m_scale == 0 || (pictures && (pictures->screen != m_screen || pictures->largest != m_largest));
    const int set = afresh ? want : std::max(want, m_scale);
    if (m_device != &device_ || set != m_scale) load(device_, set);
    return m_texture;
}

float SpriteSource::PixelsPerTexel(const Affine2& toScreen_, const Rect& shown_, Vec2 units_) {
    if (units_.x <= 0 || units_.y <= 0) return 0;
    const float x = std::hypot(toScreen_.a, toScreen_.b) * std::abs(shown_.w) / units_.x;
    const float y = std::hypot(toScreen_.c, toScreen_.d) * std::abs(shown_.h) / units_.y;
    return std::max(x, y);
}

void SpriteSource::PrepareSetPictures(RenderDevice& device_,
                                      const std::function<Affine2(const GameObject&)>& toScreen_) {
    std::vector<SpriteSource*> list;
    list.swap(setPictures());
    for (SpriteSource* s : list) s->m_pending = false;
    for (SpriteSource* s : list) {
        const GameObject* object = s->m_owner ? s->m_owner->pictureObject() : nullptr;
        if (!s->m_sprite || !object) continue;
        s->Texture(device_,
                   PixelsPerTexel(toScreen_(*object), s->m_owner->pictureRect(), s->m_sprite->size()));
    }
}

}  // namespace mirabelto
