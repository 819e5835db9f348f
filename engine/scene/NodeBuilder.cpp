#include "engine/scene/NodeBuilder.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "engine/core/AssetStore.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/scene/FieldReader.h"
#include "engine/scene/TemplateAsset.h"

namespace mirabelto {
namespace {

// Deeper trees are refused: real content is a handful of levels, and building recurses per level.
constexpr int MAX_DEPTH = NodeBuilder::MAX_DEPTH;

// A template copy that encloses the node being built.
struct CopyScope {
    const nlohmann::json* overrides;  // the copy's "overrides" object, or nullptr
    std::set<std::string>* used;      // override keys that matched a component
    // The node's path inside the copy ("" for a single copy's root, "BGCanvas/..." in a group);
    // unset while the copy's root is about to be built.
    std::optional<std::string> path;
};

// Where a node is being built.
struct At {
    NodeContext* context;                      // resolves the references of the node's components
    std::vector<CopyScope> copies;             // innermost last
    std::string where;                         // path from the document's root, for messages
    int depth = 0;                             // 1 for a root node
    const nlohmann::json* copyNode = nullptr;  // the template node whose copy's root this is
};

struct PendingFields {
    Component* component;
    const nlohmann::json* fields;
    NodeContext* context;
    std::string where;
};

struct BuildState {
    std::string source;                // the document, for messages
    std::deque<NodeContext> contexts;  // the document's first, then one per template copy
    std::vector<PendingFields> pending;
    std::deque<nlohmann::json> merged;                 // component fields with a copy's overrides applied
    std::vector<std::string> expanding;                // template paths being built, outermost first
    std::vector<std::shared_ptr<TemplateAsset>> held;  // copied templates' documents stay alive until read
    bool depthReported = false;
    int nodes = 0;  // objects this build has created
    bool nodesReported = false;
};

// A number beyond float range (1e39) would place an object at infinity, where neither drawing nor
// physics can follow it: it counts as no number, like text would.
bool finiteFloat(const nlohmann::json& v_) {
    return v_.is_number() && std::isfinite(v_.get<float>());
}

Vec2 vec2(const nlohmann::json& v_, Vec2 fallback_) {
    if (v_.is_array() && v_.size() >= 2 && finiteFloat(v_[0]) && finiteFloat(v_[1]))
        return {v_[0].get<float>(), v_[1].get<float>()};
    return fallback_;
}

// The third value of an [x, y] or [x, y, z] list, or fallback_.
float zOf(const nlohmann::json& v_, float fallback_) {
    return v_.is_array() && v_.size() > 2 && finiteFloat(v_[2]) ? v_[2].get<float>() : fallback_;
}

// "rot" and "scale" read the same in a "rect" and a "transform".
void applyRotationAndScale(Transform& t_, const nlohmann::json& placement_) {
    if (auto rot = placement_.find("rot"); rot != placement_.end() && finiteFloat(*rot))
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

// path_ starts with the name of one of roots_ ("BGCanvas/Title").
GameObject* findAmong(const std::vector<Ref<GameObject>>& roots_, const std::string& path_) {
    const std::size_t slash = path_.find('/');
    const std::string first = path_.substr(0, slash);
    for (auto& r : roots_)
        if (r && r->name() == first)
            return slash == std::string::npos ? r.Get() : findPath(r.Get(), path_.substr(slash + 1));
    return nullptr;
}

void buildNode(const nlohmann::json& node_, GameObject* parent_, Scene* scene_, BuildState& build_, At at_,
               std::vector<GameObject*>& out_);

// Fields of one component with every enclosing copy's overrides for it (outer copies win).
const nlohmann::json* fieldsFor(const nlohmann::json& component_, const std::string& type_, const At& at_,
                                BuildState& build_) {
    const nlohmann::json* fields = &component_;
    for (auto scope = at_.copies.rbegin(); scope != at_.copies.rend(); ++scope) {
        if (!scope->overrides || !scope->path) continue;
        const std::string key = scope->path->empty() ? type_ : *scope->path + ":" + type_;
        auto it = scope->overrides->find(key);
        if (it == scope->overrides->end() || !it->is_object()) continue;
        scope->used->insert(key);
        if (fields == &component_) fields = &build_.merged.emplace_back(component_);
        nlohmann::json& target = build_.merged.back();
        for (auto field = it->begin(); field != it->end(); ++field)
            if (field.key() != "type") target[field.key()] = field.value();
    }
    return fields;
}

// The keys a template node may carry besides its "template".
bool copyKey(const std::string& key_) {
    static const std::set<std::string> keys{"template", "name",  "rect",     "transform",
                                            "active",   "layer", "overrides"};
    return keys.count(key_) > 0;
}

// A copy of the template named by node_["template"], built where the node stands.
void buildCopy(const nlohmann::json& node_, GameObject* parent_, Scene* scene_, BuildState& build_,
               const At& at_, std::vector<GameObject*>& out_) {
    const std::string here = build_.source + ": " + (at_.where.empty() ? "(root)" : at_.where);
    const auto& ref = node_["template"];
    if (!ref.is_string() || ref.get<std::string>().empty()) {
        Log::Error(here + ": \"template\" must name a template such as \"Common/LayerCanvases\"; skipped");
        return;
    }
    const std::string path = "Prefab/" + ref.get<std::string>();
    if (std::find(build_.expanding.begin(), build_.expanding.end(), path) != build_.expanding.end()) {
        std::string chain;
        for (const std::string& p : build_.expanding) chain += p + " -> ";
        Log::Error(here + ": template \"" + path + "\" includes itself (" + chain + path + "); skipped");
        return;
    }
    if (build_.expanding.size() > std::size_t(MAX_DEPTH)) {
        // A long chain of templates that are copies of one another adds no nodes, only recursion.
        Log::Error(here + ": templates nested deeper than " + std::to_string(MAX_DEPTH) + " levels; skipped");
        return;
    }
    auto asset = Engine::Get().assets().Load<TemplateAsset>(path);
    if (!asset) {
        Log::Error(here + ": no template \"" + path + "\"; skipped");
        return;
    }
    build_.held.push_back(asset);
    for (auto it = node_.begin(); it != node_.end(); ++it)
        if (!copyKey(it.key()))
            Log::Error(here + ": \"" + it.key() +
                       "\" does not apply to a template copy (use \"overrides\"); skipped");

    std::set<std::string> used;
    const nlohmann::json* overrides = nullptr;
    if (auto it = node_.find("overrides"); it != node_.end()) {
        if (it->is_object())
            overrides = &*it;
        else
            Log::Error(here + ": \"overrides\" must be an object of \"Path:Type\": { fields }; skipped");
    }
    NodeContext& context = build_.contexts.emplace_back();
    context.source = path;
    const nlohmann::json& root = asset->root();
    const auto group = root.find("objects");
    const bool isGroup = group != root.end();

    At inner = at_;
    inner.context = &context;
    inner.copies.push_back({overrides, &used, isGroup ? std::optional<std::string>("") : std::nullopt});
    build_.expanding.push_back(path);
    std::vector<GameObject*> built;
    if (isGroup) {
        for (const char* key : {"name", "rect", "transform", "active", "layer"})
            if (node_.contains(key))
                Log::Error(here + ": \"" + key + "\" does not apply to a copy of the group \"" + path +
                           "\"; skipped");
        if (group->is_array())
            for (const auto& n : *group) buildNode(n, parent_, scene_, build_, inner, built);
        else
            Log::Error(path + ": \"objects\" must be a list");
    } else {
        inner.copyNode = &node_;
        if (at_.copyNode) {
            // This template is itself a copy of another: the enclosing copy's settings win.
            nlohmann::json& combined = build_.merged.emplace_back(node_);
            for (const char* key : {"name", "active", "layer"})
                if (auto it = at_.copyNode->find(key); it != at_.copyNode->end()) combined[key] = *it;
            for (const char* key : {"rect", "transform"})
                if (auto it = at_.copyNode->find(key); it != at_.copyNode->end() && it->is_object()) {
                    if (!combined[key].is_object()) combined[key] = nlohmann::json::object();
                    for (auto field = it->begin(); field != it->end(); ++field)
                        combined[key][field.key()] = field.value();
                }
            inner.copyNode = &combined;
        }
        buildNode(root, parent_, scene_, build_, inner, built);
    }
    build_.expanding.pop_back();

    std::vector<Ref<GameObject>> refs(built.begin(), built.end());
    if (isGroup) {
        context.resolve = [refs](const std::string& path_) { return findAmong(refs, path_); };
    } else {
        context.resolve = [refs](const std::string& path_) -> GameObject* {
            return !refs.empty() && refs[0] ? findPath(refs[0].Get(), path_) : nullptr;
        };
    }
    if (overrides)
        for (auto it = overrides->begin(); it != overrides->end(); ++it)
            if (!used.count(it.key()))
                Log::Error(here + ": override \"" + it.key() + "\" matches no component of \"" + path +
                           "\"; skipped");
    out_.insert(out_.end(), built.begin(), built.end());
}

// Creates the node's object (at the scene root when parent_ is null) and its subtree, and appends
// what it made at this level to out_ (several objects for a copy of a group template).
void buildNode(const nlohmann::json& node_, GameObject* parent_, Scene* scene_, BuildState& build_, At at_,
               std::vector<GameObject*>& out_) {
    if (build_.nodes >= NodeBuilder::MAX_NODES) {
        // Copies that each hold two copies of the next multiply without any cycle: eighteen small
        // templates make a quarter of a million objects.
        if (!build_.nodesReported)
            Log::Error(build_.source + ": " + (at_.where.empty() ? "(root)" : at_.where) + ": more than " +
                       std::to_string(NodeBuilder::MAX_NODES) + " nodes in one build (while copying \"" +
                       build_.expanding.back() + "\"); the rest are skipped");
        build_.nodesReported = true;
        return;
    }
    ++at_.depth;
    if (at_.depth > MAX_DEPTH) {
        if (!build_.depthReported)
            Log::Error(build_.source + ": " + at_.where + ": nodes nested deeper than " +
                       std::to_string(MAX_DEPTH) + " levels; the deeper ones are skipped");
        build_.depthReported = true;
        return;
    }
    if (!node_.is_object()) {
        Log::Error(build_.source + ": " + at_.where + ": a node must be a JSON object; skipped");
        return;
    }
    if (node_.contains("template")) {
        --at_.depth;
        buildCopy(node_, parent_, scene_, build_, at_, out_);
        return;
    }
    // The root of a copy takes the copy's name, placement, active flag and layer over the template's.
    const nlohmann::json* copy = at_.copyNode;
    at_.copyNode = nullptr;
    auto own = [&](const char* key_) -> const nlohmann::json* {
        if (copy)
            if (auto it = copy->find(key_); it != copy->end()) return &*it;
        if (auto it = node_.find(key_); it != node_.end()) return &*it;
        return nullptr;
    };

    std::string name = "Node";
    if (const auto* n = own("name"); n && n->is_string()) name = n->get<std::string>();
    nlohmann::json placement = nlohmann::json::object();
    for (const char* key : {"rect", "transform"}) {
        if (auto it = node_.find(key); it != node_.end()) placement[key] = *it;
        if (copy)
            if (auto it = copy->find(key); it != copy->end() && it->is_object()) {
                if (!placement[key].is_object()) placement[key] = nlohmann::json::object();
                for (auto field = it->begin(); field != it->end(); ++field)
                    placement[key][field.key()] = field.value();
            }
    }
    const bool rect = placement.contains("rect");
    ++build_.nodes;
    GameObject* obj =
        parent_ ? parent_->CreateChild(name, rect) : Engine::Get().CreateObject(name, scene_, rect);
    out_.push_back(obj);
    const std::string where = at_.where.empty() ? name : at_.where + "/" + name;
    for (CopyScope& scope : at_.copies)
        scope.path = !scope.path ? std::string() : scope.path->empty() ? name : *scope.path + "/" + name;
    applyPlacement(*obj, placement);
    if (const auto* layer = own("layer"); layer && layer->is_number_integer())
        obj->SetLayer(layer->get<int>());
    if (const auto* active = own("active"); active && active->is_boolean() && !active->get<bool>())
        obj->SetActive(false);

    if (auto it = node_.find("components"); it != node_.end()) {
        if (!it->is_array()) {
            Log::Error(build_.source + ": " + where + ": \"components\" must be a list");
        } else {
            for (const auto& c : *it) {
                const std::string type = c.is_object() && c.contains("type") && c["type"].is_string()
                                             ? c["type"].get<std::string>()
                                             : std::string();
                auto component = Engine::Get().registry().Create(type);
                if (!component) {
                    Log::Error(build_.source + ": " + where + ": unknown component type \"" + type +
                               "\"; skipped");
                    continue;
                }
                Component* raw = obj->AttachDormant(std::move(component));
                build_.pending.push_back(
                    {raw, fieldsFor(c, type, at_, build_), at_.context, where + ":" + type});
            }
        }
    }
    if (auto it = node_.find("children"); it != node_.end()) {
        if (!it->is_array()) {
            Log::Error(build_.source + ": " + where + ": \"children\" must be a list");
        } else {
            At below = at_;
            below.where = where;
            std::vector<GameObject*> made;
            for (const auto& child : *it) buildNode(child, obj, scene_, build_, below, made);
        }
    }
}

void finish(BuildState& build_, const std::vector<GameObject*>& roots_) {
    for (auto& p : build_.pending) {
        FieldReader reader(*p.fields, *p.context, p.where);
        p.component->Deserialize(reader);
        for (const std::string& key : reader.UnreadKeys())
            Log::Error(p.context->source + ": " + p.where + ": unknown field \"" + key + "\"; skipped");
    }
    for (NodeContext& context : build_.contexts)
        for (auto& resolve : context.deferred) resolve();
    for (GameObject* root : roots_)
        if (root && root->Alive()) root->WakeTree();
}

}  // namespace

GameObject* NodeBuilder::Build(const nlohmann::json& node_, Scene* scene_, const std::string& source_) {
    if (node_.is_object() && node_.contains("objects")) {
        Log::Error(source_ + ": a group of nodes cannot be copied on its own; use it as a template node");
        return nullptr;
    }
    BuildState build;
    build.source = source_;
    build.expanding.push_back(source_);
    NodeContext& context = build.contexts.emplace_back();
    context.source = source_;
    std::vector<GameObject*> built;
    buildNode(node_, nullptr, scene_, build, At{&context, {}, "", 0, nullptr}, built);
    if (built.empty()) return nullptr;
    GameObject* root = built[0];
    Ref<GameObject> rootRef(root);
    context.resolve = [rootRef](const std::string& path_) -> GameObject* {
        return rootRef ? findPath(rootRef.Get(), path_) : nullptr;
    };
    finish(build, {root});
    return rootRef.Get();
}

void NodeBuilder::BuildScene(const nlohmann::json& doc_, Scene& scene_, const std::string& source_) {
    BuildState build;
    build.source = source_;
    build.expanding.push_back(source_);
    NodeContext& context = build.contexts.emplace_back();
    context.source = source_;
    std::vector<GameObject*> roots;
    const auto it = doc_.is_object() ? doc_.find("objects") : doc_.end();
    if (!doc_.is_object() || it == doc_.end() || !it->is_array()) {
        Log::Error(source_ + ": a scene needs an \"objects\" list; loaded as an empty scene");
        return;
    }
    for (const auto& node : *it)
        buildNode(node, nullptr, &scene_, build, At{&context, {}, "", 0, nullptr}, roots);
    std::vector<Ref<GameObject>> rootRefs(roots.begin(), roots.end());
    context.resolve = [rootRefs](const std::string& path_) { return findAmong(rootRefs, path_); };
    finish(build, roots);
}

}  // namespace mirabelto
