// The sprite a graphic shows, by reference as content names it: a ".png" sprite path
// ("Sprite/Img/Home/BtnStart"), an atlas with a sprite name in it ("SpriteAtlas/InGame" +
// "normal_1"), or "SpriteAtlas/InGame#normal_1". Resolved through the engine's asset store when
// set; a reference that does not resolve is logged once and shows nothing. The texture is asked of
// the engine's render device when the sprite is set (the device decides when to decode it); its id
// is kept per device, so a frame costs no look-up.
//
// The texture is the picture in the set its size on screen needs (PictureScale::ForPixels): each
// draw tells the pixels per 1x texel it lands at, a comparison of two numbers, and only a change of
// set loads a texture. The choice only ever grows while the screen keeps its size: a picture whose
// scale animates (a pop, a character stepping forward) takes the set of the largest size it was
// shown at and keeps it, so it never switches textures back and forth. A new screen size (a window
// moved to the whole screen) or a new sprite chooses afresh.
//
// A picture with an owner (PictureOwner) is loaded, so decoded ahead where the device does, at the
// end of the frame it was set in (PrepareSetPictures), when its object is placed and its size on
// screen is known, in the order the pictures were set; one without is loaded at once in the
// screen's set.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/assets/Sprite.h"
#include "engine/render/RenderDevice.h"

namespace mirabelto {

class GameObject;

// What shows a picture: its object and the rectangle, in the object's local units, the picture
// covers there.
class PictureOwner {
  public:
    virtual const GameObject* pictureObject() const = 0;
    virtual Rect pictureRect() const = 0;

  protected:
    ~PictureOwner() = default;
};

class SpriteSource {
  public:
    SpriteSource() = default;
    explicit SpriteSource(const PictureOwner* owner_) : m_owner(owner_) {}
    ~SpriteSource();
    SpriteSource(const SpriteSource&) = delete;
    SpriteSource& operator=(const SpriteSource&) = delete;

    // false when the reference does not resolve: logged with `where_` naming the owner, or left to
    // the caller when `where_` is empty. An empty path clears the sprite.
    bool Set(const std::string& atlas_, const std::string& path_, const std::string& where_);
    void Set(std::shared_ptr<Sprite> sprite_);

    const std::shared_ptr<Sprite>& sprite() const { return m_sprite; }
    // Whether a reference was given at all (a missing sprite then draws nothing).
    bool referenced() const { return m_referenced; }
    const std::string& path() const { return m_path; }
    const std::string& atlas() const { return m_atlas; }
    // The sprite's texture on `device_` for a draw at `pixelsPerTexel_` screen pixels per texel of
    // the 1x picture (see PixelsPerTexel); 0 without a sprite or when the device cannot load it.
    TextureId Texture(RenderDevice& device_, float pixelsPerTexel_);
    // Screen pixels per 1x texel of a picture `units_` large drawn over `shown_` (local units)
    // through `toScreen_`: the larger of the two directions.
    static float PixelsPerTexel(const Affine2& toScreen_, const Rect& shown_, Vec2 units_);
    // Loads the pictures with an owner set since the last call, in that order, each in the set
    // its place on screen needs; `toScreen_` gives an object's local space -> viewport pixels.
    static void PrepareSetPictures(RenderDevice& device_,
                                   const std::function<Affine2(const GameObject&)>& toScreen_);
    // The sprite's rectangle in the texels of the texture Texture() returned last.
    Rect SourceRect() const { return m_src; }
    // The set that texture is from (1 before any).
    int shownScale() const { return m_shown; }

  private:
    void preload();
    void load(RenderDevice& device_, int set_);

    const PictureOwner* m_owner = nullptr;
    bool m_pending = false;  // waits for PrepareSetPictures
    IntSize m_screen{0, 0};  // the screen the choice was made for
    int m_largest = 0;       // the set cap it was made under
    std::string m_atlas, m_path;
    std::shared_ptr<Sprite> m_sprite;
    bool m_referenced = false;
    RenderDevice* m_device = nullptr;
    TextureId m_texture = 0;
    int m_scale = 0;  // the set chosen: the largest any draw since the last choice needed
    int m_shown = 1;  // the set the texture came from (smaller when that set lacks the picture)
    Rect m_src;
};

}  // namespace mirabelto
