// An engine scene: a named set of root objects, loaded from "Scenes/<name>" in the content.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace mirabelto {

class GameObject;

class Scene {
  public:
    // Out of line: the roots' type is only declared here.
    explicit Scene(std::string name_);
    ~Scene();
    const std::string& name() const { return m_name; }
    bool isLoaded() const { return m_loaded; }
    std::vector<GameObject*> GetRootGameObjects() const;
    std::size_t rootCount() const { return m_roots.size(); }

  private:
    friend class GameObject;
    friend class SceneManager;
    friend class Engine;
    std::string m_name;
    bool m_loaded = false;
    std::vector<std::unique_ptr<GameObject>> m_roots;
};

}  // namespace mirabelto
