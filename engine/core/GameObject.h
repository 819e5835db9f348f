// A named node of the scene graph. It owns its components and its children; a root object is
// owned by its scene. Destroy (Engine::Destroy) detaches the object at once, runs OnDestroy and
// empties every Ref to it and its components; the memory goes at the end of the frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mirabelto {

class Transform;
class RectTransform;

class Scene;
class Engine;

class GameObject final : public Object {
  public:
    GameObject(std::string name_, bool rect_);
    ~GameObject() override;

    const std::string& name() const { return m_name; }
    GameObject& SetName(std::string name_) {
        m_name = std::move(name_);
        return *this;
    }
    int layer() const { return m_layer; }
    GameObject& SetLayer(int layer_) {
        m_layer = layer_;
        return *this;
    }

    bool activeSelf() const { return m_activeSelf; }
    // Asked for every behaviour several times a frame: the answer of the last walk to the root is
    // kept until some object's active flag, parent or end changes anywhere.
    bool activeInHierarchy() const {
        if (m_activeEpoch != s_hierarchyEpoch) {
            m_activeCached = walkActive();
            m_activeEpoch = s_hierarchyEpoch;
        }
        return m_activeCached;
    }
    void SetActive(bool active_);

    Transform& transform() const { return *m_transform; }
    // The RectTransform, or nullptr for a plain Transform.
    RectTransform* rectTransform() const;
    // Replaces a plain Transform with a RectTransform (templates with a "rect" do this at load).
    RectTransform& MakeRect();

    GameObject* parent() const { return m_parent; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return m_children; }
    std::size_t childCount() const { return m_children.size(); }
    GameObject* child(std::size_t i_) const { return m_children[i_].get(); }
    // Moves under `parent_` (nullptr: the root of its scene). With worldPositionStays_ the world
    // placement is kept; otherwise the local values are kept as they are.
    void SetParent(GameObject* parent_, bool worldPositionStays_ = true);
    std::size_t SiblingIndex() const;
    void SetSiblingIndex(std::size_t index_);
    GameObject& Root();
    Scene* scene() const { return m_scene; }
    // A new child at the end of the children, without waking anything (the template loader).
    GameObject* CreateChild(std::string name_, bool rect_);
    // Wakes every component of the subtree that is active in the hierarchy (the template loader).
    void WakeTree();

    // Adds a component; Awake and OnEnable run before it returns when the object is active.
    template <class T, class... Args>
    T* AddComponent(Args&&... args_) {
        auto c = std::make_unique<T>(std::forward<Args>(args_)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    // Adds a component without waking it: the template loader reads its fields first.
    Component* AttachDormant(std::unique_ptr<Component> component_);

    template <class T>
    T* GetComponent() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_destroyed) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive_ = false) const {
        if (!includeInactive_ && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : m_children)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive_)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out_, bool includeInactive_ = false) const {
        if (!includeInactive_ && !activeInHierarchy()) return;
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_destroyed) out_.push_back(t);
        for (auto& child : m_children) child->GetComponentsInChildren<T>(out_, includeInactive_);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    bool persistent() const;
    bool destroyed() const { return m_destroyed; }

  private:
    friend class Engine;
    friend class Scene;
    void attach(std::unique_ptr<Component> component_);
    // Runs Awake/OnEnable or OnDisable on the subtree after its active-in-hierarchy state changed.
    void propagateActivation(bool nowActive_);
    void wake(Component& c_);
    std::unique_ptr<GameObject> detach();
    void setSceneRecursive(Scene* scene_);
    bool walkActive() const;
    // Every change that can turn an object's activeInHierarchy bumps it.
    static void hierarchyChanged() { ++s_hierarchyEpoch; }

    std::string m_name;
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_destroyed = false;
    std::unique_ptr<Transform> m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
    std::vector<std::unique_ptr<GameObject>> m_children;
    GameObject* m_parent = nullptr;
    Scene* m_scene = nullptr;
    inline static std::uint64_t s_hierarchyEpoch = 1;
    mutable std::uint64_t m_activeEpoch = 0;
    mutable bool m_activeCached = false;
};

}  // namespace mirabelto
