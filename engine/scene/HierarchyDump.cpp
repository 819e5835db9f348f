#include "engine/scene/HierarchyDump.h"

#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace mirabelto {

nlohmann::ordered_json DumpObject(const GameObject& object_) {
    nlohmann::ordered_json o;
    o["name"] = object_.name();
    o["active"] = object_.activeSelf();
    o["layer"] = object_.layer();
    auto components = nlohmann::ordered_json::array();
    for (auto& c : object_.components()) components.push_back(c->TypeName());
    o["components"] = std::move(components);
    auto children = nlohmann::ordered_json::array();
    for (auto& child : object_.children()) children.push_back(DumpObject(*child));
    o["children"] = std::move(children);
    return o;
}

nlohmann::ordered_json DumpHierarchy(Engine& engine_) {
    nlohmann::ordered_json doc;
    auto scenes = nlohmann::ordered_json::array();
    SceneManager& sm = engine_.scenes();
    for (Scene* s : sm.loadedScenes()) {
        nlohmann::ordered_json scene;
        scene["name"] = s->name();
        scene["active"] = s == sm.activeScene();
        auto objects = nlohmann::ordered_json::array();
        for (GameObject* root : s->GetRootGameObjects()) objects.push_back(DumpObject(*root));
        scene["objects"] = std::move(objects);
        scenes.push_back(std::move(scene));
    }
    doc["scenes"] = std::move(scenes);
    auto persistent = nlohmann::ordered_json::array();
    for (GameObject* root : sm.persistentScene().GetRootGameObjects())
        persistent.push_back(DumpObject(*root));
    doc["persistent"] = std::move(persistent);
    return doc;
}

}  // namespace mirabelto
