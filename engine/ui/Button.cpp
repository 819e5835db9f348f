#include "engine/ui/Button.h"

#include "engine/scene/FieldReader.h"

namespace mirabelto {

Button& Button::AddListener(Listener listener_) {
    if (listener_) m_listeners.push_back(std::move(listener_));
    return *this;
}

Button& Button::RemoveAllListeners() {
    m_listeners.clear();
    return *this;
}

void Button::Click() {
    if (!m_interactable || !isActiveAndEnabled()) return;
    // A copy: a listener may change the list, or destroy this button, while we walk it.
    const std::vector<Listener> listeners = m_listeners;
    for (const Listener& l : listeners)
        if (l) l();
}

void Button::OnPointerClick(PointerEventData& data_) {
    (void)data_;
    Click();
}

void Button::Deserialize(FieldReader& fields_) {
    fields_.Read("interactable", m_interactable);
}

}  // namespace mirabelto
