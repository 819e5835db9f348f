/*
 * Recursive walks over the object tree that accept a null starting object and then do nothing or
 * return null. The name search stops at its first hit, and reparenting ends with a layer pass over
 * the moved subtree.
 */
#include "game/app/SceneObjectExtensions.h"

#include "engine/core/GameObject.h"

namespace mirabelto::game {

GameObject* SceneObjectExtensions::GetRootObject(GameObject* self_) {
    return self_ ? &self_->Root() : nullptr;
}

namespace {
GameObject* findChild(GameObject* o_, const std::string& name_, bool includeInactive_) {
    for (auto& child : o_->children()) {
        GameObject* c = child.get();
        // Skipping a hidden child drops its whole subtree too, since nothing below it can be
        // active in the hierarchy.
        if (!includeInactive_ && !c->activeInHierarchy()) continue;
        if (c->name() == name_) return c;
        // A child's subtree is searched before its next sibling, so a nested match under the first
        // child beats a direct second child.
        if (GameObject* hit = findChild(c, name_, includeInactive_)) return hit;
    }
    return nullptr;
}
}  // namespace

GameObject* SceneObjectExtensions::GetChildObject(GameObject* self_, const std::string& name_,
                                                  bool includeInactive_) {
    if (!self_) return nullptr;
    if (self_->name() == name_) return self_;
    // Below a hidden object everything counts as hidden, whatever its own flag.
    if (!includeInactive_ && !self_->activeInHierarchy()) return nullptr;
    return findChild(self_, name_, includeInactive_);
}

void SceneObjectExtensions::SetParent(GameObject* self_, GameObject* parent_) {
    if (!self_) return;
    self_->SetParent(parent_, /*worldPositionStays_=*/false);
    // Without a parent the subtree keeps its layers.
    if (parent_) SetLayerInChildren(self_, parent_->layer());
}

void SceneObjectExtensions::SetLayerInChildren(GameObject* self_, int layer_) {
    if (!self_) return;
    self_->SetLayer(layer_);
    for (auto& child : self_->children()) SetLayerInChildren(child.get(), layer_);
}

}  // namespace mirabelto::game
