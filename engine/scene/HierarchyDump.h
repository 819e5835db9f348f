// The scene graph as JSON, for --dump and tests: every loaded scene and the persistent objects,
// each object as {"name","active","layer","components":[type names],"children":[...]} in sibling
// order.
#pragma once

#include <nlohmann/json.hpp>

namespace mirabelto {

class Engine;
class GameObject;

nlohmann::ordered_json DumpObject(const GameObject& object_);
nlohmann::ordered_json DumpHierarchy(Engine& engine_);

}  // namespace mirabelto
