/*
 * Builds and destroys a scene where GameObject is a complete type, and lists its owned roots as
 * raw pointers in a fresh vector.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

namespace mirabelto {

Scene::Scene(std::string name_) : m_name(std::move(name_)) {}

Scene::~Scene() = default;

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(m_roots.size());
    for (auto& r : m_roots) out.push_back(r.get());
    return out;
}

}  // namespace mirabelto
