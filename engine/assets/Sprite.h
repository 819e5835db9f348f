// A sprite: a rectangle of one texture, with its size in canvas units and a pivot. A ".png" asset is
// a sprite covering its whole image; SpriteAtlas hands out sprites that cover part of one.
// Drawing is the render device's business: it loads the texture by textureFile().
//
// The art is rendered at 1x, 2x and 3x (tools/art): "Home/BtnStart.png" has "Home/BtnStart@2x.png"
// beside it, an atlas "InGame.json" has "InGame@2x.json". The sprite's own file, rectangle, size and
// pivot are the 1x ones, so layouts never depend on the set drawn; At(scale) finds the same picture
// in a larger set, whose rectangle covers the same units with `scale` texels each.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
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
    // Canvas units; one texture pixel of the 1x picture is one unit.
    Vec2 size() const { return {m_rect.w, m_rect.h}; }
    Vec2 pivot() const { return m_pivot; }

    // The picture in one set: its file and its rectangle there in texels.
    struct Texels {
        int scale = 1;
        std::string file;
        Rect rect;
    };
    // Looks a set up: the picture there, or nothing when that set lacks it.
    using Finder = std::function<std::optional<Texels>(int scale_)>;
    void SetFinder(Finder finder_) { m_finder = std::move(finder_); }

    // The picture in set `scale_` (1 is the sprite's own file and rectangle); nullptr when that
    // set has none. Each set is looked up once.
    const Texels* At(int scale_) const;
    // The largest set up to `scale_` that has the picture, 1 at the least. The first picture found
    // missing from a set is logged once per run and set: a content folder built without that set
    // draws at the next smaller one.
    const Texels& Best(int scale_) const;

    // Whether a picture `found_` texels large fits a set of `scale_` for `units_` (the 1x size):
    // within one texel of the exact multiple, as the renderer rounds an SVG's size.
    static bool FitsSet(Vec2 units_, int scale_, IntSize found_);
    // Best() says again for a set it already reported (each engine's run says once).
    static void ForgetReportedSets();

  private:
    std::string m_name;
    std::string m_textureFile;
    Rect m_rect;
    Vec2 m_pivot;
    Texels m_own;
    Finder m_finder;
    mutable std::map<int, std::optional<Texels>> m_sets;
};

}  // namespace mirabelto
