// Base of everything attached to a GameObject. The object owns its components; others hold Refs.
// Lifecycle (driven by the engine): Awake once, when the object is first active in the hierarchy
// (at once inside AddComponent when it already is); OnEnable/OnDisable as the component becomes
// active-and-enabled or stops being so; OnDestroy when it or its object is destroyed.
#pragma once

#include <string>

#include "engine/core/Ref.h"

namespace mirabelto {

class GameObject;
class Transform;
class FieldReader;

class Component : public Object {
  public:
    ~Component() override = default;

    // The registered type name; templates and the hierarchy dump use it.
    virtual const char* TypeName() const = 0;

    GameObject& gameObject() const { return *m_gameObject; }
    Transform& transform() const;

    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled_);
    // Active in the hierarchy and enabled: the state in which it gets its per-frame calls.
    bool isActiveAndEnabled() const;
    bool awoken() const { return m_awoken; }

    // Reads the fields a template gives this component. Runs before Awake. Unknown fields are
    // reported by the loader; references to other nodes resolve after the whole tree exists.
    virtual void Deserialize(FieldReader& fields_);

  protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  private:
    friend class GameObject;
    friend class Engine;
    GameObject* m_gameObject = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_enabledCalled = false;  // OnEnable ran and OnDisable has not yet
    bool m_destroyed = false;
};

}  // namespace mirabelto
