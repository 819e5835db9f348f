// The scene graph as JSON, for --dump and tests: every loaded scene and the persistent objects,
// each object as {"name","active","layer","transform","rect","components":[type names],
// "children":[...]} in sibling order, so a screen's layout can be read back.
//   "transform": {"pos": [x, y, z], "rot": degrees, "scale": [x, y, z]}, the local placement as
//                the object uses it (for a UI object the position its anchors give).
//   "rect":      UI objects only, in the keys of content files: {"anchorMin", "anchorMax", "pivot",
//                "size" (the size delta), "pos" (the anchored position)}, plus "rectSize", the
//                rectangle's resulting width and height.
// Numbers are the shortest decimals that read back as the same single-precision values.
#pragma once

#include <nlohmann/json.hpp>

namespace mirabelto {

class Engine;
class GameObject;

nlohmann::ordered_json DumpObject(const GameObject& object_);
nlohmann::ordered_json DumpHierarchy(Engine& engine_);

}  // namespace mirabelto
