#include "engine/scene/TemplateAsset.h"

#include "engine/assets/JsonFile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/scene/NodeBuilder.h"

namespace mirabelto {

std::shared_ptr<TemplateAsset> TemplateAsset::LoadFile(const std::string& file_, const std::string& path_) {
    auto doc = ReadJsonFile(file_);
    if (!doc) return nullptr;
    return FromJson(std::move(*doc), path_);
}

std::shared_ptr<TemplateAsset> TemplateAsset::FromJson(nlohmann::json root_, const std::string& path_) {
    if (!root_.is_object() || !root_.contains("name") || !root_["name"].is_string()) {
        Log::Error(path_ + ": a template must be a node object with a \"name\"");
        return nullptr;
    }
    auto t = std::make_shared<TemplateAsset>();
    t->m_path = path_;
    t->m_name = root_["name"].get<std::string>();
    t->m_root = std::move(root_);
    return t;
}

GameObject* TemplateAsset::Instantiate() const {
    const LogOnceScope once(m_reported);
    GameObject* obj = NodeBuilder::Build(m_root, nullptr, m_path);
    // A copy starts at the origin with no rotation; a UI root keeps its anchored layout, which is
    // relative to whatever rectangle it is put into.
    if (obj && !obj->rectTransform()) obj->transform().SetLocalPosition({}).SetLocalRotation(0);
    if (obj && obj->rectTransform()) obj->transform().SetLocalRotation(0);
    return obj;
}

}  // namespace mirabelto
