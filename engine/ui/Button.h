// A button: a press and a release inside the same button (same click handler) is a click, which
// calls the listeners in the order they were added, while the button is interactable, active and
// enabled. Listeners added or removed by a listener take effect from the next click.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/PointerHandlers.h"

namespace mirabelto {

class Button final : public Component, public IPointerClickHandler {
    MIRABELTO_COMPONENT(Button)
  public:
    using Listener = std::function<void()>;

    Button& AddListener(Listener listener_);
    Button& RemoveAllListeners();
    std::size_t listenerCount() const { return m_listeners.size(); }

    bool interactable() const { return m_interactable; }
    Button& SetInteractable(bool interactable_) {
        m_interactable = interactable_;
        return *this;
    }

    // Calls the listeners as a click would (nothing when not interactable, inactive or disabled).
    void Click();

    void OnPointerClick(PointerEventData& data_) override;
    void Deserialize(FieldReader& fields_) override;

  private:
    std::vector<Listener> m_listeners;
    bool m_interactable = true;
};

}  // namespace mirabelto
