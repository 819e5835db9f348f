#include "engine/scene/NodeBuilder.h"

#include <sstream>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace mirabelto {
namespace {

struct PendingFields {
    Component* component;
    const nlohmann::json* fields;
    std::string where;
};

struct BuildState {
    NodeContext context;
    std::vector<PendingFields> pending;
};

Vec2 vec2(const nlohmann::json& v_, Vec2 fallback_) {
    if (v_.is_array() && v_.size() >= 2 && v_[0].is_number() && v_[1].is_number())
        return {v_[0].get<float>(), v_[1].get<float>()};
    return fallback_;
}

// The third value of an [x, y] or [x, y, z] list, or fallback_.
float zOf(const nlohmann::json& v_, float fallback_) {
    return v_.is_array() && v_.size() > 2 && v_[2].is_number() ? v_[2].get<float>() : fallback_;
}

// "rot" and "scale" read the same in a "rect" and a "transform".
void applyRotationAndScale(Transform& t_, const nlohmann::json& placement_) {
    if (auto rot = placement_.find("rot"); rot != placement_.end() && rot->is_number())
        t_.SetLocalRotation(rot->get<float>());
    const auto scale = placement_.value("scale", nlohmann::json());
    if (scale.is_array() && scale.size() >= 2) {
        const Vec2 s = vec2(scale, {1, 1});
        t_.SetLocalScale({s.x, s.y, zOf(scale, 1.0f)});
    }
}

void applyPlacement(GameObject& obj_, const nlohmann::json& node_) {
    if (auto it = node_.find("rect"); it != node_.end() && it->is_object()) {
        RectTransform& r = obj_.MakeRect();
        const auto& rect = *it;
        r.SetAnchors(vec2(rect.value("anchorMin", nlohmann::json()), r.anchorMin()),
                     vec2(rect.value("anchorMax", nlohmann::json()), r.anchorMax()));
        r.SetPivot(vec2(rect.value("pivot", nlohmann::json()), r.pivot()));
        r.SetSizeDelta(vec2(rect.value("size", nlohmann::json()), r.sizeDelta()));
        const auto pos = rect.value("pos", nlohmann::json());
        r.SetAnchoredPosition(vec2(pos, {0, 0}));
        r.SetLocalPosition({r.localPosition().x, r.localPosition().y, zOf(pos, r.localPosition().z)});
        applyRotationAndScale(r, rect);
    }
    if (auto it = node_.find("transform"); it != node_.end() && it->is_object()) {
        Transform& t = obj_.transform();
        const auto pos = it->value("pos", nlohmann::json());
        if (pos.is_array() && pos.size() >= 2) {
            const Vec2 p = vec2(pos, {0, 0});
            t.SetLocalPosition({p.x, p.y, zOf(pos, 0.0f)});
        }
        applyRotationAndScale(t, *it);
    }
}

// Creates the node's object (at the scene root when parent_ is null) and its subtree.
GameObject* buildNode(const nlohmann::json& node_, GameObject* parent_, Scene* scene_, BuildState& build_,
                      const std::string& where_) {
    if (!node_.is_object()) {
        Log::Error(build_.context.source + ": " + where_ + ": a node must be a JSON object; skipped");
        return nullptr;
    }
    std::string name = "Node";
    if (auto it = node_.find("name"); it != node_.end() && it->is_string()) name = it->get<std::string>();
    const bool rect = node_.contains("rect");
    GameObject* obj =
        parent_ ? parent_->CreateChild(name, rect) : Engine::Get().CreateObject(name, scene_, rect);
    const std::string where = where_.empty() ? name : where_ + "/" + name;
    applyPlacement(*obj, node_);
    if (auto it = node_.find("layer"); it != node_.end() && it->is_number_integer())
        obj->SetLayer(it->get<int>());
    if (auto it = node_.find("active"); it != node_.end() && it->is_boolean() && !it->get<bool>())
        obj->SetActive(false);

    if (auto it = node_.find("components"); it != node_.end()) {
        if (!it->is_array()) {
            Log::Error(build_.context.source + ": " + where + ": \"components\" must be a list");
        } else {
            for (const auto& c : *it) {
                const std::string type = c.is_object() && c.contains("type") && c["type"].is_string()
                                             ? c["type"].get<std::string>()
                                             : std::string();
                auto component = Engine::Get().registry().Create(type);
                if (!component) {
                    Log::Error(build_.context.source + ": " + where + ": unknown component type \"" + type +
                               "\"; skipped");
                    continue;
                }
                Component* raw = obj->AttachDormant(std::move(component));
                build_.pending.push_back({raw, &c, where + ":" + type});
            }
        }
    }
    if (auto it = node_.find("children"); it != node_.end()) {
        if (!it->is_array()) {
            Log::Error(build_.context.source + ": " + where + ": \"children\" must be a list");
        } else {
            for (const auto& child : *it) buildNode(child, obj, scene_, build_, where);
        }
    }
    return obj;
}

GameObject* findPath(GameObject* from_, const std::string& path_) {
    GameObject* cur = from_;
    std::stringstream parts(path_);
    std::string part;
    while (cur && std::getline(parts, part, '/')) {
        if (part.empty() || part == ".") continue;
        GameObject* next = nullptr;
        for (auto& c : cur->children())
            if (c->name() == part) {
                next = c.get();
                break;
            }
        cur = next;
    }
    return cur;
}

void finish(BuildState& build_, const std::vector<GameObject*>& roots_) {
    for (auto& p : build_.pending) {
        FieldReader reader(*p.fields, build_.context, p.where);
        p.component->Deserialize(reader);
        for (const std::string& key : reader.UnreadKeys())
            Log::Error(build_.context.source + ": " + p.where + ": unknown field \"" + key + "\"; skipped");
    }
    for (auto& resolve : build_.context.deferred) resolve();
    for (GameObject* root : roots_)
        if (root && root->Alive()) root->WakeTree();
}

}  // namespace

GameObject* NodeBuilder::Build(const nlohmann::json& node_, Scene* scene_, const std::string& source_) {
    BuildState build;
    build.context.source = source_;
    GameObject* root = buildNode(node_, nullptr, scene_, build, "");
    if (!root) return nullptr;
    Ref<GameObject> rootRef(root);
    build.context.resolve = [rootRef](const std::string& path_) -> GameObject* {
        return rootRef ? findPath(rootRef.Get(), path_) : nullptr;
    };
    finish(build, {root});
    return rootRef.Get();
}

void NodeBuilder::BuildScene(const nlohmann::json& doc_, Scene& scene_, const std::string& source_) {
    BuildState build;
    build.context.source = source_;
    std::vector<GameObject*> roots;
    const auto it = doc_.is_object() ? doc_.find("objects") : doc_.end();
    if (!doc_.is_object() || it == doc_.end() || !it->is_array()) {
        Log::Error(source_ + ": a scene needs an \"objects\" list; loaded as an empty scene");
        return;
    }
    for (const auto& node : *it) roots.push_back(buildNode(node, nullptr, &scene_, build, ""));
    std::vector<Ref<GameObject>> rootRefs(roots.begin(), roots.end());
    build.context.resolve = [rootRefs](const std::string& path_) -> GameObject* {
        const std::size_t slash = path_.find('/');
        const std::string first = path_.substr(0, slash);
        for (auto& r : rootRefs)
            if (r && r->name() == first)
                return slash == std::string::npos ? r.Get() : findPath(r.Get(), path_.substr(slash + 1));
        return nullptr;
    };
    finish(build, roots);
}

}  // namespace mirabelto
