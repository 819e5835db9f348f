/*
 * Reads an atlas document into a checked Sheet and makes one Sprite for each entry in it. LoadFile
 * builds the 1x sprites straight away and gives each a finder into a shared AtlasSets, which reads
 * the @Nx documents through the same readSheet when a sprite first asks for that scale. One bad
 * entry rejects its whole sheet. For the 1x document that means no atlas, for a larger one only
 * that the set is unused.
 */
#include "engine/assets/SpriteAtlas.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonFile.h"
#include "engine/assets/PngSize.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Log.h"

namespace mirabelto {
namespace {

// On failure why_ gets the end of a sentence that readSheet starts with the sprite's name. out_
// and pivot_ count only when the result is true.
bool readRect(const nlohmann::json& entry_, Rect& out_, Vec2& pivot_, std::string& why_) {
    if (!entry_.is_object()) {
        why_ = "is not an object";
        return false;
    }
    float v[4];
    const char* keys[4] = {"x", "y", "w", "h"};
    for (int i = 0; i < 4; ++i) {
        auto it = entry_.find(keys[i]);
        if (it == entry_.end() || !it->is_number()) {
            why_ = std::string("needs a number \"") + keys[i] + "\"";
            return false;
        }
        v[i] = it->get<float>();
    }
    // A width beyond float range passes here as infinity; the bounds check in readSheet then
    // refuses it.
    if (v[0] < 0 || v[1] < 0 || v[2] <= 0 || v[3] <= 0) {
        why_ = "has a negative position or an empty size";
        return false;
    }
    out_ = {v[0], v[1], v[2], v[3]};
    pivot_ = {0.5f, 0.5f};
    if (auto it = entry_.find("pivot"); it != entry_.end()) {
        if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) {
            why_ = "has a \"pivot\" that is not [x, y]";
            return false;
        }
        pivot_ = {(*it)[0].get<float>(), (*it)[1].get<float>()};
        // Beyond float range (1e39) a pivot is infinity and would put the sprite nowhere.
        if (!std::isfinite(pivot_.x) || !std::isfinite(pivot_.y)) {
            why_ = "has a \"pivot\" beyond float range";
            return false;
        }
    }
    return true;
}

// One atlas document read and checked: its image and every sprite's rectangle and pivot.
struct Sheet {
    std::string imageFile;
    IntSize imageSize;
    int scale = 1;
    std::map<std::string, std::pair<Rect, Vec2>> sprites;
};

// nullopt with one Log::Error line naming `path_` when the document, its image or a rectangle is bad.
std::optional<Sheet> readSheet(const std::string& file_, const std::string& path_) {
    auto doc = ReadJsonFile(file_);
    if (!doc) return std::nullopt;
    auto bad = [&](const std::string& why_) -> std::optional<Sheet> {
        Log::Error(path_ + ": atlas " + why_);
        return std::nullopt;
    };
    if (!doc->is_object()) return bad("must be a JSON object");
    auto image = doc->find("image");
    if (image == doc->end() || !image->is_string()) return bad("needs an \"image\" text");
    // Read relative to the atlas document's own folder, so each @Nx document names its own image.
    const std::string imageRel = image->get<std::string>();
    // The atlas is content too: its image may not point outside the content folders.
    if (!AssetStore::SafePath(imageRel))
        return bad("image \"" + imageRel + "\" is not a plain relative path");
    auto sprites = doc->find("sprites");
    if (sprites == doc->end() || !sprites->is_object()) return bad("needs a \"sprites\" object");
    Sheet sheet;
    // Without a "scale" the sheet counts as 1x. An @2x document therefore has to state 2, or
    // AtlasSets::read turns it away.
    if (auto scale = doc->find("scale"); scale != doc->end()) {
        if (!scale->is_number_integer() || scale->get<int>() < 1 || scale->get<int>() > 8)
            return bad("has a \"scale\" that is not a whole number from 1 to 8");
        sheet.scale = scale->get<int>();
    }

    sheet.imageFile = (std::filesystem::path(file_).parent_path() / imageRel).string();
    std::string why;
    // The size comes from the image's header, so the rectangles below are checked against the real
    // picture and not against a figure in the document.
    const auto size = ReadPngSize(sheet.imageFile, &why);
    if (!size) return bad("image " + sheet.imageFile + " " + why);
    sheet.imageSize = *size;

    for (auto it = sprites->begin(); it != sprites->end(); ++it) {
        Rect rect;
        Vec2 pivot;
        if (!readRect(it.value(), rect, pivot, why)) return bad("sprite \"" + it.key() + "\" " + why);
        // Touching the edge is allowed: in an image 64 wide, x 32 with w 32 fits and x 33 with w
        // 32 does not.
        if (rect.x + rect.w > float(size->w) || rect.y + rect.h > float(size->h))
            return bad("sprite \"" + it.key() + "\" lies outside its " + std::to_string(size->w) + "x" +
                       std::to_string(size->h) + " image");
        sheet.sprites[it.key()] = {rect, pivot};
    }
    return sheet;
}

// The larger sets of one atlas ("InGame@2x.json" beside "InGame.json"), each read the first time a
// sprite of it is asked for. Its sprites share it; it holds none of them.
class AtlasSets {
  public:
    AtlasSets(std::string file_, std::string path_) : m_file(std::move(file_)), m_path(std::move(path_)) {}

