// Many sprites cut from one image. The asset "<path>.json" reads
//   { "image": "InGame.png",
//     "sprites": { "normal_1": { "x": 0, "y": 0, "w": 200, "h": 260 },
//                  "arrow":    { "x": 200, "y": 0, "w": 64, "h": 64, "pivot": [0.5, 0] } } }
// The image path is relative to the JSON file (no "..", not absolute); rectangles are pixels with
// the origin at the image's top-left and must lie inside it; "pivot" defaults to the centre.
// A larger set of the same art sits beside it as "<path>@2x.json" (and @3x) with "scale": 2 and
// rectangles in its own image's pixels; its sprites are found through Sprite::At.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"

namespace mirabelto {

class AssetStore;

class SpriteAtlas {
  public:
    static std::vector<std::string> Extensions() { return {".json"}; }
    // nullptr with one Log::Error line when the document, its image or any rectangle is bad: a
    // half-read atlas would show wrong pieces of art, which is worse than none.
    static std::shared_ptr<SpriteAtlas> LoadFile(const std::string& file_, const std::string& path_);

    // The sprite of that name, shared by every caller; nullptr when the atlas has none.
    std::shared_ptr<Sprite> GetSprite(const std::string& name_) const;
    std::vector<std::string> SpriteNames() const;
    const std::string& imageFile() const { return m_imageFile; }
    IntSize imageSize() const { return m_imageSize; }

    // A sprite by reference: "SpriteAtlas/InGame#normal_1" is a sprite of an atlas, anything else
    // the path of a ".png" sprite. nullptr when either part is missing.
    static std::shared_ptr<Sprite> LoadSprite(AssetStore& store_, const std::string& ref_);

  private:
    std::string m_imageFile;
    IntSize m_imageSize;
    std::map<std::string, std::shared_ptr<Sprite>> m_sprites;
};

}  // namespace mirabelto
