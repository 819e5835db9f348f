/*
 * Switches a component on and off, keeping OnEnable and OnDisable strictly paired through
 * m_enabledCalled.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace mirabelto {

Transform& Component::transform() const {
    return m_gameObject->transform();
}

bool Component::isActiveAndEnabled() const {
    return m_enabled && !m_destroyed && m_gameObject && m_gameObject->activeInHierarchy();
}

void Component::SetEnabled(bool enabled_) {
    if (m_enabled == enabled_) return;
    m_enabled = enabled_;
    // Before Awake or under an inactive object only the setting changes, with no callback.
    if (m_destroyed || !m_awoken || !m_gameObject->activeInHierarchy()) return;
    if (enabled_ && !m_enabledCalled) {
        // Set before the callback, so that a SetEnabled(false) inside OnEnable still gets its
        // OnDisable.
        m_enabledCalled = true;
        OnEnable();
        if (auto* b = dynamic_cast<Behaviour*>(this); b && !b->started()) Engine::Get().QueueStart(b);
    } else if (!enabled_ && m_enabledCalled) {
        m_enabledCalled = false;
        OnDisable();
    }
}

void Component::Deserialize(FieldReader&) {}

}  // namespace mirabelto
