// Builds object trees from the node format of scene and template files:
//   { "name": "BtnStart", "active": true, "layer": 5,
//     "rect": { "anchorMin": [0,0], "anchorMax": [1,1], "pivot": [0.5,0.5], "pos": [0,-360], "size":
//     [420,140] }, "transform": { "pos": [x,y,z], "rot": degrees, "scale": [x,y,z] }, "components": [ {
//     "type": "Image", "sprite": "UI/btn_start" } ], "children": [ ... ] }
// Components get their fields before any of them wakes, and references between nodes resolve once
// the whole tree exists. Unknown component types and fields are skipped with a log line.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace mirabelto {

class GameObject;
class Scene;

class NodeBuilder {
  public:
    // One tree at the root of `scene_` (nullptr: the scene for new objects). nullptr when the node
    // is not an object.
    static GameObject* Build(const nlohmann::json& node_, Scene* scene_, const std::string& source_);
    // A scene document: { "name": "Home", "objects": [ node, ... ] }. References in a scene start
    // with a root object's name.
    static void BuildScene(const nlohmann::json& doc_, Scene& scene_, const std::string& source_);
};

}  // namespace mirabelto
