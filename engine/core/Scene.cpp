#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"

namespace mirabelto {

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(m_roots.size());
    for (auto& r : m_roots) out.push_back(r.get());
    return out;
}

}  // namespace mirabelto
