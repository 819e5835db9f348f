// A sprite: a rectangle of one texture, with its size in canvas units and a pivot. A ".png" asset is
// a sprite covering its whole image; SpriteAtlas hands out sprites that cover part of one.
// Drawing is the render device's business: it loads the texture by textureFile().
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace mirabelto {

class Sprite {
  public:
    static std::vector<std::string> Extensions() { return {".png"}; }
    // The image's size comes from its PNG header. nullptr with one Log::Error line when the file is
    // not a readable PNG.
    static std::shared_ptr<Sprite> LoadFile(const std::string& file_, const std::string& path_);

    // `rect_`: pixels in the texture, origin top-left; `pivot_`: fraction of the size from the
    // bottom-left corner (canvas space is y-up), the centre by default.
    Sprite(std::string name_, std::string textureFile_, Rect rect_, Vec2 pivot_ = {0.5f, 0.5f});

    // The last segment of the asset path, or the sprite's name inside its atlas.
    const std::string& name() const { return m_name; }
    // The image file on disk, as the render device wants it.
    const std::string& textureFile() const { return m_textureFile; }
    Rect rect() const { return m_rect; }
    // Canvas units; one texture pixel is one unit.
    Vec2 size() const { return {m_rect.w, m_rect.h}; }
    Vec2 pivot() const { return m_pivot; }

  private:
    std::string m_name;
    std::string m_textureFile;
    Rect m_rect;
    Vec2 m_pivot;
};

}  // namespace mirabelto
