/*
 * Keeps the object tree consistent while objects are built, switched on and off, and moved, and
 * runs component hooks to match. SetActive, SetParent and WakeTree end in propagateActivation,
 * which walks the subtree and either wakes its components or disables them. A change to
 * m_activeSelf or m_parent must be followed by hierarchyChanged before activeInHierarchy is asked
 * again, or the cached answer is stale. Ownership moves as a unique_ptr between a parent's
 * m_children and a scene's m_roots.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"

namespace mirabelto {

GameObject::GameObject(std::string name_, bool rect_) : m_name(std::move(name_)) {
    if (rect_)
        m_transform = std::make_unique<RectTransform>(*this);
    else
        m_transform = std::make_unique<Transform>(*this);
}

// Defined here because unique_ptr needs the complete Transform type to delete it, and the header
// only declares it.
GameObject::~GameObject() = default;

bool GameObject::walkActive() const {
    if (m_destroyed) return false;
    for (const GameObject* o = this; o; o = o->m_parent)
        if (!o->m_activeSelf) return false;
    return true;
}

RectTransform* GameObject::rectTransform() const {
    return m_transform->IsRect() ? static_cast<RectTransform*>(m_transform.get()) : nullptr;
}

// The old Transform is freed when m_transform is reassigned, so a reference to it taken earlier
// dangles. Its scale, rotation and position are copied first; an existing RectTransform is
// returned unchanged.
RectTransform& GameObject::MakeRect() {
    if (auto* r = rectTransform()) return *r;
    auto rect = std::make_unique<RectTransform>(*this);
    rect->SetLocalScale(m_transform->localScale()).SetLocalRotation(m_transform->localRotation());
    const Vec3 p = m_transform->localPosition();
    rect->SetAnchoredPosition({p.x, p.y});
    rect->SetLocalPosition(p);
    m_transform = std::move(rect);
    return *static_cast<RectTransform*>(m_transform.get());
}

void GameObject::SetActive(bool active_) {
    if (m_activeSelf == active_ || m_destroyed) return;
    // Under an inactive parent only the flag changes; the hooks run later, when the parent's own
    // activation reaches this object.
    const bool parentActive = !m_parent || m_parent->activeInHierarchy();
    m_activeSelf = active_;
    hierarchyChanged();
    if (parentActive) propagateActivation(active_);
}

void GameObject::propagateActivation(bool nowActive_) {
    if (nowActive_) {
        // Index loops: Awake or OnEnable may add components or children.
        for (std::size_t i = 0; i < m_components.size(); ++i) {
            Component& c = *m_components[i];
            if (c.m_destroyed) continue;
            wake(c);
            // A nested SetActive(false) has already run OnDisable over the subtree, so going on
            // would wake components of an inactive object.
            if (!activeInHierarchy()) return;  // a hook deactivated us again
        }
        for (std::size_t i = 0; i < m_children.size(); ++i)
            if (m_children[i]->m_activeSelf) m_children[i]->propagateActivation(true);
    } else {
        // Children are disabled before this object's own components, the reverse of the waking
        // order.
        for (std::size_t i = 0; i < m_children.size(); ++i)
            if (m_children[i]->m_activeSelf) m_children[i]->propagateActivation(false);
        for (std::size_t i = 0; i < m_components.size(); ++i) {
            Component& c = *m_components[i];
            if (auto* b = dynamic_cast<Behaviour*>(&c)) Engine::Get().routines().KillOwnedBy(b);
            // Pairs each OnDisable with an earlier OnEnable: a component that was never enabled
            // gets neither.
            if (c.m_enabledCalled) {
                c.m_enabledCalled = false;
                c.OnDisable();
            }
        }
    }
}

void GameObject::wake(Component& c_) {
    if (!c_.m_awoken) {
        c_.m_awoken = true;
        c_.Awake();
        // Awake may destroy the component or deactivate the object, and OnEnable must not follow
        // then. m_awoken stays set, so a later activation goes straight to OnEnable.
        if (c_.m_destroyed || !activeInHierarchy()) return;
    }
    if (c_.m_enabled && !c_.m_enabledCalled) {
        c_.m_enabledCalled = true;
        c_.OnEnable();
        if (auto* b = dynamic_cast<Behaviour*>(&c_); b && !b->started()) Engine::Get().QueueStart(b);
    }
}

void GameObject::attach(std::unique_ptr<Component> component_) {
    Component* c = AttachDormant(std::move(component_));
    if (activeInHierarchy()) wake(*c);
}

Component* GameObject::AttachDormant(std::unique_ptr<Component> component_) {
    Component* c = component_.get();
    c->m_gameObject = this;
    m_components.push_back(std::move(component_));
    if (auto* b = dynamic_cast<Behaviour*>(c)) Engine::Get().RegisterBehaviour(b);
    return c;
}

// Hands the caller the sole owner of this object, so dropping the result deletes it. Null means it
// sits in no list. m_scene is left as it was, for the caller to update.
std::unique_ptr<GameObject> GameObject::detach() {
    std::vector<std::unique_ptr<GameObject>>* list = nullptr;
    if (m_parent)
        list = &m_parent->m_children;
    else if (m_scene)
        list = &m_scene->m_roots;
    if (!list) return nullptr;
    auto it = std::find_if(list->begin(), list->end(), [this](auto& p_) { return p_.get() == this; });
    assert(it != list->end());
    std::unique_ptr<GameObject> self = std::move(*it);
    list->erase(it);
    m_parent = nullptr;
    hierarchyChanged();
    return self;
}

void GameObject::setSceneRecursive(Scene* scene_) {
    m_scene = scene_;
    for (auto& child : m_children) child->setSceneRecursive(scene_);
}

void GameObject::SetParent(GameObject* parent_, bool worldPositionStays_) {
    if (parent_ == m_parent || m_destroyed) return;
    for (GameObject* p = parent_; p; p = p->m_parent) assert(p != this && "SetParent would make a cycle");
    const bool wasActive = activeInHierarchy();
    // Read before detach, while the old parent still counts toward the world values.
    const Vec3 worldPos = m_transform->Position();
    const float worldRot = m_transform->Rotation();
    const Vec2 worldScale = m_transform->LossyScale();
    Scene* scene = m_scene;
    std::unique_ptr<GameObject> self = detach();
    if (!self) return;
    if (parent_) {
        parent_->m_children.push_back(std::move(self));
        m_parent = parent_;
        hierarchyChanged();
        setSceneRecursive(parent_->m_scene);
    } else {
        Scene* target = scene ? scene : &Engine::Get().scenes().SceneForNewObjects();
        target->m_roots.push_back(std::move(self));
        setSceneRecursive(target);
    }
    if (worldPositionStays_) m_transform->SetWorldPlacement(worldPos, worldRot, worldScale);
    const bool nowActive = activeInHierarchy();
    // Moving between two active parents runs no hooks; only a net change of state does.
    if (wasActive != nowActive) propagateActivation(nowActive);
}

std::size_t GameObject::SiblingIndex() const {
    const auto& list = m_parent ? m_parent->m_children : m_scene->m_roots;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return i;
    return 0;
}

// The index is the position after removal: with [A, B, C], moving A to 2 leaves [B, C] and inserts
// at the end, giving [B, C, A]. Larger values clamp to the last place.
void GameObject::SetSiblingIndex(std::size_t index_) {
    auto& list = m_parent ? m_parent->m_children : m_scene->m_roots;
    const std::size_t from = SiblingIndex();
    index_ = std::min(index_, list.size() - 1);
    auto self = std::move(list[from]);
    list.erase(list.begin() + long(from));
    list.insert(list.begin() + long(index_), std::move(self));
}

GameObject* GameObject::CreateChild(std::string name_, bool rect_) {
    auto child = std::make_unique<GameObject>(std::move(name_), rect_);
    GameObject* raw = child.get();
    raw->m_parent = this;
    hierarchyChanged();
    raw->m_scene = m_scene;
    m_children.push_back(std::move(child));
    return raw;
}

// A second call repeats no hook, since wake checks m_awoken and m_enabledCalled.
void GameObject::WakeTree() {
    if (activeInHierarchy()) propagateActivation(true);
}

GameObject& GameObject::Root() {
    GameObject* o = this;
    while (o->m_parent) o = o->m_parent;
    return *o;
}

bool GameObject::persistent() const {
    return m_scene && m_scene == &Engine::Get().scenes().persistentScene();
}

}  // namespace mirabelto
