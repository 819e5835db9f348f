// The scene graph as JSON, for --dump and tests: every loaded scene and the persistent objects,
// each object as {"name","active","layer","transform","rect","components":[type names],
// "children":[...]} in sibling order, so a screen's layout can be read back.
//   "transform": {"pos": [x, y, z], "rot": degrees, "scale": [x, y, z]}, the local placement as
//                the object uses it (for a UI object the position its anchors give).
//   "rect":      UI objects only, in the keys of content files: {"anchorMin", "anchorMax", "pivot",
//                "size" (the size delta), "pos" (the anchored position)}, plus "rectSize", the
//                rectangle's resulting width and height.
// Numbers are the shortest decimals that read back as the same single-precision values.
// A layer above the scene graph adds what it knows of an object through `extra_`, called with each
// object's entry before its children (the UI adds the label a player reads, UiDump.h).
#pragma once

#include <functional>
#include <initializer_list>

#include <nlohmann/json_fwd.hpp>

namespace mirabelto {

class Engine;
class GameObject;

using DumpExtra = std::function<void(const GameObject&, nlohmann::ordered_json&)>;

nlohmann::ordered_json DumpObject(const GameObject& object_, const DumpExtra& extra_ = nullptr);
nlohmann::ordered_json DumpHierarchy(Engine& engine_, const DumpExtra& extra_ = nullptr);
// The shortest decimals of the values, as the dump writes numbers.
nlohmann::ordered_json DumpNumbers(std::initializer_list<float> values_);

}  // namespace mirabelto
