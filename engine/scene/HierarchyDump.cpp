/*
 * Writes the object trees of the loaded scenes and of the persistent scene as JSON. DumpHierarchy
 * goes through the scenes and their root objects, and DumpObject writes one object and calls
 * itself for the children. The ordered JSON type keeps keys in the order they are assigned, so the
 * statement order here is the order in the output.
 */
#include "engine/scene/HierarchyDump.h"

#include <charconv>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"

namespace mirabelto {
namespace {
// 0.35f as 0.35 rather than 0.3499999940395355: the dump is read by people and compared with
// content files, and a reader parsing it back to float gets the very same value.
double shortest(float v_) {
    // Ample for the shortest form of a float, about 15 characters at most, plus the terminator,
    // which to_chars does not write and strtod needs.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v_);
    *r.ptr = '\0';
    return std::strtod(buf, nullptr);
}

nlohmann::ordered_json list(std::initializer_list<float> values_) {
    auto out = nlohmann::ordered_json::array();
    for (float v : values_) out.push_back(shortest(v));
    return out;
}

nlohmann::ordered_json list(Vec2 v_) {
    return list({v_.x, v_.y});
}

nlohmann::ordered_json list(Vec3 v_) {
    return list({v_.x, v_.y, v_.z});
}
}  // namespace

nlohmann::ordered_json DumpObject(const GameObject& object_, const DumpExtra& extra_) {
    nlohmann::ordered_json o;
    o["name"] = object_.name();
    // The object's own flag: a child under an inactive parent can still show true. Inactive
    // objects are not skipped.
    o["active"] = object_.activeSelf();
    o["layer"] = object_.layer();
    const Transform& t = object_.transform();
    nlohmann::ordered_json placement;
    placement["pos"] = list(t.localPosition());
    placement["rot"] = shortest(t.localRotation());
    placement["scale"] = list(t.localScale());
    o["transform"] = std::move(placement);
    // Only objects with a RectTransform get "rect", in addition to "transform". "size" is the
    // sizeDelta, while "rectSize" is what Size() returns.
    if (const RectTransform* r = object_.rectTransform()) {
        nlohmann::ordered_json rect;
        rect["anchorMin"] = list(r->anchorMin());
        rect["anchorMax"] = list(r->anchorMax());
        rect["pivot"] = list(r->pivot());
        rect["size"] = list(r->sizeDelta());
        rect["pos"] = list(r->anchoredPosition());
        rect["rectSize"] = list(r->Size());
        o["rect"] = std::move(rect);
    }
    auto components = nlohmann::ordered_json::array();
    for (auto& c : object_.components()) components.push_back(c->TypeName());
    o["components"] = std::move(components);
    // Runs once the object's own fields are in and before its children are visited, so added keys
    // land between "components" and "children". An empty function is skipped.
    if (extra_) extra_(object_, o);
    auto children = nlohmann::ordered_json::array();
    for (auto& child : object_.children()) children.push_back(DumpObject(*child, extra_));
    o["children"] = std::move(children);
    return o;
}

nlohmann::ordered_json DumpHierarchy(Engine& engine_, const DumpExtra& extra_) {
    nlohmann::ordered_json doc;
    auto scenes = nlohmann::ordered_json::array();
    SceneManager& sm = engine_.scenes();
    for (Scene* s : sm.loadedScenes()) {
        nlohmann::ordered_json scene;
        scene["name"] = s->name();
        scene["active"] = s == sm.activeScene();
        auto objects = nlohmann::ordered_json::array();
        for (GameObject* root : s->GetRootGameObjects()) objects.push_back(DumpObject(*root, extra_));
        scene["objects"] = std::move(objects);
        scenes.push_back(std::move(scene));
    }
    doc["scenes"] = std::move(scenes);
    // Persistent objects go under their own key as a plain list of roots, without the scene name
    // and active flag written above.
    auto persistent = nlohmann::ordered_json::array();
    for (GameObject* root : sm.persistentScene().GetRootGameObjects())
        persistent.push_back(DumpObject(*root, extra_));
    doc["persistent"] = std::move(persistent);
    return doc;
}

// Gives code elsewhere, such as a DumpExtra function, the same short number form the dump uses.
nlohmann::ordered_json DumpNumbers(std::initializer_list<float> values_) {
    return list(values_);
}

}  // namespace mirabelto
