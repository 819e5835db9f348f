/*
 * Builds an object's sort key by collecting sibling indices up to the root, adding the scene's
 * rank and reversing the lot. The scene is thus compared first, and a parent, whose key is a
 * prefix of its children's, sorts before them.
 */
#include "engine/ui/HierarchyOrder.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"

namespace mirabelto {

std::vector<std::size_t> HierarchyKey(const GameObject& object_) {
    std::vector<std::size_t> key;
    for (const GameObject* o = &object_; o; o = o->parent()) key.push_back(o->SiblingIndex());
    SceneManager& scenes = Engine::Get().scenes();
    std::size_t sceneIndex = static_cast<std::size_t>(-1);
    if (object_.scene() == &scenes.persistentScene()) {
        sceneIndex = 0;
    } else {
        const std::vector<Scene*> loaded = scenes.loadedScenes();
        auto it = std::find(loaded.begin(), loaded.end(), object_.scene());
        // Offset by one because 0 belongs to the persistent scene.
        if (it != loaded.end()) sceneIndex = 1 + std::size_t(it - loaded.begin());
    }
    key.push_back(sceneIndex);
    std::reverse(key.begin(), key.end());
    return key;
}

}  // namespace mirabelto
