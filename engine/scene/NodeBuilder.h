// Builds object trees from the node format of scene and template files:
//   { "name": "BtnStart", "active": true, "layer": 5,
//     "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "pos": [0, -360],
//               "size": [420, 140] },
//     "transform": { "pos": [x, y, z], "rot": degrees, "scale": [x, y, z] },
//     "components": [ { "type": "Image", "sprite": "UI/btn_start" } ], "children": [ ... ] }
// Components get their fields before any of them wakes, and references between nodes resolve once
// the whole tree exists. Unknown component types and fields are skipped with a log line.
//
// Template copies. A node may instead be a copy of an object template (a file under Prefab/):
//   { "template": "Chara/Chara", "name": "Chara3", "active": false, "rect": { "pos": [0, 120] },
//     "overrides": { "Chara": { "m_speed": 7 }, "Face/Eyes:Image": { "sprite": "Chara/eyes_shut" } } }
// The copy's root takes the node's "name", "active", "layer" and the keys of its "rect" or
// "transform" over the template's own. "overrides" addresses components by "Type" (the component
// of that type on the copy's root) or "Path/To/Node:Type" (below the root, by child names); the
// given fields replace the template's, the others stay. When copies nest, an outer copy's override
// wins over an inner one's. An override that matches no component is logged.
// Other keys ("components", "children") do not apply to a copy and are logged.
// References inside a copy resolve relative to the copy's root, as they do when the template is
// instantiated alone; references from outside reach into the copy by its name like any node.
// Copies nest (a template may hold copies of others, and a template file may itself be a copy of
// another: a variant); a template that includes itself, directly or through others, is refused
// with a log line naming the chain.
//
// Group templates. A template file { "name": "LayerCanvases", "objects": [ node, ... ] } holds
// several sibling trees; a copy of it puts them all where the node stands (at a scene's root, side
// by side). Overrides then start with a tree's name ("BGCanvas:Canvas"); name and placement do not
// apply. A group cannot be instantiated on its own.
//
// Nesting deeper than MAX_DEPTH levels (copies included), or templates copied within each other
// deeper than that, is refused with a log line; the deeper nodes are skipped, so building never
// recurses further than that. One build (a template instantiated, a scene built) creates at most
// MAX_NODES objects, copies included; past that one log line names the template being copied and
// the rest of the nodes are skipped.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace mirabelto {

class GameObject;
class Scene;

class NodeBuilder {
  public:
    static constexpr int MAX_DEPTH = 64;
    // Far above any real template (the largest scene has a few hundred nodes).
    static constexpr int MAX_NODES = 100000;

    // One tree at the root of `scene_` (nullptr: the scene for new objects). nullptr when the node
    // is not an object.
    static GameObject* Build(const nlohmann::json& node_, Scene* scene_, const std::string& source_);
    // A scene document: { "name": "Home", "objects": [ node, ... ] }. References in a scene start
    // with a root object's name.
    static void BuildScene(const nlohmann::json& doc_, Scene& scene_, const std::string& source_);
};

}  // namespace mirabelto