    // units_ is the sprite's 1x size. Nothing comes back when the set, the name in it or a fitting
    // size is missing, and Sprite::Best then moves on to a smaller set.
    std::optional<Sprite::Texels> Find(int scale_, const std::string& name_, Vec2 units_) {
        auto it = m_sheets.find(scale_);
        // A missing or bad sheet is stored as an empty optional too, so a set is read, and its
        // errors logged, once for the whole atlas and not once per sprite.
        if (it == m_sheets.end()) it = m_sheets.emplace(scale_, read(scale_)).first;
        if (!it->second) return std::nullopt;
        const Sheet& sheet = *it->second;
        auto entry = sheet.sprites.find(name_);
        if (entry == sheet.sprites.end()) return std::nullopt;
        const Rect r = entry->second.first;
        // A sprite of 40 x 20 units needs about 80 x 40 texels at 2x, give or take one each way. A
        // misfit drops only this sprite from the set.
        if (!Sprite::FitsSet(units_, scale_, IntSize{int(r.w), int(r.h)})) {
            Log::Error(m_path + "@" + std::to_string(scale_) + "x: sprite \"" + name_ + "\" is not " +
                       std::to_string(scale_) + " times its 1x size; that set is not used for it");
            return std::nullopt;
        }
        return Sprite::Texels{scale_, sheet.imageFile, r};
    }

  private:
    std::optional<Sheet> read(int scale_) const {
        const std::filesystem::path p(m_file);
        const std::string file = (p.parent_path() / (p.stem().string() + "@" + std::to_string(scale_) + "x" +
                                                     p.extension().string()))
                                     .string();
        // The error_code overload makes a file system error count as a missing file where the
        // other would throw. Nothing is logged here, as Best reports absent sets.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
        const std::string path = m_path + "@" + std::to_string(scale_) + "x";
        std::optional<Sheet> sheet = readSheet(file, path);
        // The number in the file name and the one in the document have to agree, since Find labels
        // its texels with the scale asked for.
        if (sheet && sheet->scale != scale_) {
            Log::Error(path + ": atlas says \"scale\": " + std::to_string(sheet->scale) +
                       "; that set is not used");
            return std::nullopt;
        }
        return sheet;
    }

    std::string m_file, m_path;
    std::map<int, std::optional<Sheet>> m_sheets;
};

}  // namespace

std::shared_ptr<SpriteAtlas> SpriteAtlas::LoadFile(const std::string& file_, const std::string& path_) {
    std::optional<Sheet> sheet = readSheet(file_, path_);
    if (!sheet) return nullptr;
    // One pixel of this sheet is one canvas unit, so a 2x sheet loaded here would double the size
    // of its sprites in layouts.
    if (sheet->scale != 1) {
        Log::Error(path_ + ": atlas says \"scale\": " + std::to_string(sheet->scale) +
                   "; only a larger set (a file named @Nx) may be drawn at more texels a unit");
        return nullptr;
    }
    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->m_imageFile = sheet->imageFile;
    atlas->m_imageSize = sheet->imageSize;
    // Owned jointly by the finders below, so it lives as long as any sprite does, even after the
    // atlas is gone.
    auto sets = std::make_shared<AtlasSets>(file_, path_);
    for (const auto& item : sheet->sprites) {
        const std::string& name = item.first;
        const Rect rect = item.second.first;
        auto sprite = std::make_shared<Sprite>(name, atlas->m_imageFile, rect, item.second.second);
        const Vec2 units{rect.w, rect.h};
        // name refers into the local sheet, but the capture copies the string, so the finder can
        // run long after LoadFile returns.
        sprite->SetFinder([sets, name, units](int scale_) { return sets->Find(scale_, name, units); });
        atlas->m_sprites[name] = std::move(sprite);
    }
    return atlas;
}

// An unknown name gives nullptr without a log line; the caller decides whether that is an error.
std::shared_ptr<Sprite> SpriteAtlas::GetSprite(const std::string& name_) const {
    auto it = m_sprites.find(name_);
    return it == m_sprites.end() ? nullptr : it->second;
}

std::vector<std::string> SpriteAtlas::SpriteNames() const {
    std::vector<std::string> names;
    for (auto& [name, sprite] : m_sprites) names.push_back(name);
    return names;
}

// "InGame#Star" loads the atlas "InGame" and returns its sprite "Star"; a reference without '#' is
// the path of a single picture. The first '#' splits, so a later one belongs to the sprite's name.
std::shared_ptr<Sprite> SpriteAtlas::LoadSprite(AssetStore& store_, const std::string& ref_) {
    const std::size_t hash = ref_.find('#');
    if (hash == std::string::npos) return store_.Load<Sprite>(ref_);
    auto atlas = store_.Load<SpriteAtlas>(ref_.substr(0, hash));
    return atlas ? atlas->GetSprite(ref_.substr(hash + 1)) : nullptr;
}

}  // namespace mirabelto
