// The sprite a graphic shows, by reference as content names it: a ".png" sprite path
// ("Sprite/Img/Home/BtnStart"), an atlas with a sprite name in it ("SpriteAtlas/InGame" +
// "normal_1"), or "SpriteAtlas/InGame#normal_1". Resolved through the engine's asset store when
// set; a reference that does not resolve is logged once and shows nothing. The texture is asked of
// the engine's render device when the sprite is set (the device decides when to decode it); its id
// is kept per device, so a frame costs no look-up. The texture is the picture in the set the screen
// takes now (PictureScale); a change of set (a window moved to the whole screen) loads that set's.
#pragma once

#include <memory>
#include <string>

#include "engine/assets/Sprite.h"
#include "engine/render/RenderDevice.h"

namespace mirabelto {

class SpriteSource {
  public:
    // false when the reference does not resolve: logged with `where_` naming the owner, or left to
    // the caller when `where_` is empty. An empty path clears the sprite.
    bool Set(const std::string& atlas_, const std::string& path_, const std::string& where_);
    void Set(std::shared_ptr<Sprite> sprite_);

    const std::shared_ptr<Sprite>& sprite() const { return m_sprite; }
    // Whether a reference was given at all (a missing sprite then draws nothing).
    bool referenced() const { return m_referenced; }
    const std::string& path() const { return m_path; }
    const std::string& atlas() const { return m_atlas; }
    // The sprite's texture on `device_`; 0 without a sprite or when the device cannot load it.
    TextureId Texture(RenderDevice& device_);
    // The sprite's rectangle in the texels of the texture Texture() returned last.
    Rect SourceRect() const { return m_src; }
    // The set that texture is from (1 before any).
    int shownScale() const { return m_shown; }

  private:
    void preload();

    std::string m_atlas, m_path;
    std::shared_ptr<Sprite> m_sprite;
    bool m_referenced = false;
    RenderDevice* m_device = nullptr;
    TextureId m_texture = 0;
    int m_scale = 0;  // the set asked for when the texture was loaded
    int m_shown = 1;  // the set it came from
    Rect m_src;
};

}  // namespace mirabelto
