#include "engine/assets/SpriteAtlas.h"

#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonFile.h"
#include "engine/assets/PngSize.h"
#include "engine/core/AssetStore.h"
#include "engine/core/Log.h"

namespace mirabelto {
namespace {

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

}  // namespace

std::shared_ptr<SpriteAtlas> SpriteAtlas::LoadFile(const std::string& file_, const std::string& path_) {
    auto doc = ReadJsonFile(file_);
    if (!doc) return nullptr;
    auto bad = [&](const std::string& why_) {
        Log::Error(path_ + ": atlas " + why_);
        return nullptr;
    };
    if (!doc->is_object()) return bad("must be a JSON object");
    auto image = doc->find("image");
    if (image == doc->end() || !image->is_string()) return bad("needs an \"image\" text");
    const std::string imageRel = image->get<std::string>();
    // The atlas is content too: its image may not point outside the content folders.
    if (!AssetStore::SafePath(imageRel))
        return bad("image \"" + imageRel + "\" is not a plain relative path");
    auto sprites = doc->find("sprites");
    if (sprites == doc->end() || !sprites->is_object()) return bad("needs a \"sprites\" object");

    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->m_imageFile = (std::filesystem::path(file_).parent_path() / imageRel).string();
    std::string why;
    const auto size = ReadPngSize(atlas->m_imageFile, &why);
    if (!size) return bad("image " + atlas->m_imageFile + " " + why);
    atlas->m_imageSize = *size;

    for (auto it = sprites->begin(); it != sprites->end(); ++it) {
        Rect rect;
        Vec2 pivot;
        if (!readRect(it.value(), rect, pivot, why)) return bad("sprite \"" + it.key() + "\" " + why);
        if (rect.x + rect.w > float(size->w) || rect.y + rect.h > float(size->h))
            return bad("sprite \"" + it.key() + "\" lies outside its " + std::to_string(size->w) + "x" +
                       std::to_string(size->h) + " image");
        atlas->m_sprites[it.key()] = std::make_shared<Sprite>(it.key(), atlas->m_imageFile, rect, pivot);
    }
    return atlas;
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(const std::string& name_) const {
    auto it = m_sprites.find(name_);
    return it == m_sprites.end() ? nullptr : it->second;
}

std::vector<std::string> SpriteAtlas::SpriteNames() const {
    std::vector<std::string> names;
    for (auto& [name, sprite] : m_sprites) names.push_back(name);
    return names;
}

std::shared_ptr<Sprite> SpriteAtlas::LoadSprite(AssetStore& store_, const std::string& ref_) {
    const std::size_t hash = ref_.find('#');
    if (hash == std::string::npos) return store_.Load<Sprite>(ref_);
    auto atlas = store_.Load<SpriteAtlas>(ref_.substr(0, hash));
    return atlas ? atlas->GetSprite(ref_.substr(hash + 1)) : nullptr;
}

}  // namespace mirabelto
