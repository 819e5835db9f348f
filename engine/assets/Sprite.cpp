/*
 * Gives a sprite its 1x picture at once and finds its larger pictures on demand. LoadFile installs
 * a finder that looks for the @Nx file beside the 1x one; At calls the finder and keeps its
 * answer, and Best walks down through At until a set has the picture. Because answers are kept, a
 * finder has to be set before the first lookup.
 */
#include "engine/assets/Sprite.h"

#include <cmath>
#include <filesystem>
#include <mutex>
#include <set>

#include "engine/assets/AssetPath.h"
#include "engine/assets/PngSize.h"
#include "engine/core/Log.h"

namespace mirabelto {
namespace {

// Guards g_reported, which all sprites in the process share.
std::mutex g_reportedMutex;
std::set<int> g_reported;

// "Home/BtnStart.png" -> "Home/BtnStart@2x.png".
std::string setFile(const std::string& file_, int scale_) {
    const std::filesystem::path p(file_);
    return (p.parent_path() /
            (p.stem().string() + "@" + std::to_string(scale_) + "x" + p.extension().string()))
        .string();
}

}  // namespace

// m_own copies the members, not the parameters, since textureFile_ has been moved from by then.
// This relies on m_own being declared after m_textureFile and m_rect.
Sprite::Sprite(std::string name_, std::string textureFile_, Rect rect_, Vec2 pivot_)
    : m_name(std::move(name_)),
      m_textureFile(std::move(textureFile_)),
      m_rect(rect_),
      m_pivot(pivot_),
      m_own{1, m_textureFile, m_rect} {}

std::shared_ptr<Sprite> Sprite::LoadFile(const std::string& file_, const std::string& path_) {
    std::string why;
    const auto size = ReadPngSize(file_, &why);
    if (!size) {
        Log::Error(path_ + ": " + file_ + " " + why);
        return nullptr;
    }
    auto sprite =
        std::make_shared<Sprite>(AssetName(path_), file_, Rect{0, 0, float(size->w), float(size->h)});
    const Vec2 units{float(size->w), float(size->h)};
    // Captures copies of the paths and size, not the sprite: a shared_ptr to it held in its own
    // finder would keep it alive forever.
    sprite->SetFinder([file_, path_, units](int scale_) -> std::optional<Texels> {
        const std::string file = setFile(file_, scale_);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
        std::string bad;
        const auto found = ReadPngSize(file, &bad);
        if (!found) {
            Log::Error(path_ + ": " + file + " " + bad + "; its " + std::to_string(scale_) +
                       "x set is not used");
            return std::nullopt;
        }
        if (!FitsSet(units, scale_, *found)) {
            Log::Error(path_ + ": " + file + " is " + std::to_string(found->w) + "x" +
                       std::to_string(found->h) + ", not " + std::to_string(scale_) +
                       " times the 1x picture; its " + std::to_string(scale_) + "x set is not used");
            return std::nullopt;
        }
        return Texels{scale_, file, Rect{0, 0, float(found->w), float(found->h)}};
    });
    return sprite;
}

// A picture 101 units wide may be 201 to 203 texels wide at 2x.
bool Sprite::FitsSet(Vec2 units_, int scale_, IntSize found_) {
    return std::abs(float(found_.w) - units_.x * float(scale_)) <= 1.0f &&
           std::abs(float(found_.h) - units_.y * float(scale_)) <= 1.0f;
}

void Sprite::ForgetReportedSets() {
    std::lock_guard<std::mutex> lock(g_reportedMutex);
    g_reported.clear();
}

const Sprite::Texels* Sprite::At(int scale_) const {
    if (scale_ <= 1) return &m_own;
    auto it = m_sets.find(scale_);
    // A miss is stored as an empty optional, so the finder and its errors run once per scale. Map
    // entries do not move, so pointers handed out earlier stay valid as other sets are added.
    if (it == m_sets.end())
        it = m_sets.emplace(scale_, m_finder ? m_finder(scale_) : std::optional<Texels>{}).first;
    return it->second ? &*it->second : nullptr;
}

const Sprite::Texels& Sprite::Best(int scale_) const {
    // Asked for 3 with only a 2x file present, this tries 3, reports it and returns the 2x
    // picture.
    for (int s = scale_; s > 1; --s) {
        if (const Texels* t = At(s)) return *t;
        // Once per set and run: a whole set missing would otherwise say so for every picture.
        std::lock_guard<std::mutex> lock(g_reportedMutex);
        if (g_reported.insert(s).second)
            Log::Error("pictures: the " + std::to_string(s) + "x set has no \"" + m_name + "\" (" +
                       setFile(m_textureFile, s) +
                       "); it and any other picture that set lacks are drawn from a smaller set");
    }
    return m_own;
}

}  // namespace mirabelto
