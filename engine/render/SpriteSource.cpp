#include "engine/render/SpriteSource.h"

#include "engine/assets/SpriteAtlas.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/PictureScale.h"

namespace mirabelto {

bool SpriteSource::Set(const std::string& atlas_, const std::string& path_, const std::string& where_) {
    m_atlas = atlas_;
    m_path = path_;
    m_device = nullptr;
    m_texture = 0;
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
    preload();
}

void SpriteSource::preload() {
    // While the scene that shows the picture loads, not on the first frame that draws it.
    if (!Engine::Exists()) return;
    if (RenderDevice* device = Engine::Get().GetService<RenderDevice>()) Texture(*device);
}

TextureId SpriteSource::Texture(RenderDevice& device_) {
    if (!m_sprite) return 0;
    const int scale = PictureScale::Current();
    if (m_device != &device_ || m_scale != scale) {
        m_device = &device_;
        m_scale = scale;
        const Sprite::Texels& set = m_sprite->Best(scale);
        m_shown = set.scale;
        m_src = set.rect;
        m_texture = device_.LoadTexture(set.file);
    }
    return m_texture;
}

}  // namespace mirabelto
