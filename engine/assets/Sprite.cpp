#include "engine/assets/Sprite.h"

#include "engine/assets/AssetPath.h"
#include "engine/assets/PngSize.h"
#include "engine/core/Log.h"

namespace mirabelto {

Sprite::Sprite(std::string name_, std::string textureFile_, Rect rect_, Vec2 pivot_)
    : m_name(std::move(name_)), m_textureFile(std::move(textureFile_)), m_rect(rect_), m_pivot(pivot_) {}

std::shared_ptr<Sprite> Sprite::LoadFile(const std::string& file_, const std::string& path_) {
    std::string why;
    const auto size = ReadPngSize(file_, &why);
    if (!size) {
        Log::Error(path_ + ": " + file_ + " " + why);
        return nullptr;
    }
    return std::make_shared<Sprite>(AssetName(path_), file_, Rect{0, 0, float(size->w), float(size->h)});
}

}  // namespace mirabelto
