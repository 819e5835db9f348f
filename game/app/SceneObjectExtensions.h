// Helpers on the object hierarchy.
#pragma once

#include <string>

namespace mirabelto {
class GameObject;
}

namespace mirabelto::game {

class SceneObjectExtensions {
  public:
    // The top-most ancestor (the object itself when it has no parent).
    static GameObject* GetRootObject(GameObject* self_);
    // The first object named exactly `name_`, depth-first from `self_` itself in sibling order.
    // `self_` is always examined; descendants only while active in the hierarchy unless
    // includeInactive_ is true. nullptr when none matches (or self_ is null).
    static GameObject* GetChildObject(GameObject* self_, const std::string& name_, bool includeInactive_);
    // Moves self_ under parent_ keeping its local position, rotation and scale, then gives self_
    // and its whole subtree the parent's layer.
    static void SetParent(GameObject* self_, GameObject* parent_);
    static void SetChild(GameObject* self_, GameObject* child_) { SetParent(child_, self_); }
    static void SetLayerInChildren(GameObject* self_, int layer_);
};

}  // namespace mirabelto::game
